#pragma once
// The input filters of the capture's second estimation stage: one 50-tap
// FIR filter each for 44,100, 48,000 and 96,000 Hz, chosen by exact rate.
// They cut the bass and lift the middle and treble the way an amplifier's
// preamp does, so that the stage starts from an amp response of that shape.
//
// Pure; callable from any thread.

#include <span>

namespace zr {

inline constexpr int kStageTwoFilterTaps = 50;

// The filter for `sampleRate`, or no taps for any other rate (the stage then
// runs on the unfiltered input).
std::span<const float> stageTwoInputFilter(float sampleRate);

}  // namespace zr
