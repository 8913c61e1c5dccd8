/*
 * Tests the frequency-domain helpers against cases computed by hand: Gaussian smoothing by width,
 * piecewise-linear reading with a largest-float marker for queries that cannot be answered,
 * minimum-phase IRs from magnitudes, resampling a magnitude onto fewer points, and
 * segment-averaged transfer estimates. Most tests feed deltas, constants, gains or two-tap filters
 * whose results are known in closed form. The last test checks that a TransferEstimator built once
 * on an output gives exactly what tfestimate gives for each input.
 */
#include "audio/FrequencyTools.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "TestSignals.h"

namespace zr {
namespace {

using test::noise;

std::vector<float> unitDelta(int count, int at) {
  std::vector<float> v(static_cast<std::size_t>(count), 0.0f);
  v[at] = 1.0f;
  return v;
}

std::vector<float> smooth(const std::vector<float>& in, int width) {
  std::vector<float> out(in.size());
  smoothdata(in.data(), out.data(), static_cast<int>(in.size()), width);
  return out;
}

// --- smoothdata ---

TEST(SmoothData, WidthFiveSpreadsADeltaOverFiveGaussianWeights) {
  // A delta at index 5 of 11 shows the kernel directly: five weights centred on it, summing to 1.
  const std::vector<float> out = smooth(unitDelta(11, 5), 5);
  const float expected[] = {0.054489f, 0.244201f, 0.402620f, 0.244201f, 0.054489f};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[3 + i], expected[i], 1e-6f) << i;
  // The zeros just outside show the kernel is exactly five samples wide.
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[8], 0.0f);
}

TEST(SmoothData, WidthTwoLeansOneSampleTowardsThePast) {
  const std::vector<float> in = noise(50, 1);
  const std::vector<float> out = smooth(in, 2);
  // Width 2 weights the current sample by 0.957912 and the previous one by 0.042088, summing to 1;
  // index 0 has no previous sample and is not checked.
  for (std::size_t k = 1; k < in.size(); ++k) EXPECT_NEAR(out[k], 0.957912f * in[k] + 0.042088f * in[k - 1], 1e-6f);
}

TEST(SmoothData, WidthOneAndWidthsBelowItCopy) {
  const std::vector<float> in = noise(20, 2);
  // Widths of 1, 0 and below return the input unchanged, compared exactly.
  for (int width : {1, 0, -3}) EXPECT_EQ(smooth(in, width), in) << width;
}

TEST(SmoothData, ConstantStaysConstantForEveryWidthEndsIncluded) {
  const std::vector<float> in(12, 3.25f);
  // A constant surviving at every width, first and last samples included, means the weights used
  // near the ends also sum to one.
  for (int width = 1; width <= 9; ++width)
    for (float v : smooth(in, width)) EXPECT_FLOAT_EQ(v, 3.25f) << width;
}

// --- interp1 ---

TEST(Interp1, ReadsTheLineFromTheNearestPointAtOrBelowEachQuery) {
  const float x[] = {0.0f, 1.0f, 2.0f};
  const float y[] = {0.0f, 10.0f, 40.0f};
  struct Case {
    float query;
    float expected;
  };
  // 1.5 reads point 1's line, 10 + 0.5 * 30 = 25; 3 reads point 2's line with the last segment's
  // slope of 30, 40 + 30 = 70; a query below every point, or NaN, gets FLT_MAX.
  const Case cases[] = {{0.0f, 0.0f}, {1.0f, 10.0f}, {1.5f, 25.0f}, {2.0f, 40.0f},
                        {3.0f, 70.0f}, {-0.5f, FLT_MAX}, {NAN, FLT_MAX}};
  for (const Case& c : cases) {
    float out = 0.0f;
    interp1(x, 3, y, &c.query, 1, &out);
    EXPECT_EQ(out, c.expected) << c.query;
  }
  // The marker is the largest finite float, 3.4028235e38.
  EXPECT_EQ(FLT_MAX, 3.4028235e38f);
}

TEST(Interp1, NoPointsGiveTheLargestFloatEverywhere) {
  const float queries[] = {-1.0f, 0.0f, 5.0f};
  float out[3] = {};
  // With no points, null arrays are passed and every query gets the marker.
  interp1(nullptr, 0, nullptr, queries, 3, out);
  for (float v : out) EXPECT_EQ(v, FLT_MAX);
}

TEST(Interp1, FarQueryTakesTheFirstPointWhoseDistanceRoundsToTheSame) {
  // From 1e9 every point is 1e9 away in single precision: the first one's
  // line (slope 10) is read, not the last one's (slope 30).
  const float x[] = {0.0f, 1.0f, 2.0f};
  const float y[] = {0.0f, 10.0f, 40.0f};
  const float query = 1e9f;
  float out = 0.0f;
  interp1(x, 3, y, &query, 1, &out);
  // Point 0's line is read: 0 + 10 * 1e9 = 1e10.
  EXPECT_EQ(out, 1e10f);
}

