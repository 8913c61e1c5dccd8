#pragma once
// The drum player's production output: JUCE's audio device manager on the
// system's default device, 0 inputs and 2 outputs. The manager is opened,
// changed and closed only on the library's JUCE message thread; the device's
// own thread runs the audio callback. In a host-driven library (ZrFlavour)
// the message thread is the host's calling thread, which does that work at
// once.
//
// Thread safety: construction, open() and destruction from any thread but
// the message thread's own tasks and the audio thread (they wait for the
// message thread); in a host-driven library only from the host's thread
// that dispatches the library's messages. As DrumAudioOutput otherwise.

#include <atomic>
#include <functional>
#include <memory>

#include "audio/drum/DrumAudioOutput.h"
#include "link/ZrScheduler.h"

namespace zr {

class JuceDrumOutput final : public DrumAudioOutput, private juce::AudioIODeviceCallback {
public:
  // `messageThread` runs the manager's work (the library's JUCE message
  // thread in production).
  explicit JuceDrumOutput(ZrScheduler& messageThread);
  // Closes the device: no callback runs once it returns.
  ~JuceDrumOutput() override;

  void open(juce::AudioSourcePlayer& player) override;
  const juce::CriticalSection& callbackLock() override { return manager_->getAudioCallbackLock(); }
  std::optional<double> currentSampleRate() const override;

private:
  // Forwarded to the player; the device's rate is noted on the way.
  void audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                        float* const* outputChannelData, int numOutputChannels, int numSamples,
                                        const juce::AudioIODeviceCallbackContext& context) override;
  void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
  void audioDeviceStopped() override;
  void audioDeviceError(const juce::String& message) override;

  // Runs `task` on the message thread and waits for it.
  void runOnMessageThread(const std::function<void()>& task);

  ZrScheduler& messageThread_;
  std::unique_ptr<juce::AudioDeviceManager> manager_;
  juce::AudioSourcePlayer* player_ = nullptr;
  std::atomic<double> sampleRate_{0};
};

}  // namespace zr
