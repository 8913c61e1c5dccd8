#include "audio/PostIrRefinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "TestSignals.h"

namespace zr {
namespace {

// The frame length at 44.1 kHz is even (4410); at 22.05 kHz it is odd
// (2205), where a table of half the angles and its negation is no longer
// the second half of the circle.
class FrameMagnitudes : public ::testing::TestWithParam<int> {};

TEST_P(FrameMagnitudes, MatchADoublePrecisionTransformForEvenAndOddLengths) {
  const int length = GetParam();
  const int bins = static_cast<int>(length * 0.5 + 1);
  std::vector<float> frame = test::noise(static_cast<std::size_t>(length), 11);
  for (int i = 0; i < length; ++i)
    frame[i] += 4.0f * std::cos(2.0f * std::numbers::pi_v<float> * 2.0f * static_cast<float>(i) / static_cast<float>(length));
  const std::vector<float> got = frameMagnitudes(frame.data(), length, bins);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(bins));
  for (int k = 0; k < bins; ++k) {
    std::complex<double> sum = 0.0;
    for (int i = 0; i < length; ++i)
      sum += static_cast<double>(frame[i]) *
             std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((static_cast<long>(i) * k) % length) / length);
    ASSERT_NEAR(got[k], std::abs(sum), 2e-3 * std::sqrt(length)) << "bin " << k;
  }
  EXPECT_GT(got[2], 1.5f * static_cast<float>(length));  // the tone: 2 length
}

INSTANTIATE_TEST_SUITE_P(, FrameMagnitudes, ::testing::Values(4410, 2205, 9));

}  // namespace
}  // namespace zr
