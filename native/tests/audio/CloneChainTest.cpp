/*
 * Checks the clone chain's pieces one at a time: the 40 Hz high-pass coefficients at three rates,
 * the biquad pass with pass-through and high-pass filters, the static curve pass on slow signals,
 * block convolution against a direct sum, and the model pass with and without an amp IR. A final
 * parametrised test runs the curve and high-pass kernels of each kernel path on the same noise and
 * requires the result to equal the baseline path's bit for bit.
 */
#include "audio/CloneChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelPaths.h"
#include "TestSignals.h"

namespace zr {
namespace {

using cpu::KernelPath;
using test::noise;

struct HighPassCase {
  float rate;
  double expected[5];
  double tolerance;
};

class HighPass40 : public ::testing::TestWithParam<HighPassCase> {};

TEST_P(HighPass40, ComputedInSinglePrecisionMatchesTheDevicesCoefficients) {
  const HighPassCase& c = GetParam();
  // The coefficients are widened to double so they compare with the expected values at full
  // precision; the index is streamed so a failure names the coefficient.
  const Biquad f = highPass40(c.rate);
  const double got[] = {f.b0, f.b1, f.b2, f.a1, f.a2};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.expected[i], c.tolerance) << i;
  // The numerator's outer taps must be exactly equal, not merely close.
  EXPECT_EQ(f.b0, f.b2);
}

// At 44.1 kHz: the coefficients an engine holds before init, which the
// single-precision computation reaches to within 2e-7.
INSTANTIATE_TEST_SUITE_P(
    , HighPass40,
    ::testing::Values(
        HighPassCase{44100.0f,
                     {0.9959782830249138, -1.9919565660498275, 0.9959782830249138, -1.991940391776998,
                      0.991972740322657},
                     2e-7},
        HighPassCase{48000.0f, {0.99630439, -1.99260879, 0.99630439, -1.99259508, 0.99262249}, 1e-7},
        HighPassCase{96000.0f, {0.99815053, -1.99630105, 0.99815053, -1.99629772, 0.99630439}, 1e-7}),
    [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param.rate)); });

TEST(BiquadPass, PassThroughKeepsTheSignalAndStartsFromAZeroState) {
  const std::vector<float> in = noise(300, 1);
  std::vector<float> out = in;
  BiquadState state;
  state.w[1] = 5.0;  // left over from an earlier pass
  // The output still matching the input shows that the leftover w[1] never reaches the samples.
  biquadPass(kPassThroughBiquad, state, out.data(), static_cast<int>(out.size()));
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], in[i], 1e-7f) << i;
}

