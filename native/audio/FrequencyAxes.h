#pragma once
// Frequency axes of the capture's spectral work: evenly stepped axes and the
// mel scale (mel = 2595 log10(1 + f / 700)).
//
// Pure functions; callable from any thread.

#include <cmath>
#include <vector>

namespace zr {

inline float hzToMel(float hz) { return 2595.0f * std::log10(1.0f + hz / 700.0f); }
inline float melToHz(float mel) { return 700.0f * (std::pow(10.0f, mel / 2595.0f) - 1.0f); }

// `n` >= 2 points from `first` to `last`, each the previous plus the step
// (accumulated in single precision); the last is exactly `last`.
inline std::vector<float> linearAxis(float first, float last, int n) {
  std::vector<float> axis(static_cast<std::size_t>(n));
  const float step = (last - first) / static_cast<float>(n - 1);
  axis[0] = first;
  for (int i = 1; i < n; ++i) axis[i] = axis[i - 1] + step;
  axis[n - 1] = last;
  return axis;
}

}  // namespace zr
