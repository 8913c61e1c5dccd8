/*
 * Checks RealFft of order 11, which is 2048 points, against a double-precision DFT of seeded
 * uniform noise. forward works in place on a buffer of twice the size: on entry the signal fills
 * the first half, and on exit bins 0 to N/2 are interleaved as real and imaginary pairs. Every bin
 * must lie within a millionth of the largest bin's magnitude.
 */
#include "audio/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace zr {
namespace {

TEST(RealFft, MatchesADoublePrecisionTransformWithinAMillionthOfItsLargestBin) {
  constexpr int kOrder = 11;
  constexpr int kSize = 1 << kOrder;
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> signal(kSize);
  for (float& x : signal) x = dist(rng);

  const RealFft fft(kOrder);
  ASSERT_EQ(fft.size(), kSize);
  std::vector<float> data(2 * kSize, 0.0f);
  std::copy(signal.begin(), signal.end(), data.begin());
  fft.forward(data.data());

  std::vector<std::complex<double>> expected(kSize / 2 + 1);
  double largest = 0.0;
  for (int k = 0; k <= kSize / 2; ++k) {
    for (int i = 0; i < kSize; ++i)
      expected[k] += static_cast<double>(signal[i]) * std::polar(1.0, -2.0 * std::numbers::pi * k * i / kSize);
    largest = std::max(largest, std::abs(expected[k]));
  }
  double worst = 0.0;
  for (int k = 0; k <= kSize / 2; ++k)
    worst = std::max(worst, std::abs(std::complex<double>(data[2 * k], data[2 * k + 1]) - expected[k]));
  EXPECT_LE(worst, 1e-6 * largest);
}

}  // namespace
}  // namespace zr
