#pragma once
// The drum player's audio source: a four-voice sampler synthesiser with one
// sound per kit sample, played by the pattern clock (JuceMidiFilePlayer).
// The events of a tick start at the output sample where the tick fell, and
// the end of the pattern releases every note at its own sample.
//
// Thread safety: the audio device's thread calls prepareToPlay and
// getNextAudioBlock under the device's callback lock; every other member is
// called under that same lock (or before the device calls the source). The
// synthesiser locks its own voices and sounds. getNextAudioBlock does not
// allocate while a tick's events fit the buffer reserved by prepareToPlay.

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

#include "audio/drum/DrumKit.h"
#include "audio/drum/DrumSynthesiser.h"
#include "audio/drum/JuceMidiFilePlayer.h"

namespace zr {

class ZrDrumSource final : public juce::AudioSource {
public:
  static constexpr int kVoices = 4;

  ZrDrumSource();
  ~ZrDrumSource() override;

  void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
  void releaseResources() override {}
  void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

  // Adds the built-in kit's samples found in `folder`.
  void setUsingSampledSound(const juce::File& folder);
  // Adds the samples that `folder`'s "sounds.json" lists.
  void setUsingKitDescription(const juce::File& folder);
  int numSounds() const { return synth_.getNumSounds(); }

  // Stops, releases every note, rewinds and loads an empty pattern. Returns
  // the previous pattern, to be released away from the audio thread.
  [[nodiscard]] MidiPattern stopPlay();

  JuceMidiFilePlayer& player() { return *player_; }

private:
  void loadKit(const juce::File& folder, const std::vector<DrumKitEntry>& entries);
  void queueEvent(const juce::MidiMessage& message);
  void releaseAllNotes();
  void renderUpTo(int end);

  DrumSynthesiser synth_;
  std::unique_ptr<JuceMidiFilePlayer> player_;
  // The block being rendered, while getNextAudioBlock runs.
  const juce::AudioSourceChannelInfo* block_ = nullptr;
  juce::MidiBuffer midi_;
  int position_ = 0;
  int renderedUpTo_ = 0;
};

}  // namespace zr
