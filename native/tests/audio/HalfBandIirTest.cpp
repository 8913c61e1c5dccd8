/*
 * Tests the half-band IIR up and down stages, built from two branches of first-order all-pass
 * sections, and the four-times map that chains them, on each kernel path. Single stages are run
 * from zero state on impulses, DC, the Nyquist tone and a sine, and edge cases with zero or one
 * coefficient are traced by hand. The oversampler is checked for DC, for repeatable output after
 * reset, and for bit-identical results between the baseline and x86-64-v3 paths. The last test
 * evaluates each table row's equivalent filter analytically and checks its pass and stop bands.
 */
#include "audio/HalfBandIir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <vector>

#include "KernelPaths.h"
#include "TestSignals.h"

namespace zr {
namespace {

using cpu::KernelPath;
using test::noise;

// Picks one row of the up or down coefficient tables, together with its coefficient count.
struct Stage {
  const char* name;
  bool up;
  int row;
  int coeffCount() const { return up ? Zr_NUM_STAGES_UP_IIR[row] : Zr_NUM_STAGES_DOWN_IIR[row]; }
  const float* coeffs() const { return up ? Zr_COEFFS_UP_IIR[row] : Zr_COEFFS_DOWN_IIR[row]; }
};

const Stage kStages[] = {{"up row 0", true, 0},   {"up row 1", true, 1},   {"up row 2", true, 2},
                         {"up row 3", true, 3},   {"down row 0", false, 0}, {"down row 1", false, 1},
                         {"down row 2", false, 2}, {"down row 3", false, 3}};

// Runs `in` through one stage from zero state with the chosen path's kernels.
std::vector<float> runStage(KernelPath path, const Stage& stage, const std::vector<float>& in) {
  // Zeroed state shared by either direction and sized by kUpMaxCoeffs; delay is only passed to
  // down stages.
  float states[kUpMaxCoeffs] = {};
  float delay = 0.0f;
  if (stage.up) {
    // An up stage writes two outputs per input.
    std::vector<float> out(in.size() * 2);
    ZR_PICK_KERNEL(path, Zr_IIRUpX2)(in.data(), static_cast<int>(in.size()), out.data(), stage.coeffCount(),
                                     stage.coeffs(), states);
    return out;
  }
  // A down stage reads the input as pairs; the output count is half the input length, rounded
  // down.
  std::vector<float> out(in.size() / 2);
  ZR_PICK_KERNEL(path, Zr_IIRDownX2)(in.data(), out.data(), static_cast<int>(out.size()), stage.coeffCount(),
                                     stage.coeffs(), states, &delay);
  return out;
}

std::vector<float> runOverSampler(KernelPath path, OverSampler& overSampler, std::vector<float> samples) {
  // The four-times map works in place and keeps the buffer's length.
  ZR_PICK_KERNEL(path, overSample4x)(overSampler, samples.data(), static_cast<int>(samples.size()));
  return samples;
}

using HalfBandIir = test::KernelPathTest;
ZR_INSTANTIATE_FOR_KERNEL_PATHS(HalfBandIir);

TEST_P(HalfBandIir, UpStageTurnsAnImpulseIntoEachBranchsCoefficientProduct) {
  const std::vector<float> out = runStage(path(), kStages[0], {1.0f});
  // The two outputs of an impulse are the first outputs of the two branches.
  EXPECT_NEAR(out[0], 0.00941677f, 1e-8f);
  EXPECT_NEAR(out[1], 0.06815881f, 1e-8f);
}

TEST_P(HalfBandIir, DownStageStartsWithHalfOfBranchAsFirstOutput) {
  const std::vector<float> out = runStage(path(), kStages[4], {1.0f, 0.0f});
  // The down stage averages its two branches, so its first output is half of one branch's first
  // response.
  EXPECT_NEAR(out[0], 0.00777548f, 1e-8f);
}

TEST_P(HalfBandIir, OneCoefficientPassesBranchBThroughAndNoneLeavesBothAlone) {
  const float coeff = 0.5f;
  float states[1] = {};
  float out[2] = {};
  const float x = 0.75f;
  // With one coefficient, the first output is 0.5 * 0.75 = 0.375, a single all-pass section's
  // first output c x; branch B has no sections and passes 0.75 through.
  ZR_PICK_KERNEL(path(), Zr_IIRUpX2)(&x, 1, out, 1, &coeff, states);
  EXPECT_FLOAT_EQ(out[0], 0.375f);
  EXPECT_FLOAT_EQ(out[1], x);
  // With no coefficients, both branches pass the input unchanged.
  ZR_PICK_KERNEL(path(), Zr_IIRUpX2)(&x, 1, out, 0, &coeff, states);
  EXPECT_FLOAT_EQ(out[0], x);
  EXPECT_FLOAT_EQ(out[1], x);

  const float pair[2] = {0.25f, 0.5f};
  float delay = 0.0f;
  float down = 0.0f;
  // With no sections, the down stage gives half of the first input plus the old delay, 0.5 * (0.25
  // + 0) = 0.125, and the delay keeps the second input, 0.5, for the next call.
  ZR_PICK_KERNEL(path(), Zr_IIRDownX2)(pair, &down, 1, 0, &coeff, states, &delay);
  EXPECT_FLOAT_EQ(down, 0.125f);
  EXPECT_FLOAT_EQ(delay, 0.5f);
}

TEST_P(HalfBandIir, DirectCurrentSettlesToOneThroughEveryStageAndTheFourTimesMap) {
  const std::vector<float> ones(4000, 1.0f);
  for (const Stage& stage : kStages) {
    const std::vector<float> out = runStage(path(), stage, ones);
    // For up stages the last two outputs come from different branches, so both must settle to 1.
    EXPECT_NEAR(out.back(), 1.0f, 1e-6f) << stage.name;
    EXPECT_NEAR(out[out.size() - 2], 1.0f, 1e-6f) << stage.name;
  }
  OverSampler overSampler;
  overSampler.reset();
  const std::vector<float> out = runOverSampler(path(), overSampler, ones);
  EXPECT_NEAR(out.back(), 1.0f, 1e-6f);
}

TEST_P(HalfBandIir, DownStagesRemoveTheHighRatesNyquistTone) {
  std::vector<float> alternating(4000);
  // Alternating ±1 is the tone at half the input rate, which a down stage must remove.
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 == 0 ? 1.0f : -1.0f;
  for (const Stage& stage : kStages) {
    if (stage.up) continue;
    const std::vector<float> out = runStage(path(), stage, alternating);
    EXPECT_NEAR(out.back(), 0.0f, 1e-6f) << stage.name;
  }
}

TEST_P(HalfBandIir, UpStageKeepsTheImageOfATenthOfTheRateNinetyDecibelsDown) {
  // 100 periods in 1000 input samples; after the filter has settled the
  // output is periodic, so both bins are exact.
  const int n = 1000;
  // 4000 input samples let the filter settle; the first 2 * settle outputs are skipped.
  const int settle = 4000;
  std::vector<float> tone(settle + n);
  for (int i = 0; i < settle + n; ++i) tone[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 0.1 * i));
  const std::vector<float> out = runStage(path(), kStages[0], tone);
  auto bin = [&](int k) {
    std::complex<double> sum;
    for (int i = 0; i < 2 * n; ++i)
      sum += static_cast<double>(out[2 * settle + i]) * std::polar(1.0, -2.0 * std::numbers::pi * k * i / (2.0 * n));
    return std::abs(sum);
  };
  const double toneLevel = bin(100);
  const double imageLevel = bin(900);
  // The image must be more than 90 dB below the tone.
  EXPECT_GT(20.0 * std::log10(toneLevel / imageLevel), 90.0);
}

TEST_P(HalfBandIir, ResetBetweenPassesGivesIdenticalOutputs) {
  const std::vector<float> input = noise(2000, 7);
  OverSampler overSampler;
  overSampler.reset();
  const std::vector<float> first = runOverSampler(path(), overSampler, input);
  // Resetting before each pass makes the second pass start from the same state, so the outputs
  // must be exactly equal.
  overSampler.reset();
  const std::vector<float> second = runOverSampler(path(), overSampler, input);
  EXPECT_EQ(first, second);
}

TEST(HalfBandIirPaths, BothPathsGiveBitIdenticalResults) {
  // x86-64-v3 kernels run only where the CPU supports them.
  if (!cpu::canRun(KernelPath::x86_64_v3)) GTEST_SKIP() << "this machine runs only the baseline path";
  const std::vector<float> input = noise(5000, 11);
  OverSampler a;
  OverSampler b;
  a.reset();
  b.reset();
  const std::vector<float> baseline = runOverSampler(KernelPath::baseline, a, input);
  const std::vector<float> v3 = runOverSampler(KernelPath::x86_64_v3, b, input);
  ASSERT_EQ(baseline.size(), v3.size());
  // memcmp compares the bits, so even zeros of different sign would count as a difference.
  EXPECT_EQ(std::memcmp(baseline.data(), v3.data(), baseline.size() * sizeof(float)), 0);
}

// The equivalent filter of a stage at the high rate is
// (A(z^2) + z^-1 B(z^2)) / 2: a half-band low-pass.
double equivalentGainDb(const Stage& stage, double omega) {
  const std::complex<double> zInv = std::polar(1.0, -omega);
  auto branch = [&](int first, int count) {
    std::complex<double> h = 1.0;
    for (int i = first; i < first + count; ++i) {
      const double c = stage.coeffs()[i];
      // A first-order all-pass in z^2: (c + z^-2) / (1 + c z^-2).
      h *= (c + zInv * zInv) / (1.0 + c * zInv * zInv);
    }
    return h;
  };
  // Branch A takes the first half of the coefficients, rounded up; branch B, delayed by one
  // sample, takes the rest.
  const int aCount = (stage.coeffCount() + 1) / 2;
  const std::complex<double> h = 0.5 * (branch(0, aCount) + zInv * branch(aCount, stage.coeffCount() - aCount));
  return 20.0 * std::log10(std::abs(h));
}

struct StopBand {
  Stage stage;
  double fromNyquist;  // fraction of the high rate's Nyquist
  double minAttenuationDb;
};

TEST(HalfBandIirTables, StagesAreHalfBandLowPassesWithTheirStopBands) {
  // Each stop band starts at the given fraction of the high rate's Nyquist; only the first two
  // rows of each direction are checked.
  const StopBand cases[] = {{kStages[0], 0.55, 93.0}, {kStages[1], 0.6, 86.0}, {kStages[4], 0.6, 85.0},
                            {kStages[5], 0.7, 76.0}};
  for (const StopBand& c : cases) {
    EXPECT_NEAR(equivalentGainDb(c.stage, 0.0), 0.0, 1e-4) << c.stage.name;
    // 0 dB at DC, and -3.0103 dB (half the power) at a quarter of the high rate, as a half-band
    // filter must give.
    EXPECT_NEAR(equivalentGainDb(c.stage, std::numbers::pi / 2.0), -3.0103, 1e-3) << c.stage.name;
    double worst = -1000.0;
    for (int i = 0; i <= 4000; ++i) {
      // 4001 frequencies from the stop band's edge up to Nyquist; the worst gain found must be
      // below the required attenuation.
      const double omega = std::numbers::pi * (c.fromNyquist + (1.0 - c.fromNyquist) * i / 4000.0);
      worst = std::max(worst, equivalentGainDb(c.stage, omega));
    }
    EXPECT_LE(worst, -c.minAttenuationDb) << c.stage.name;
  }
}

}  // namespace
}  // namespace zr
