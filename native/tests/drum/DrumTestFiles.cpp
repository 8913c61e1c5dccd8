/*
 * Helpers that build one-track MIDI patterns in memory, write a MIDI file to disk and inspect
 * rendered audio buffers, either as the peak over a sample range or as the index of the first
 * non-silent sample.
 */
#include "drum/DrumTestFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zr::test {

namespace {

constexpr int kDrumChannel = 10;

}  // namespace

juce::MidiFile makePattern(const std::vector<PatternEvent>& events, int endTick, int ticksPerQuarter) {
  juce::MidiMessageSequence track;
  for (const auto& event : events) {
    const auto velocity = static_cast<juce::uint8>(event.velocity);
    // A velocity of 0 becomes a note-off. The cast to uint8 is only used for note-ons, where the
    // velocity is above 0.
    track.addEvent(event.velocity > 0 ? juce::MidiMessage::noteOn(kDrumChannel, event.note, velocity)
                                      : juce::MidiMessage::noteOff(kDrumChannel, event.note),
                   event.tick);
  }
  // The end-of-track event sets where the pattern ends, independently of its last note. Sorting
  // afterwards keeps the sequence in time order even when `endTick` is earlier than some note.
  track.addEvent(juce::MidiMessage::endOfTrack(), endTick);
  track.sort();
  juce::MidiFile midi;
  midi.setTicksPerQuarterNote(ticksPerQuarter);
  midi.addTrack(track);
  return midi;
}

juce::File writeMidi(const juce::File& file, const juce::MidiFile& midi) {
  // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first;
  // otherwise stale bytes would stay in front of the new MIDI data.
  file.deleteFile();
  juce::FileOutputStream out(file);
  midi.writeTo(out);
  return file;
}

float peakBetween(const juce::AudioBuffer<float>& audio, int start, int end) {
  // `end` is exclusive: for example, start 10 and end 15 measure 5 samples across all channels.
  return audio.getMagnitude(start, end - start);
}

// Scans sample by sample from `from`, checking every channel at each index, so the earliest index
// wins whichever channel sounds first.
int firstSound(const juce::AudioBuffer<float>& audio, int from) {
  for (int i = from; i < audio.getNumSamples(); ++i)
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
      if (audio.getSample(ch, i) != 0.0f) return i;
  return -1;
}

}  // namespace zr::test
