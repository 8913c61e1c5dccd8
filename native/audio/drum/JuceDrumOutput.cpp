#include "audio/drum/JuceDrumOutput.h"

#include <future>

#include "link/ZrFileLog.h"
#include "link/ZrFlavour.h"

namespace zr {

namespace {

constexpr int kInputChannels = 0;
constexpr int kOutputChannels = 2;

}  // namespace

JuceDrumOutput::JuceDrumOutput(ZrScheduler& messageThread)
    : messageThread_(messageThread), manager_(std::make_unique<juce::AudioDeviceManager>()) {}

JuceDrumOutput::~JuceDrumOutput() {
  runOnMessageThread([this] {
    manager_->closeAudioDevice();
    manager_.reset();
  });
}

void JuceDrumOutput::open(juce::AudioSourcePlayer& player) {
  player_ = &player;
  runOnMessageThread([this] {
    // Registered before the device opens, so that its start reaches the
    // player under the callback lock.
    manager_->addAudioCallback(this);
    const juce::String error = manager_->initialiseWithDefaultDevices(kInputChannels, kOutputChannels);
    if (manager_->getCurrentAudioDevice() == nullptr)
      ZrFileLog::instance().Log("drum player: no audio output device" + (error.isEmpty() ? "" : ": " + error));
    else if (error.isNotEmpty())
      ZrFileLog::instance().Log("drum player: audio output device: " + error);
  });
}

std::optional<double> JuceDrumOutput::currentSampleRate() const {
  const double rate = sampleRate_.load();
  if (rate > 0) return rate;
  return std::nullopt;
}

void JuceDrumOutput::audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                                      float* const* outputChannelData, int numOutputChannels,
                                                      int numSamples,
                                                      const juce::AudioIODeviceCallbackContext& context) {
  player_->audioDeviceIOCallbackWithContext(inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                            numSamples, context);
}

void JuceDrumOutput::audioDeviceAboutToStart(juce::AudioIODevice* device) {
  sampleRate_ = device->getCurrentSampleRate();
  player_->audioDeviceAboutToStart(device);
}

void JuceDrumOutput::audioDeviceStopped() {
  sampleRate_ = 0;
  player_->audioDeviceStopped();
}

void JuceDrumOutput::audioDeviceError(const juce::String& message) {
  ZrFileLog::instance().Log("drum player: audio device error: " + message);
}

void JuceDrumOutput::runOnMessageThread(const std::function<void()>& task) {
  const ZrFlavour& flavour = ZrFlavour::current();
  if (flavour.hostDriven()) {
    // A host-driven library's tasks run only when the host calls it, so
    // waiting for one here would wait on the host's own thread for ever. Its
    // host calls the exports on the thread that dispatches the library's
    // messages: the manager's work belongs right here.
    flavour.ensureMessageManager();
    task();
    return;
  }
  if (messageThread_.isSchedulerThread()) {
    task();
    return;
  }
  // The task owns the promise: an unloading library drops the task unrun,
  // which breaks the promise and ends the wait.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  messageThread_.callAfter(0, [&task, done] {
    task();
    done->set_value();
  });
  finished.wait();
}

}  // namespace zr