TEST(BiquadPass, HighPassRemovesAConstantAndKeepsAToneWellAboveItsCorner) {
  const float rate = 48000.0f;
  std::vector<float> dc(48000, 0.5f);
  BiquadState state;
  // One second of a constant 0.5 at 48 kHz; by the last sample the high-pass has taken it to
  // within 1e-5 of zero.
  biquadPass(highPass40(rate), state, dc.data(), static_cast<int>(dc.size()));
  EXPECT_NEAR(dc.back(), 0.0f, 1e-5f);

  std::vector<float> tone(48000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(2.0f * 3.14159265f * 1000.0f * i / rate);
  // The same state object is handed in again after the constant pass.
  biquadPass(highPass40(rate), state, tone.data(), static_cast<int>(tone.size()));
  float peak = 0.0f;
  // Only the second half-second is searched, which skips the start-up transient; 1 kHz is 25 times
  // the 40 Hz corner, so the peak must stay within 2e-3 of the unit amplitude.
  for (std::size_t i = 24000; i < tone.size(); ++i) peak = std::max(peak, std::fabs(tone[i]));
  EXPECT_NEAR(peak, 1.0f, 2e-3f);
}

TEST(StaticCurvePass, SlowSignalsFollowTheCurveOnBothSides) {
  // Positive peak 0.8, negative peak 0.6, positive slope 3 and negative slope 2, as the expected
  // value below spells out: x = 0.4 gives 0.8 * (1 - e^-1.2) ≈ 0.559, and x = -1 gives 0.6 * (e^-2
  // - 1) ≈ -0.519.
  const StaticCurve curve{0.8f, 0.6f, 3.0f, 2.0f};
  for (const float x : {0.4f, -0.4f, 0.05f, -1.0f}) {
    // 4000 equal samples let the oversampler's filters settle before the last one is compared.
    std::vector<float> samples(4000, x);
    OverSampler overSampler;
    staticCurvePass(overSampler, curve, samples.data(), static_cast<int>(samples.size()));
    const float expected = x > 0.0f ? 0.8f * (1.0f - std::exp(-3.0f * x)) : 0.6f * (std::exp(2.0f * x) - 1.0f);
    EXPECT_NEAR(samples.back(), expected, 1e-5f) << x;
  }
}

TEST(ConvolvePass, FiltersAcrossBlocksAndKeepsAPartialLastBlock) {
  const std::vector<float> ir = noise(100, 3);
  const std::vector<float> in = noise(1000, 4);  // 15 whole blocks and 40 samples
  std::vector<float> out = in;
  convolvePass(ir, out.data(), static_cast<int>(out.size()));
  // Every 37th output is compared with a direct causal convolution in double precision, summed
  // only over taps with k <= n, so samples before the signal count as zero.
  for (std::size_t n = 0; n < in.size(); n += 37) {
    double direct = 0.0;
    for (std::size_t k = 0; k < ir.size() && k <= n; ++k) direct += static_cast<double>(ir[k]) * in[n - k];
    EXPECT_NEAR(out[n], direct, 2e-3) << n;
  }
}

TEST(ModelPass, RunsPreCurveAndPostAndTheAmpIrOnlyWhenGiven) {
  ModelChain chain;
  // With coefficients in the order b0, b1, b2, a1, a2, pre is a plain gain of 0.5; the curve has
  // both peaks and both slopes at 1.
  chain.pre = {0.5, 0.0, 0.0, 0.0, 0.0};
  chain.curve = {1.0f, 1.0f, 1.0f, 1.0f};
  const std::vector<float> in(3000, 0.2f);

  std::vector<float> withoutIr = in;
  // An empty IR leaves the amp IR step out.
  modelPass(chain, {}, withoutIr.data(), static_cast<int>(withoutIr.size()));
  // 0.2 halved to 0.1 and then curved gives 1 - e^-0.1 ≈ 0.0952.
  EXPECT_NEAR(withoutIr.back(), 1.0f - std::exp(-0.1f), 1e-5f);

  const std::vector<float> doubling = {2.0f};
  std::vector<float> withIr = in;
  // A one-tap IR of 2 doubles the signal: 0.4 halved is 0.2, giving 1 - e^-0.2 ≈ 0.181, so the amp
  // IR acts ahead of the curve.
  modelPass(chain, doubling, withIr.data(), static_cast<int>(withIr.size()));
  EXPECT_NEAR(withIr.back(), 1.0f - std::exp(-0.2f), 1e-4f);
}

using CloneChainKernels = test::KernelPathTest;
ZR_INSTANTIATE_FOR_KERNEL_PATHS(CloneChainKernels);

TEST_P(CloneChainKernels, EveryPathGivesTheBaselinesBits) {
  const std::vector<float> in = noise(5000, 7);
  const StaticCurve curve{0.8f, 0.6f, 3.0f, 2.0f};
  const Biquad highPass = highPass40(44100.0f);
  auto run = [&](KernelPath path) {
    std::vector<float> samples = in;
    OverSampler overSampler;
    overSampler.reset();
    // ZR_PICK_KERNEL selects the given path's variant; the curve runs before the high-pass on the
    // same buffer.
    ZR_PICK_KERNEL(path, staticCurveRun)(overSampler, curve, samples.data(), static_cast<int>(samples.size()));
    BiquadState state;
    ZR_PICK_KERNEL(path, biquadRun)(highPass, state, samples.data(), static_cast<int>(samples.size()));
    return samples;
  };
  // Vector equality compares floats exactly, so any rounding difference between paths fails.
  EXPECT_EQ(run(path()), run(KernelPath::baseline));
}

}  // namespace
}  // namespace zr
