#pragma once
// Turns any readable WAV file into the mono 44,100 Hz 24-bit WAV that the
// impulse-response import sends to the device.
//
// Thread safety: writes one fixed file name; calls must not overlap.

#include <juce_core/juce_core.h>

#include <optional>

namespace zr {

inline constexpr double kNormalSampleRate = 44100.0;
inline constexpr int kNormalBitsPerSample = 24;
// Longest input read: far above any impulse response, low enough that a
// corrupt header cannot make us allocate gigabytes.
inline constexpr juce::int64 kMaxWavSamples = 16 * 1024 * 1024;

// Reads the first channel of `path`, resamples it to 44,100 Hz and writes it
// as "Temporary.wav" in `targetFolder`, replacing the previous file. Nothing
// when the path is empty, missing, a folder, unreadable, not a WAV file, or
// the target cannot be written.
std::optional<juce::File> normalizeWav(const juce::String& path, const juce::File& targetFolder);

}  // namespace zr
