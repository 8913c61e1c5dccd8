#pragma once
// The drum player: the drum source, the audio source player that feeds it
// to the output, and the output (the default audio device in production).
// Each operation is one of the player's C exports.
//
// Thread safety: every operation may be called from any thread but the
// audio thread; each takes the output's callback lock, so it is serialised
// with the audio callback and with the other operations. File reading and
// pattern copies happen before the lock is taken.

#include <memory>

#include "audio/drum/DrumAudioOutput.h"
#include "audio/drum/ZrDrumSource.h"

namespace zr {

class ZrDrumDevice {
public:
  // The sample rate used when no audio device is running.
  static constexpr double kFallbackSampleRate = 44100.0;

  explicit ZrDrumDevice(std::unique_ptr<DrumAudioOutput> output);
  // The output closes first: no audio callback runs into a dying source.
  ~ZrDrumDevice();

  ZrDrumDevice(const ZrDrumDevice&) = delete;
  ZrDrumDevice& operator=(const ZrDrumDevice&) = delete;

  // Loads a kit into the source; before open().
  ZrDrumSource& source() { return source_; }

  // Hands the source to the output: from then on the device calls it.
  void open();

  // Stops, then loads the file as the pattern when it can be read (the
  // previous pattern stays otherwise).
  void openMidiFile(const juce::File& file);
  // Loops when `loop`; restarts the pattern at the device's rate (44100
  // without a device).
  void play(bool loop);
  void stop();
  void setBpm(int bpm);
  void setVelocity(int velocity);
  int velocity();

  DrumAudioOutput& output() { return *output_; }

private:
  ZrDrumSource source_;
  juce::AudioSourcePlayer player_;
  std::unique_ptr<DrumAudioOutput> output_;
};

}  // namespace zr
