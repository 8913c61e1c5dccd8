#include "audio/drum/ZrDrumSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>

namespace zr {

namespace {

// Room for the events of a few ticks in one block before the buffer grows.
constexpr int kReservedMidiBytes = 4096;

}  // namespace

ZrDrumSource::ZrDrumSource() : player_(std::make_unique<JuceMidiFilePlayer>()) {
  player_->onEvent = [this](const juce::MidiMessage& message) { queueEvent(message); };
  player_->onStop = [this] { releaseAllNotes(); };
  synth_.clearVoices();
  for (int i = 0; i < kVoices; ++i) synth_.addVoice(new juce::SamplerVoice());
  synth_.clearSounds();
  // Events start exactly at their sample, not at the start of a sub-block.
  synth_.setMinimumRenderingSubdivisionSize(1, true);
  midi_.ensureSize(kReservedMidiBytes);
}

ZrDrumSource::~ZrDrumSource() = default;

void ZrDrumSource::prepareToPlay(int /*samplesPerBlockExpected*/, double sampleRate) {
  synth_.setCurrentPlaybackSampleRate(sampleRate);
  player_->prepare(sampleRate);
}

void ZrDrumSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info) {
  info.clearActiveBufferRegion();
  block_ = &info;
  renderedUpTo_ = 0;
  midi_.clear();
  // Only the clock itself starts playing again (a loop), so a stopped clock
  // stays stopped for the rest of the block.
  for (position_ = 0; position_ < info.numSamples && player_->isPlaying(); ++position_) player_->advanceSample();
  renderUpTo(info.numSamples);
  block_ = nullptr;
}

void ZrDrumSource::setUsingSampledSound(const juce::File& folder) { loadKit(folder, builtInDrumKit()); }

void ZrDrumSource::setUsingKitDescription(const juce::File& folder) { loadKit(folder, readKitDescription(folder)); }

MidiPattern ZrDrumSource::stopPlay() {
  MidiPattern released;
  player_->setMidiFileObject(released);  // stops first
  return released;
}

void ZrDrumSource::loadKit(const juce::File& folder, const std::vector<DrumKitEntry>& entries) {
  for (const auto& entry : entries)
    if (auto sound = loadDrumSample(folder, entry)) synth_.addSound(sound.release());
}

void ZrDrumSource::queueEvent(const juce::MidiMessage& message) {
  std::puts("processMidi");
  if (block_ != nullptr) midi_.addEvent(message, block_->startSample + position_);
}

void ZrDrumSource::releaseAllNotes() {
  // Inside a block the notes end after the current sample, whose events
  // have been queued already.
  if (block_ != nullptr) renderUpTo(position_ + 1);
  synth_.allNotesOff(0, true);
}

void ZrDrumSource::renderUpTo(int end) {
  if (end > renderedUpTo_)
    synth_.renderNextBlock(*block_->buffer, midi_, block_->startSample + renderedUpTo_, end - renderedUpTo_);
  midi_.clear();
  renderedUpTo_ = end;
}

}  // namespace zr
