#pragma once
// Activations over runs of values, a lane at a time. Include it only from a
// kernel source (*Kernels.cpp), after NamKernelLanes.h: like it, everything
// here lives in the path's own namespace.

#include "audio/nam/NamKernelLanes.h"
#include "audio/nam/NamKernels.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

// p[i] = activation(p[i]) for i < n, every value with one slope (a
// per-channel PReLU's slope for the channel the run belongs to); with `sum`,
// also sum[i] += p[i] (a head sum, in the same pass).
inline void activateRun(const nam::ActivationParams& a, float slope, float* p, int n, float* sum = nullptr) {
  using nam::ActivationType;
  switch (a.type) {
    case ActivationType::Tanh:
      eachLane(p, n, [](Lane v) { return exactTanh(v); }, sum);
      break;
    case ActivationType::Fasttanh:
      eachLane(p, n, [](Lane v) { return fastTanh(v); }, sum);
      break;
    case ActivationType::Hardtanh:
      eachLane(p, n, [](Lane v) { return clamped(v, -1.0f, 1.0f); }, sum);
      break;
    case ActivationType::ReLU:
      eachLane(p, n, [](Lane v) { return v > 0.0f ? v : Lane{}; }, sum);
      break;
    case ActivationType::LeakyReLU:
    case ActivationType::PReLU:
      eachLane(p, n, [slope](Lane v) { return v > 0.0f ? v : v * slope; }, sum);
      break;
    case ActivationType::Sigmoid:
      eachLane(p, n, [](Lane v) { return exactSigmoid(v); }, sum);
      break;
    case ActivationType::SiLU:
      eachLane(p, n, [](Lane v) { return v * exactSigmoid(v); }, sum);
      break;
    case ActivationType::Hardswish:
      eachLane(p, n, [](Lane v) { return v * (clamped(v + 3.0f, 0.0f, 6.0f) * (1.0f / 6.0f)); }, sum);
      break;
    case ActivationType::LeakyHardtanh: {
      const float lo = a.minValue, hi = a.maxValue, loSlope = a.minSlope, hiSlope = a.maxSlope;
      eachLane(
          p, n, [=](Lane v) { return v < lo ? lo + (v - lo) * loSlope : (v > hi ? hi + (v - hi) * hiSlope : v); },
          sum);
      break;
    }
    case ActivationType::Softsign:
      eachLane(p, n, [](Lane v) { return v / (1.0f + absolute(v)); }, sum);
      break;
  }
}

// The same over `rows` channels of one frame (or of a packed run of frames
// when the slopes do not go per channel).
inline void activateChannels(const nam::ActivationParams& a, float* p, int rows) {
  if (a.slopes == nullptr) {
    activateRun(a, a.slope, p, rows);
    return;
  }
  int r = 0;
  for (; r + kLane <= rows; r += kLane) {
    const Lane v = loadLane(p + r);
    storeLane(p + r, v > 0.0f ? v : v * loadLane(a.slopes + r));
  }
  for (; r < rows; ++r) p[r] = p[r] > 0.0f ? p[r] : p[r] * a.slopes[r];
}

}  // namespace
}  // namespace zr::ZR_KERNEL_NAMESPACE
