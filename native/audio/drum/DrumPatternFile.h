#pragma once
// Reading a drum pattern: a standard MIDI file from the host.
//
// Thread safety: callable from any thread.

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace zr {

// Largest pattern file read; drum patterns are a few kilobytes.
inline constexpr juce::int64 kMaxDrumPatternBytes = 4 * 1024 * 1024;

// The file as a MIDI file, or nothing (the reason logged) when it cannot be
// opened, is larger than kMaxDrumPatternBytes, is not a standard MIDI file,
// or is not timed in ticks per quarter note (SMPTE frames, or 0 ticks): the
// pattern clock could never tick through it.
std::optional<juce::MidiFile> readDrumPattern(const juce::File& file);

}  // namespace zr
