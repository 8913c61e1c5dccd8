/*
 * Per-CPU-path kernels of the clone chain: a biquad run over a block whose state is carried
 * between calls, and the static exponential curve applied through 4x oversampling with the
 * caller's OverSampler. Each path's copy is compiled into its own ZR_KERNEL_NAMESPACE.
 */
#include <cmath>

#include "audio/CloneChain.h"
#include "audio/HalfBandIirKernels.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

struct ExponentialCurve {
  float positivePeak;
  float negativePeak;
  float positiveSlope;
  float negativeSlope;

  float operator()(float x) const {
    if (x > 0.0f) return positivePeak * (1.0f - std::exp(-positiveSlope * x));
    return negativePeak * (std::exp(negativeSlope * x) - 1.0f);
  }
};

}  // namespace

void biquadRun(const Biquad& f, BiquadState& state, float* samples, int count) {
  double w1 = state.w[1];
  double w2 = state.w[2];
  double w = state.w[0];
  for (int n = 0; n < count; ++n) {
    // The input is scaled by 1000 into the double-precision state and the output is scaled back by
    // 0.001, so w[] holds scaled values from one block to the next.
    w = 1000.0 * static_cast<double>(samples[n]) - f.a2 * w2 - f.a1 * w1;
    samples[n] = static_cast<float>((f.b0 * w + f.b1 * w1 + f.b2 * w2) * 0.001);
    w2 = w1;
    w1 = w;
  }
  state.w[0] = w;
  state.w[1] = w1;
  state.w[2] = w2;
}

void staticCurveRun(OverSampler& overSampler, const StaticCurve& curve, float* samples, int count) {
  const ExponentialCurve map{curve.positivePeak, curve.negativePeak, curve.positiveSlope, curve.negativeSlope};
  mapOverSampled4x(overSampler, samples, count, map);
}

}  // namespace zr::ZR_KERNEL_NAMESPACE
