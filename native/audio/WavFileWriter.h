#pragma once
// The one way the library writes a WAV file: PCM of the given width, every
// channel from its own array, through a buffered file stream, replacing
// whatever file was there.
//
// Thread safety: reentrant; callable from any thread.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace zr {

// Writes `frames` samples of each of `channelCount` channels as a PCM WAV
// file of `bitsPerSample` bits at `sampleRate`, through a stream with a
// buffer of `streamBuffer` bytes. An existing file (not a folder) is deleted
// first. False when the file cannot be created or written completely.
bool writeWavFile(const juce::File& file, const float* const* channels, int channelCount, int frames,
                  double sampleRate, int bitsPerSample, std::size_t streamBuffer = 16384);

}  // namespace zr
