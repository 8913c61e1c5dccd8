/*
 * Checks two alignment helpers. findLatency reports the index where an onset starts inside a
 * 600-sample search, or 600 when nothing in that search counts as an onset. removeMeanAndTrend
 * strips a constant offset and a linear slope from a buffer in place.
 */
#include "audio/OutputAlignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSignals.h"

namespace zr {
namespace {

TEST(FindLatency, IsTheDelayOfAnOnsetWithinTheSearch) {
  // Delay 599 is the last index inside the search; its second sample at 600 lies just outside it.
  for (const int delay : {0, 37, 599}) {
    std::vector<float> output(800, 0.0f);
    output[delay] = 0.5f;
    output[delay + 1] = -0.3f;
    EXPECT_EQ(findLatency(output.data()), delay);
  }
}

TEST(FindLatency, IsTheWholeSearchWhenNothingExceedsTheThreshold) {
  std::vector<float> output(800, 0.0f);
  // An alternating ±0.01 pattern fills the whole search, so this level must not count as an onset.
  for (int i = 0; i < 600; ++i) output[i] = i % 2 == 0 ? 0.01f : -0.01f;
  output[600] = 1.0f;  // beyond the search
  EXPECT_EQ(findLatency(output.data()), 600);
}

TEST(RemoveMeanAndTrend, TakesOutAnOffsetAndASlopeAndKeepsWhatIsLeft) {
  const int n = 44100;
  const std::vector<float> noise = test::noise(n, 9);
  std::vector<float> signal(n);
  // An offset of 0.3 plus 2e-5 per sample: across 44100 samples the trend climbs about 0.88 above
  // its start.
  for (int i = 0; i < n; ++i) signal[i] = 0.3f + 2e-5f * static_cast<float>(i) + 0.1f * noise[i];
  removeMeanAndTrend(signal.data(), n);
  double sum = 0.0, drift = 0.0, rest = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += signal[i];
    // Weighting by distance from the centre exposes any slope left behind, and the third sum
    // compares against the noise alone, so taking out too much or too little both fail.
    drift += (i - n / 2.0) * signal[i];
    rest += std::pow(signal[i] - 0.1f * noise[i], 2);
  }
  EXPECT_NEAR(sum / n, 0.0, 1e-4);
  EXPECT_NEAR(drift / n / n, 0.0, 1e-4);
  EXPECT_LT(std::sqrt(rest / n), 2e-3);
}

}  // namespace
}  // namespace zr
