/*
 * Owns the drum source, an audio source player and an output, and funnels each control call
 * through the output's callback lock so it never interleaves with an audio callback. The
 * constructor wires the player to the source, open() hands the player to the output, and the
 * destructor drops the output before detaching the source.
 */
#include "audio/drum/ZrDrumDevice.h"

#include <cmath>

#include "audio/drum/DrumPatternFile.h"

namespace zr {

ZrDrumDevice::ZrDrumDevice(std::unique_ptr<DrumAudioOutput> output) : output_(std::move(output)) {
  player_.setSource(&source_);
}

ZrDrumDevice::~ZrDrumDevice() {
  output_.reset();
  player_.setSource(nullptr);
}

void ZrDrumDevice::open() { output_->open(player_); }

void ZrDrumDevice::openMidiFile(const juce::File& file) {
  const auto midi = readDrumPattern(file);
  MidiPattern pattern;
  // The copy is made before the lock, so the lock is held only for the swap into the clock.
  if (midi) pattern = MidiPattern::copyOf(*midi);
  {
    const juce::ScopedLock lock(output_->callbackLock());
    auto& clock = source_.player();
    if (midi)
      clock.setMidiFileObject(pattern);
    else
      clock.stop();
  }
  // `pattern` now holds the previous pattern, released outside the lock.
}

void ZrDrumDevice::play(bool loop) {
  const juce::ScopedLock lock(output_->callbackLock());
  source_.player().setLoopPlayback(loop);
  // A fractional device rate is cut down, e.g. 48000.7 becomes 48000, and with no running device
  // the rate is 44100.
  const double rate = std::trunc(output_->currentSampleRate().value_or(kFallbackSampleRate));
  source_.prepareToPlay(0, rate);
}

void ZrDrumDevice::stop() {
  MidiPattern released;
  {
    const juce::ScopedLock lock(output_->callbackLock());
    // stopPlay returns the old pattern, which is destroyed only when `released` leaves scope,
    // after the lock is gone.
    released = source_.stopPlay();
  }
}

void ZrDrumDevice::setBpm(int bpm) {
  const juce::ScopedLock lock(output_->callbackLock());
  source_.player().setBpm(bpm);
}

void ZrDrumDevice::setVelocity(int velocity) {
  const juce::ScopedLock lock(output_->callbackLock());
  source_.player().setVelocity(velocity);
}

int ZrDrumDevice::velocity() {
  const juce::ScopedLock lock(output_->callbackLock());
  return source_.player().velocity();
}

}  // namespace zr
