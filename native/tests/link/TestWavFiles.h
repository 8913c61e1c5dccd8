#pragma once
// Writes small WAV files for tests.

#include <juce_audio_formats/juce_audio_formats.h>

namespace zr::test {

struct WavSpec {
  double sampleRate = 48000.0;
  int channels = 1;
  int bitsPerSample = 16;
  int samples = 24000;
  // Channel c carries a 1 kHz sine of amplitude amplitudes[c] (0.5, then 0.1).
};

// Writes the WAV described by `layout` to `file`.
void writeSineWav(const juce::File& file, const WavSpec& layout);

// Writes `buffer` to `file` as a WAV (32 bits: IEEE float, exact), replacing
// what was there.
void writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample);

struct WavInfo {
  double sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  juce::int64 samples = 0;
  float peak = 0;  // of the first channel, away from the edges
};

// Reads back a WAV file's format and first-channel level; nothing when it is
// not a readable WAV file.
std::optional<WavInfo> readWav(const juce::File& file);

}  // namespace zr::test
