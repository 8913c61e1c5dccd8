#pragma once
// Reading a drum pattern: a standard MIDI file from the host.
//
// Thread safety: callable from any thread.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <optional>

namespace zr {

// Largest pattern file read; drum patterns are a few kilobytes.
inline constexpr juce::int64 kMaxDrumPatternBytes = 4 * 1024 * 1024;

struct DrumPatternRead {
  std::optional<juce::MidiFile> midi;
  juce::String error;  // why there is no MIDI file
};

// The bytes of a pattern as a MIDI file; nothing, with the reason, when
// they are not a standard MIDI file or it is not timed in ticks per quarter
// note (SMPTE frames, or 0 ticks): the pattern clock could never tick
// through it.
DrumPatternRead parseDrumPattern(const void* data, std::size_t size);

// The file as a MIDI file, or nothing (the reason logged) when it cannot be
// opened, is larger than kMaxDrumPatternBytes, or parseDrumPattern refuses
// its bytes.
std::optional<juce::MidiFile> readDrumPattern(const juce::File& file);

}  // namespace zr
