#pragma once
// Where the drum player's sound goes: the seam between the player and an
// audio device. Production: JuceDrumOutput, the system's default output
// opened on the library's JUCE message thread. Tests: an output that opens
// nothing and renders blocks on the test's own thread under the same kind of
// callback lock (native/virtual/OfflineDrumOutput).
//
// Thread safety: open() once, from any thread but the audio thread. The
// output calls the player's audioDeviceAboutToStart, audioDeviceStopped and
// audio callback with callbackLock() held; callers serialise their own
// changes to what the player plays with that lock.

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>

namespace zr {

class DrumAudioOutput {
public:
  virtual ~DrumAudioOutput() = default;

  // Starts feeding `player` (which must outlive the output). A device that
  // cannot be opened is logged and leaves the output without a device.
  virtual void open(juce::AudioSourcePlayer& player) = 0;

  // Held around every call into the player.
  virtual const juce::CriticalSection& callbackLock() = 0;

  // The running device's sample rate, nothing without a device. Read it
  // under callbackLock().
  virtual std::optional<double> currentSampleRate() const = 0;
};

}  // namespace zr