// --- minPhaseIR ---

std::vector<float> magnitudeOf(const std::vector<double>& taps, int bins) {
  // Evaluates the taps' frequency response at bins points evenly spaced from 0 to pi inclusive, so
  // bin k sits at pi * k / (bins - 1).
  std::vector<float> magnitude(static_cast<std::size_t>(bins));
  for (int k = 0; k < bins; ++k) {
    std::complex<double> h;
    for (std::size_t i = 0; i < taps.size(); ++i)
      h += taps[i] * std::polar(1.0, -std::numbers::pi * k * static_cast<double>(i) / (bins - 1));
    magnitude[k] = static_cast<float>(std::abs(h));
  }
  return magnitude;
}

float energy(const std::vector<float>& v) {
  float e = 0.0f;
  for (float x : v) e += x * x;
  return e;
}

TEST(MinPhaseIR, FlatMagnitudeGivesAUnitImpulseWithoutItsMean) {
  // A flat unit magnitude over 65 or 128 bins gives the same 128 taps.
  for (int bins : {65, 128}) {
    const int taps = 128;
    std::vector<float> ir(taps);
    minPhaseIR(std::vector<float>(static_cast<std::size_t>(bins), 1.0f).data(), bins, taps, ir.data());
    EXPECT_NEAR(ir[0], 0.9960861f, 1e-4f) << bins;
    // The taps sum to about zero, 0.9960861 + 127 * -0.0078432 ≈ 0, so the response's mean is
    // gone, while the energy stays at 1.
    for (int i = 1; i < taps; ++i) EXPECT_NEAR(ir[i], -0.0078432f, 1e-4f) << bins << " tap " << i;
    EXPECT_NEAR(energy(ir), 1.0f, 1e-4f) << bins;
  }
}

TEST(MinPhaseIR, TurnsTheMagnitudeOfAResponseIntoItsMinimumPhaseTaps) {
  struct Case {
    const char* name;
    std::vector<double> taps;
    std::vector<float> expected;
    float energy;
  };
  // [1, -2] has the same magnitude as [2, -1], its minimum-phase partner, so the taps come out
  // near 2 and -1 with energy 1 + 4 = 5. [1, -0.5] is already minimum phase and comes back as
  // itself, with energy 1.25. The small, equal tail brings the sum of the taps near zero, as in
  // the flat case.
  const Case cases[] = {
      {"maximum phase [1, -2]", {1.0, -2.0}, {1.996874f, -1.004299f, -0.003908f, -0.003908f}, 5.0f},
      {"minimum phase [1, -0.5]", {1.0, -0.5}, {0.998437f, -0.502149f, -0.001954f, -0.001954f}, 1.25f},
  };
  for (const Case& c : cases) {
    std::vector<float> ir(256);
    minPhaseIR(magnitudeOf(c.taps, 129).data(), 129, 256, ir.data());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(ir[i], c.expected[i], 1e-4f) << c.name << " " << i;
    // The last tap carries the same small value as the third and fourth.
    EXPECT_NEAR(ir.back(), c.expected.back(), 1e-4f) << c.name;
    EXPECT_NEAR(energy(ir), c.energy, 1e-4f * c.energy) << c.name;
  }
}

// --- downSampleSmoothFreq ---

TEST(DownSampleSmoothFreq, ConstantStaysConstantOnALinearAxisFromFirstToLastFrequency) {
  const int count = 1025;
  std::vector<float> magnitude(count, 0.5f), frequency(count);
  // 1025 bins spaced 22050 / 1024 Hz apart, from 0 to 22050.
  for (int i = 0; i < count; ++i) frequency[i] = static_cast<float>(i) * 22050.0f / 1024.0f;
  for (int n : {1025, 128}) {
    std::vector<float> magnitudeOut(static_cast<std::size_t>(n)), frequencyOut(static_cast<std::size_t>(n));
    downSampleSmoothFreq(magnitude.data(), frequency.data(), count, n, magnitudeOut.data(), frequencyOut.data());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(magnitudeOut[i], 0.5f, 1e-5f) << n << " point " << i;
    EXPECT_EQ(frequencyOut.front(), 0.0f);
    EXPECT_EQ(frequencyOut.back(), 22050.0f);
    // The output axis is linear: with 128 points, point 64 sits at 22050 * 64 / 127 ≈ 11111.8 Hz.
    EXPECT_NEAR(frequencyOut[n / 2], 22050.0f * static_cast<float>(n / 2) / static_cast<float>(n - 1), 0.05f);
  }
}

// --- tfestimate ---

constexpr float kRate = 44100.0f;
constexpr int kSegment = 5513;  // 125 ms at 44.1 kHz: three folds of 2048
constexpr int kFft = 2048;
// 1025 bins, from 0 Hz to half the rate.
constexpr int kBins = kFft / 2 + 1;

