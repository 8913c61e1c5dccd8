#pragma once
// The drum player's output for tests: it opens no audio device. The test
// starts a pretend device at a chosen rate and renders blocks on its own
// thread, each under the output's callback lock, exactly as a device's audio
// thread would call the player.
//
// Thread safety: startDevice, stopDevice and render may be called from any
// thread (one pretend audio thread at a time); as DrumAudioOutput otherwise.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

#include "audio/drum/DrumAudioOutput.h"

namespace zr::virt {

class OfflineDrumOutput final : public zr::DrumAudioOutput {
public:
  static constexpr int kChannels = 2;

  void open(juce::AudioSourcePlayer& player) override;
  const juce::CriticalSection& callbackLock() override { return lock_; }
  std::optional<double> currentSampleRate() const override;

  // A device starts at `sampleRate` (the player is prepared, as by a real
  // device's start) or stops.
  void startDevice(double sampleRate, int blockSize);
  void stopDevice();

  // Runs the audio callback over `numSamples` in blocks of the device's
  // block size and returns the two output channels. Silence before open().
  juce::AudioBuffer<float> render(int numSamples);

  bool isOpen() const { return player_.load() != nullptr; }

private:
  juce::CriticalSection lock_;
  std::atomic<juce::AudioSourcePlayer*> player_{nullptr};
  double sampleRate_ = 0;  // under lock_
  int blockSize_ = 512;    // under lock_
};

}  // namespace zr::virt
