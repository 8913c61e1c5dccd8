/*
 * Stands in for an audio device for the drum player without opening one: open only records the
 * player, startDevice prepares it at the chosen rate and block size, render drives its callback
 * block by block into a silent stereo buffer, and stopDevice reports the device stopped and makes
 * render silent again.
 */
#include "virtual/OfflineDrumOutput.h"

#include <algorithm>

namespace zr::virt {

void OfflineDrumOutput::open(juce::AudioSourcePlayer& player) { player_ = &player; }

std::optional<double> OfflineDrumOutput::currentSampleRate() const {
  if (sampleRate_ > 0) return sampleRate_;
  return std::nullopt;
}

void OfflineDrumOutput::startDevice(double sampleRate, int blockSize) {
  const juce::ScopedLock lock(lock_);
  sampleRate_ = sampleRate;
  blockSize_ = std::max(1, blockSize);
  if (auto* player = player_.load()) player->prepareToPlay(sampleRate, blockSize_);
}

void OfflineDrumOutput::stopDevice() {
  const juce::ScopedLock lock(lock_);
  sampleRate_ = 0;
  if (auto* player = player_.load()) player->audioDeviceStopped();
}

juce::AudioBuffer<float> OfflineDrumOutput::render(int numSamples) {
  juce::AudioBuffer<float> output(kChannels, numSamples);
  output.clear();
  // The lock is taken afresh for each block, so a start or stop from another thread lands between
  // blocks. The block size is 512 until startDevice and at least 1 after it, so count is never
  // zero and the loop ends: 1000 samples at 512 run blocks of 512 and 488.
  for (int start = 0; start < numSamples;) {
    const juce::ScopedLock lock(lock_);
    auto* player = player_.load();
    const int count = std::min(blockSize_, numSamples - start);
    if (player != nullptr && sampleRate_ > 0) {
      float* channels[kChannels] = {output.getWritePointer(0, start), output.getWritePointer(1, start)};
      player->audioDeviceIOCallbackWithContext(nullptr, 0, channels, kChannels, count, {});
    }
    start += count;
  }
  return output;
}

}  // namespace zr::virt
