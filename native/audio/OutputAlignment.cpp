/*
 * Removes a recording's mean and then its least-squares straight line, and finds its onset as the
 * first sample whose magnitude passes a fixed threshold.
 */
#include "audio/OutputAlignment.h"

#include <cmath>

namespace zr {

void removeMeanAndTrend(float* samples, int count) {
  if (count <= 0) return;
  const float n = static_cast<float>(count);
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += samples[i];
  const float mean = sum / n;
  for (int i = 0; i < count; ++i) samples[i] -= mean;

  float sx = 0.0f, sy = 0.0f, sxx = 0.0f, sxy = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i + 1);
    sx += x;
    sy += samples[i];
    sxx += x * x;
    sxy += x * samples[i];
  }
  // For {1, 2, 3}: the mean 2 leaves {-1, 0, 1}, p = 6 / 6 = 1 and q = -2, so every sample ends at
  // 0.
  const float p = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const float q = (sy - p * sx) / n;
  for (int i = 0; i < count; ++i) samples[i] -= p * static_cast<float>(i + 1) + q;
}

int findLatency(const float* samples) {
  // Reads kMaxLatency samples at most, fewer when an earlier one crosses the threshold.
  for (int i = 0; i < kMaxLatency; ++i)
    if (std::fabs(samples[i]) > kOnsetThreshold) return i;
  return kMaxLatency;
}

}  // namespace zr
