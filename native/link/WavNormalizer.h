#pragma once
// Turns any readable WAV file into the mono 44,100 Hz 24-bit WAV that the
// impulse-response import sends to the device.
//
// Thread safety: writes one file name per process (a working file,
// link/WorkFiles.h); calls of one process must not overlap.

#include <juce_core/juce_core.h>

#include <optional>

namespace zr {

inline constexpr double kNormalSampleRate = 44100.0;
inline constexpr int kNormalBitsPerSample = 24;
// The converted file is this process's working file of this name.
inline constexpr const char* kNormalWavName = "Temporary.wav";

// Reads the first channel of `path` through the checked WAV reader
// (audio/CheckedWavReader.h: the file comes from the user), resamples it to
// 44,100 Hz and writes it as "work-<process id>-Temporary.wav" in
// `targetFolder`, replacing this process's previous file; another process
// converting at the same time writes its own. Nothing when the path is
// empty, missing, a folder, unreadable, not a WAV file the reader accepts,
// too long to convert, when the resampler fails, or the target cannot be
// written (what was begun of it is removed); refusals are logged with their
// reason.
std::optional<juce::File> normalizeWav(const juce::String& path, const juce::File& targetFolder);

}  // namespace zr
