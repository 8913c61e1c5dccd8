#pragma once
// Fixtures of the clone capture's tests and benchmark: a synthetic amplifier
// built from the engine's own model chain, and WAV files of whole signals.

#include <juce_core/juce_core.h>

#include <vector>

#include "audio/CloneChain.h"

namespace zr::test {

// A known amplifier: pre IR (128 taps), static curve, the 40 Hz high-pass, a
// cabinet IR (2048 taps) and a pure delay.
struct SyntheticAmp {
  std::vector<float> ampIr;
  StaticCurve curve{0.8f, 0.6f, 3.0f, 2.0f};
  std::vector<float> cabinetIr;
  int delay = 37;
};

SyntheticAmp syntheticAmp();

// What the amplifier records for `input` at `sampleRate`: the same length,
// the last `delay` samples of the response cut off.
std::vector<float> renderThroughAmp(const SyntheticAmp& amp, const std::vector<float>& input, float sampleRate);

// The capture test signal at `sampleRate` and `amp`'s recording of it.
struct SyntheticCapture {
  std::vector<float> input;
  std::vector<float> output;
};
SyntheticCapture syntheticCapture(float sampleRate, const SyntheticAmp& amp);

// `samples` resampled from `fromRate` to `toRate`.
std::vector<float> resampled(const std::vector<float>& samples, float fromRate, float toRate);

// Writes `samples` as a mono WAV file (32-bit float unless `bits` says
// otherwise) in `folder` and returns it.
juce::File writeMonoWav(const juce::File& folder, const juce::String& name, const std::vector<float>& samples,
                        double sampleRate, int bits = 32);

}  // namespace zr::test
