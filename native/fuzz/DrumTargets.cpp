// Entry points of the drum player's files from the user: a kit folder's
// "sounds.json", a kit sample read and played as the player plays it, and a
// pattern file run through the pattern clock (everything but opening the
// files).

#include <string_view>

#include "audio/drum/DrumKit.h"
#include "audio/drum/DrumPatternFile.h"
#include "audio/drum/DrumSynthesiser.h"
#include "audio/drum/JuceMidiFilePlayer.h"
#include "fuzz/FuzzInput.h"

namespace zr::fuzz {

namespace {

constexpr int kNote = 36;
constexpr int kBlock = 256;
// Ticks a pattern is run for; one whose last event comes earlier must have
// ended by then.
constexpr std::int64_t kPatternTicks = 20000;
constexpr std::string_view kShortestEntry = R"({"note":0,"wavName":""})";

}  // namespace

void kitDescriptions(Input bytes) {
  // As the kit reads the file: its bytes as text, a byte order mark honoured.
  const auto text = juce::String::createStringFromData(bytes.data(), static_cast<int>(bytes.size()));
  const std::size_t entries = parseKitDescription(text).size();
  require(entries * kShortestEntry.size() <= bytes.size(), "every entry is written out in the text");
}

void kitSamples(Input bytes) {
  juce::MemoryInputStream wav(bytes.data(), bytes.size(), false);
  DrumSampleRead read = readDrumSample(wav, {"fuzz.wav", kNote});
  if (read.sound == nullptr) {
    require(read.error.isNotEmpty(), "a refusal says why");
    return;
  }
  const juce::AudioBuffer<float>* data = read.sound->getAudioData();
  require(data != nullptr && data->getNumChannels() >= 1 && data->getNumChannels() <= 2, "channels kept");
  require(static_cast<std::uint64_t>(data->getNumSamples()) <= bytes.size() + 4, "no sample that is not in the file");

  DrumSynthesiser synth;
  synth.addVoice(new juce::SamplerVoice());
  synth.addSound(read.sound.release());
  synth.setCurrentPlaybackSampleRate(44100.0);
  juce::MidiBuffer notes;
  notes.addEvent(juce::MidiMessage::noteOn(10, kNote, static_cast<juce::uint8>(100)), 0);
  notes.addEvent(juce::MidiMessage::noteOff(10, kNote), kBlock / 2);
  juce::AudioBuffer<float> out(2, kBlock);
  out.clear();
  synth.renderNextBlock(out, notes, 0, kBlock);
}

void drumPatterns(Input bytes) {
  DrumPatternRead read = parseDrumPattern(bytes.data(), bytes.size());
  if (!read.midi) {
    require(read.error.isNotEmpty(), "a refusal says why");
    return;
  }
  MidiPattern pattern = MidiPattern::copyOf(*read.midi);
  JuceMidiFilePlayer player;
  player.setMidiFileObject(pattern);
  player.setVelocity(50);
  player.prepare(1.0);  // slower than a tick per sample: every sample is a tick
  const std::int64_t end = player.endTick();
  for (std::int64_t tick = 0; tick < kPatternTicks && player.isPlaying(); ++tick) player.advanceSample();
  if (end < kPatternTicks) require(!player.isPlaying(), "a pattern ends once the tick of its last event has passed");
}

}  // namespace zr::fuzz