struct Estimate {
  // Prefilled with -1 so a test can tell whether tfestimate wrote anything.
  std::vector<float> magnitude = std::vector<float>(kBins, -1.0f);
  std::vector<float> frequency = std::vector<float>(kBins, -1.0f);
};

Estimate estimate(const std::vector<float>& x, const std::vector<float>& y, int binCount = kBins) {
  Estimate e;
  tfestimate(x.data(), y.data(), static_cast<int>(x.size()), kSegment, kFft, binCount, e.magnitude.data(),
             e.frequency.data(), kRate);
  return e;
}

std::vector<float> scaled(const std::vector<float>& v, float gain) {
  std::vector<float> out(v);
  for (float& s : out) s *= gain;
  return out;
}

TEST(TfEstimate, GainBetweenTwoSignalsAppearsInEveryBinWithEnergy) {
  const std::vector<float> x = noise(5 * static_cast<std::size_t>(kRate), 3);
  // Energy only in the last 200 samples: only the last segment, pulled back
  // to end at the signal's end, sees it.
  std::vector<float> tail(x.size(), 0.0f);
  std::copy(x.end() - 200, x.end(), tail.end() - 200);
  struct Case {
    const char* name;
    const std::vector<float>& x;
    float gain;
  };
  const Case cases[] = {{"itself", x, 1.0f}, {"twice", x, 2.0f}, {"energy only at the end", tail, 2.0f}};
  for (const Case& c : cases) {
    const Estimate e = estimate(c.x, scaled(c.x, c.gain));
    // Bin 0 is skipped; every other bin must show the gain to within a relative 1e-4.
    for (int k = 1; k < kBins; ++k) EXPECT_NEAR(e.magnitude[k], c.gain, 1e-4f * c.gain) << c.name << " bin " << k;
  }
}

TEST(TfEstimate, FrequencyAxisStepsByTheRateOverTheTransformSize) {
  const std::vector<float> x = noise(20000, 4);
  const Estimate e = estimate(x, x);
  // Bin k is at k * 44100 / 2048, about 21.5 Hz per bin.
  for (int k = 0; k < kBins; ++k) EXPECT_FLOAT_EQ(e.frequency[k], static_cast<float>(k) * kRate / kFft) << k;
}

TEST(TfEstimate, NoiseThroughATwoTapFilterGivesThatFiltersMagnitude) {
  const std::vector<float> x = noise(5 * static_cast<std::size_t>(kRate), 5);
  std::vector<float> y(x.size());
  y[0] = x[0];
  // y[n] = x[n] + 0.5 x[n-1], with nothing before x[0].
  for (std::size_t i = 1; i < x.size(); ++i) y[i] = x[i] + 0.5f * x[i - 1];
  const Estimate e = estimate(x, y);
  for (int k = 0; k < kBins; ++k) {
    // The filter's magnitude at bin k runs from 1.5 at 0 Hz down to 0.5 at half the rate; a 2%
    // tolerance is allowed.
    const double expected = std::abs(1.0 + 0.5 * std::polar(1.0, -std::numbers::pi * k / 1024.0));
    EXPECT_NEAR(e.magnitude[k], expected, 0.02 * expected) << k;
  }
}

TEST(TfEstimate, LeavesTheOutputsUntouchedForAWrongBinCountOrTooShortASignal) {
  const std::vector<float> x = noise(20000, 6);
  // A bin count one short of kFft / 2 + 1, or a signal one sample shorter than a segment, must
  // leave both outputs at their -1 fill.
  for (const Estimate& e : {estimate(x, x, kBins - 1), estimate(std::vector<float>(x.begin(), x.begin() + kSegment - 1),
                                                                 std::vector<float>(x.begin(), x.begin() + kSegment - 1))}) {
    for (float v : e.magnitude) EXPECT_EQ(v, -1.0f);
    for (float v : e.frequency) EXPECT_EQ(v, -1.0f);
  }
}

TEST(TransferEstimator, EstimatesForSeveralInputsAgainstOneOutputAreEachTfestimates) {
  const std::vector<float> y = noise(3 * static_cast<std::size_t>(kRate), 7);
  // The output y is given once at construction; each input is then estimated against it through a
  // const call.
  const TransferEstimator output(y.data(), static_cast<int>(y.size()), kSegment, kFft, kBins, kRate);
  // Seed 8 comes back third, so a repeated input that follows another one must give the same bits
  // again.
  for (const unsigned seed : {8u, 9u, 8u}) {
    const std::vector<float> x = noise(y.size(), seed);
    Estimate reused;
    output.estimate(x.data(), reused.magnitude.data(), reused.frequency.data());
    const Estimate fresh = estimate(x, y);
    // Exact equality: the reused estimator must match tfestimate bit for bit.
    EXPECT_EQ(reused.magnitude, fresh.magnitude) << seed;
    EXPECT_EQ(reused.frequency, fresh.frequency) << seed;
  }
}

}  // namespace
}  // namespace zr
