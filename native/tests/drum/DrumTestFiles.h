#pragma once
// Kit folders and MIDI patterns made on the spot for the drum player's tests.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

#include "TestFolder.h"

namespace zr::test {

struct PatternEvent {
  int tick = 0;
  int note = 36;
  int velocity = 100;  // 0: a note-off
};

// A one-track standard MIDI file: the events on channel 10 and the end of
// the track at `endTick`.
juce::MidiFile makePattern(const std::vector<PatternEvent>& events, int endTick, int ticksPerQuarter = 480);

juce::File writeMidi(const juce::File& file, const juce::MidiFile& midi);

// Peak of both channels over [start, end).
float peakBetween(const juce::AudioBuffer<float>& audio, int start, int end);

// Index of the first sample of either channel that is not 0; -1 for none.
int firstSound(const juce::AudioBuffer<float>& audio, int from = 0);

}  // namespace zr::test
