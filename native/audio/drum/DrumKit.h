#pragma once
// The drum player's kit: which WAV files of the kit folder play on which MIDI
// note (the built-in table or the folder's "sounds.json"), and the sampler
// sounds made from them. Kit files come from the user: a file that cannot be
// used is skipped with a log line and the others still load.
//
// Thread safety: free functions without shared state; callable from any
// thread.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zr {

struct DrumKitEntry {
  juce::String wavName;  // a file of the kit folder
  int note = 0;          // the one MIDI note it answers, at its own pitch
};

// The built-in kit, in loading order.
const std::vector<DrumKitEntry>& builtInDrumKit();

// Kit descriptions are a few hundred bytes; a larger file is not read.
inline constexpr juce::int64 kMaxKitDescriptionBytes = 1024 * 1024;
// Nesting of JSON values in a kit description, which needs three levels.
inline constexpr int kMaxKitDescriptionDepth = 64;

// The "wavs" entries of a "sounds.json" text, in array order. Text that is
// not JSON, is nested deeper than kMaxKitDescriptionDepth, or has no "wavs"
// array gives no entry; an entry whose "wavName" is not a text or whose
// "note" is not an integer of at most 64 bits is left out (a note beyond
// the int range is kept at its limit, for the loader to name).
std::vector<DrumKitEntry> parseKitDescription(const juce::String& jsonText);

// The entries of `folder`'s "sounds.json"; none, with the reason logged,
// when it is missing, unreadable or larger than kMaxKitDescriptionBytes.
std::vector<DrumKitEntry> readKitDescription(const juce::File& folder);

// True for a name that stays inside the kit folder: not empty, not "." or
// "..", without path separators or a drive colon.
bool isPlainFileName(const juce::String& name);

// Opens the kit folder's child file `fileName`; null when it is not a
// readable file.
std::unique_ptr<juce::InputStream> createAssetInputStream(const juce::File& folder, const juce::String& fileName);

// The longest sample read from a kit file, in frames; what follows is left
// out.
inline constexpr std::int64_t kMaxDrumSampleFrames = 16 * 1024 * 1024;

struct DrumSampleRead {
  std::unique_ptr<juce::SamplerSound> sound;
  juce::String error;  // why there is no sound
};

// The sampler sound of `entry` (its note checked by the caller) from the
// WAV file `wav` holds, read through the checked WAV reader
// (audio/CheckedWavReader.h: kit files come from the user): its first two
// channels and at most kMaxDrumSampleFrames frames. Attack, decay and
// release 0.1 s, sustain 1.0, at most the first 999 s. No sound when the
// reader refuses the file or it holds no audio.
DrumSampleRead readDrumSample(juce::InputStream& wav, const DrumKitEntry& entry);

// The sampler sound of one entry, from the kit folder's file. Null, with the
// reason logged, when the name is not a plain file name, the note is
// outside 0..127, the file cannot be opened, or readDrumSample refuses it.
std::unique_ptr<juce::SamplerSound> loadDrumSample(const juce::File& folder, const DrumKitEntry& entry);

}  // namespace zr
