#pragma once
// Kernel side of the half-band filters: the bodies that each CPU path
// compiles for itself. Include only from kernel sources (*Kernels.cpp);
// everything here lives in the path's own namespace.

#ifndef ZR_KERNEL_NAMESPACE
#error "HalfBandIirKernels.h belongs to kernel sources built by zr_add_cpu_kernels"
#endif

#include <cmath>

#include "audio/HalfBandIir.h"

namespace zr::ZR_KERNEL_NAMESPACE {

// One all-pass section, both steps rounded once each.
inline float allPassSection(float c, float& state, float x) {
  const float y = std::fma(c, x, state);
  state = std::fma(-c, y, x);
  return y;
}

inline float allPassChain(const float* coeffs, float* states, int count, float x) {
  for (int i = 0; i < count; ++i) x = allPassSection(coeffs[i], states[i], x);
  return x;
}

inline int branchACount(int coeffCount) { return (coeffCount + 1) / 2; }

inline void upX2(const float* in, int count, float* out, int coeffCount, const float* coeffs, float* states) {
  const int aCount = branchACount(coeffCount);
  const int bCount = coeffCount - aCount;
  for (int j = 0; j < count; ++j) {
    const float x = in[j];
    out[2 * j] = allPassChain(coeffs, states, aCount, x);
    out[2 * j + 1] = allPassChain(coeffs + aCount, states + aCount, bCount, x);
  }
}

inline void downX2(const float* in, float* out, int count, int coeffCount, const float* coeffs, float* states,
                   float* delay) {
  const int aCount = branchACount(coeffCount);
  const int bCount = coeffCount - aCount;
  for (int j = 0; j < count; ++j) {
    const float a = allPassChain(coeffs, states, aCount, in[2 * j]);
    const float b = allPassChain(coeffs + aCount, states + aCount, bCount, in[2 * j + 1]);
    out[j] = (a + *delay) * 0.5f;
    *delay = b;
  }
}

// Maps every sample through `curve` at four times the rate, in place: up
// rows 0 and 1, the curve on the four samples, down rows 1 (delay 1) and 0
// (delay 0).
template <typename Curve>
inline void mapOverSampled4x(OverSampler& s, float* samples, int count, const Curve& curve) {
  float* twice = s.work;
  float* fourTimes = s.work + 2;
  for (int n = 0; n < count; ++n) {
    upX2(&samples[n], 1, twice, s.upStageCounts[0], s.upCoeffs[0], s.upStates[0]);
    upX2(twice, 2, fourTimes, s.upStageCounts[1], s.upCoeffs[1], s.upStates[1]);
    for (int i = 0; i < 4; ++i) fourTimes[i] = curve(fourTimes[i]);
    downX2(fourTimes, twice, 2, s.downStageCounts[1], s.downCoeffs[1], s.downStates[1], &s.downDelays[1]);
    downX2(twice, &samples[n], 1, s.downStageCounts[0], s.downCoeffs[0], s.downStates[0], &s.downDelays[0]);
  }
}

}  // namespace zr::ZR_KERNEL_NAMESPACE
