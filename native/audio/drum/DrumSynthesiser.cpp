/*
 * Overrides only note-on, so that one note can start several kit sounds at once.
 */
#include "audio/drum/DrumSynthesiser.h"

namespace zr {

void DrumSynthesiser::noteOn(int midiChannel, int midiNoteNumber, float velocity) {
  const juce::ScopedLock lock(this->lock);
  // Everything still ringing on this note and channel tails off first, once, before any sound
  // starts.
  for (auto* voice : voices)
    if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel(midiChannel))
      stopVoice(voice, 1.0f, true);
  for (auto* sound : sounds)
    if (sound->appliesToNote(midiNoteNumber) && sound->appliesToChannel(midiChannel))
      startVoice(findFreeVoice(sound, midiChannel, midiNoteNumber, isNoteStealingEnabled()), sound, midiChannel,
                 midiNoteNumber, velocity);
}

}  // namespace zr
