#pragma once
// Preparing a recorded output for comparison with its input: its mean and
// straight-line trend removed, and its latency found at the test signal's
// onset.
//
// Pure functions; callable from any thread.

namespace zr {

inline constexpr int kMaxLatency = 600;  // samples searched after the onset
inline constexpr float kOnsetThreshold = 0.01f;

// Subtracts the mean, then the least-squares line y = p x + q against
// x = 1 ... count, all sums in single precision.
void removeMeanAndTrend(float* samples, int count);

// The index of the first of `samples[0 ... kMaxLatency - 1]` whose magnitude
// exceeds kOnsetThreshold, or kMaxLatency when none does.
int findLatency(const float* samples);

}  // namespace zr
