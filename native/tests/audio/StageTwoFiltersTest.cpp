/*
 * Checks stageTwoInputFilter, which returns a fixed span of FIR taps for 44.1, 48 and 96 kHz and
 * an empty span for the other rates tried. The tests pin the first four taps of each filter
 * exactly. They evaluate the magnitude response directly and require a bass cut, a lift in the
 * middle and treble, and a dip near 15 kHz. At 96 kHz the even taps must repeat the 48 kHz filter.
 */
#include "audio/StageTwoFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace zr {
namespace {

// Evaluates the sum of taps[n]·e^(-j2πfn/rate) at a single frequency and returns its magnitude in
// decibels.
double responseDb(std::span<const float> taps, double rate, double frequency) {
  std::complex<double> sum = 0.0;
  for (std::size_t n = 0; n < taps.size(); ++n)
    sum += static_cast<double>(taps[n]) * std::polar(1.0, -2.0 * std::numbers::pi * frequency * n / rate);
  return 20.0 * std::log10(std::abs(sum));
}

struct FilterCase {
  float rate;
  float quoted[4];
};

class StageTwoFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(StageTwoFilter, KeepsItsQuotedFirstTaps) {
  const FilterCase& c = GetParam();
  const std::span<const float> taps = stageTwoInputFilter(c.rate);
  ASSERT_EQ(taps.size(), static_cast<std::size_t>(kStageTwoFilterTaps));
  // Float equality: each tap must equal its quoted literal bit for bit.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(taps[i], c.quoted[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(, StageTwoFilter,
                         ::testing::Values(FilterCase{44100.0f, {2.36821f, 3.57428f, 3.09571f, -0.392399f}},
                                           FilterCase{48000.0f, {2.369809f, 3.532199f, 3.386006f, 0.5711528f}},
                                           FilterCase{96000.0f, {2.369809f, 3.144882f, 3.532199f, 3.684799f}}),
                         [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param.rate)); });

TEST(StageTwoFilters, CutTheBassAndLiftMiddleAndTrebleWithADipNear15kHz) {
  for (const float rate : {44100.0f, 48000.0f}) {
    const std::span<const float> taps = stageTwoInputFilter(rate);
    const double at50 = responseDb(taps, rate, 50.0);
    EXPECT_LE(at50, -12.0) << rate;
    EXPECT_GE(at50, -14.0) << rate;
    EXPECT_NEAR(responseDb(taps, rate, 250.0), 0.0, 1.0) << rate;
    EXPECT_NEAR(responseDb(taps, rate, 5000.0), 24.0, 1.0) << rate;
    EXPECT_NEAR(responseDb(taps, rate, 10000.0), 14.0, 1.0) << rate;
    const double at15k = responseDb(taps, rate, 15000.0);
    EXPECT_LT(at15k + 1.0, responseDb(taps, rate, 13000.0)) << rate;
    EXPECT_LT(at15k + 1.0, responseDb(taps, rate, 17500.0)) << rate;
  }
}

TEST(StageTwoFilters, At96kHzHoldThe48kHzFilterAtEvenTapsAndLiftTheMiddleFromAFlatBass) {
  const std::span<const float> at96 = stageTwoInputFilter(96000.0f);
  const std::span<const float> at48 = stageTwoInputFilter(48000.0f);
  // Only the first 25 taps of the 48 kHz filter are compared, against the 96 kHz filter's even
  // indices.
  for (int i = 0; i < 25; ++i) EXPECT_EQ(at96[2 * i], at48[i]) << i;
  EXPECT_NEAR(responseDb(at96, 96000.0, 50.0), 0.0, 1.0);
  EXPECT_NEAR(responseDb(at96, 96000.0, 5000.0), 30.0, 1.0);
}

TEST(StageTwoFilters, OtherRatesHaveNone) {
  // 44100.5 shows the rate must match exactly and is not rounded to a supported one.
  for (const float rate : {22050.0f, 44100.5f, 88200.0f, 192000.0f}) EXPECT_TRUE(stageTwoInputFilter(rate).empty()) << rate;
}

}  // namespace
}  // namespace zr
