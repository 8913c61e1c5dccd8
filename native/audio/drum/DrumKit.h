#pragma once
// The drum player's kit: which WAV files of the kit folder play on which MIDI
// note (the built-in table or the folder's "sounds.json"), and the sampler
// sounds made from them. Kit files come from the user: a file that cannot be
// used is skipped with a log line and the others still load.
//
// Thread safety: free functions without shared state; callable from any
// thread.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace zr {

struct DrumKitEntry {
  juce::String wavName;  // a file of the kit folder
  int note = 0;          // the one MIDI note it answers, at its own pitch
};

// The built-in kit, in loading order.
const std::vector<DrumKitEntry>& builtInDrumKit();

// The "wavs" entries of a "sounds.json" text, in array order. Text that is
// not JSON, or has no "wavs" array, gives no entry; an entry whose "wavName"
// is not a text or whose "note" is not an integer is left out.
std::vector<DrumKitEntry> parseKitDescription(const juce::String& jsonText);

// True for a name that stays inside the kit folder: not empty, not "." or
// "..", without path separators or a drive colon.
bool isPlainFileName(const juce::String& name);

// Opens the kit folder's child file `fileName`; null when it is not a
// readable file.
std::unique_ptr<juce::InputStream> createAssetInputStream(const juce::File& folder, const juce::String& fileName);

// The sampler sound of one entry: attack, decay and release 0.1 s, sustain
// 1.0, at most the first 999 s of the file. Null, with the reason logged,
// when the name is not a plain file name, the note is outside 0..127, the
// file cannot be opened or read as WAV, holds no audio, or its header claims
// more samples than the file holds.
std::unique_ptr<juce::SamplerSound> loadDrumSample(const juce::File& folder, const DrumKitEntry& entry);

}  // namespace zr
