/*
 * Builds the Hamming window and the cos/sin tables for the direct transforms. Every angle is
 * computed the same way, as 2 pi m / n in float.
 */
#include "audio/FourierMath.h"

#include <cmath>

namespace zr {

namespace {
float angleOf(int m, int n) { return kTwoPi * static_cast<float>(m) / static_cast<float>(n); }
}  // namespace

std::vector<float> hammingWindow(int n) {
  std::vector<float> window(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    window[i] = 0.54f - 0.46f * std::cos(kTwoPi * static_cast<float>(i) / static_cast<float>(n - 1));
  return window;
}

CircleTable circleTable(int n) {
  CircleTable t{std::vector<float>(static_cast<std::size_t>(n)), std::vector<float>(static_cast<std::size_t>(n))};
  if (n % 2 != 0) {
    for (int m = 0; m < n; ++m) {
      t.cosines[m] = std::cos(angleOf(m, n));
      t.sines[m] = std::sin(angleOf(m, n));
    }
    return t;
  }
  const int half = n / 2;
  for (int m = 0; m < half; ++m) {
    t.cosines[m] = std::cos(angleOf(m, n));
    t.sines[m] = std::sin(angleOf(m, n));
    // Angle m + n/2 is angle m plus pi, so its cos and sin are exactly the negated values.
    t.cosines[m + half] = -t.cosines[m];
    t.sines[m + half] = -t.sines[m];
  }
  return t;
}

}  // namespace zr
