#pragma once
// The small numerical conventions the capture's spectral code shares: 2 pi
// as the float 6.2831855, the 2^-23 guard of divisions and logarithms, the
// Hamming window and the cos/sin tables of the direct Fourier transforms.
//
// Pure functions; callable from any thread.

#include <vector>

namespace zr {

inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kMagnitudeGuard = 1.1920928955078125e-7f;  // 2^-23

// a / b for magnitudes, formed in double precision as
// a * 10^6 / (b * 10^6 + 2^-23): a zero b gives a large finite value.
inline float magnitudeRatio(float a, float b) {
  return static_cast<float>(static_cast<double>(a) * 1e6 /
                            (static_cast<double>(b) * 1e6 + static_cast<double>(kMagnitudeGuard)));
}

// 0.54 - 0.46 cos(2 pi i / (n - 1)) for i = 0 to n - 1 (n >= 2).
std::vector<float> hammingWindow(int n);

// cos and sin of 2 pi m / n for m = 0 to n - 1, read at (j k) mod n.
struct CircleTable {
  std::vector<float> cosines;
  std::vector<float> sines;
};

// For even n the first n / 2 angles are computed and the second half is
// their negation; an odd n has no such half, so every angle is computed.
CircleTable circleTable(int n);

}  // namespace zr
