#pragma once
// The drum player's synthesiser: JUCE's synthesiser, except that a note
// answered by several kit sounds starts all of them. JUCE's own note-on
// stops the note's ringing voices before each sound it starts, so only the
// last sound of a note would be heard.
//
// Thread safety: as juce::Synthesiser (its own lock covers voices and sounds).

#include <juce_audio_basics/juce_audio_basics.h>

namespace zr {

class DrumSynthesiser final : public juce::Synthesiser {
public:
  // Ends what the note still rings (with tail-off), then starts every sound
  // that answers it.
  void noteOn(int midiChannel, int midiNoteNumber, float velocity) override;
};

}  // namespace zr
