#pragma once
// The amplifier model the clone capture fits and the device runs: pre
// biquad, amp IR (128 taps), static curve at four times the rate, post
// biquad, post IR. Each step runs over a whole signal before the next.
//
// Biquads run in double precision on the input scaled by 1000 (output by
// 0.001). The static curve maps x to A+ (1 - e^(-k+ x)) for x > 0 and to
// A- (e^(k- x) - 1) otherwise, inside the 4x half-band oversampler.
//
// Thread safety: reentrant; a ModelChain is used by one thread at a time.
// The passes allocate (a fresh convolver per filtering pass); nothing here
// is real-time.

#include <span>

#include "audio/CpuDispatch.h"
#include "audio/HalfBandIir.h"

namespace zr {

// b0, b1, b2, a1, a2 (a0 = 1): y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
  double b0 = 1.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;
};
inline constexpr Biquad kPassThroughBiquad{};

// Direct form II state: the current, previous and one-before values.
struct BiquadState {
  double w[3] = {};
};

// A+, A-, k+, k-.
struct StaticCurve {
  float positivePeak = 0.5f;
  float negativePeak = 0.5f;
  float positiveSlope = 0.5f;
  float negativeSlope = 0.5f;
};

// The 40 Hz second-order Butterworth high-pass for `sampleRate` by the
// bilinear transform without pre-warping, computed in single precision.
Biquad highPass40(float sampleRate);

// The chain's fixed parts and its running state.
struct ModelChain {
  Biquad pre;
  BiquadState preState;
  Biquad post;
  BiquadState postState;
  OverSampler overSampler;
  StaticCurve curve;

  // Zero states, the oversampler back to its tables.
  void reset();
};

// One pass of `biquad` over the samples, in place, from a zeroed `state`.
void biquadPass(const Biquad& biquad, BiquadState& state, float* samples, int count);

// Convolves the samples in place with `ir` (at most 2048 taps) through a
// fresh partitioned convolver, 64 samples at a time, the last partial block
// padded with zeros.
void convolvePass(std::span<const float> ir, float* samples, int count);

// Maps the samples in place through `curve` at four times the rate, from a
// freshly reset oversampler.
void staticCurvePass(OverSampler& overSampler, const StaticCurve& curve, float* samples, int count);

// Pre biquad, amp IR (skipped when empty), static curve and post biquad, in
// place: the model up to its post IR.
void modelPass(ModelChain& chain, std::span<const float> ampIr, float* samples, int count);

ZR_DECLARE_KERNELS(
    void biquadRun(const Biquad& biquad, BiquadState& state, float* samples, int count);
    void staticCurveRun(OverSampler& overSampler, const StaticCurve& curve, float* samples, int count);)

}  // namespace zr
