#include "audio/drum/DrumKit.h"

#include <algorithm>
#include <limits>

#include "link/ZrFileLog.h"

namespace zr {

namespace {

constexpr double kEnvelopeSeconds = 0.1;  // attack and release; decay 0.1 and sustain 1.0 are JUCE's defaults
constexpr double kMaxSampleSeconds = 999.0;
constexpr int kLowestNote = 0;
constexpr int kHighestNote = 127;
// The sampler reads a few samples past the end and keeps lengths as int.
constexpr juce::int64 kLargestSampleLength = std::numeric_limits<int>::max() - 8;

void logSkipped(const juce::File& folder, const DrumKitEntry& entry, const juce::String& why) {
  ZrFileLog::instance().Log("drum kit: skipped \"" + entry.wavName + "\" (note " + juce::String(entry.note) + ") in " +
                            folder.getFullPathName() + ": " + why);
}

juce::String soundName(const juce::String& fileName) {
  return fileName.endsWithIgnoreCase(".wav") ? fileName.dropLastCharacters(4) : fileName;
}

// What the header says the file holds must be there: a lying header would
// otherwise make the sampler allocate for audio that does not exist.
juce::String whyUnusable(const juce::AudioFormatReader& reader, juce::int64 fileSize) {
  if (reader.sampleRate <= 0 || reader.numChannels == 0 || reader.lengthInSamples <= 0) return "it holds no audio";
  const juce::int64 bytesPerFrame = static_cast<juce::int64>(reader.numChannels) * (reader.bitsPerSample / 8);
  if (bytesPerFrame <= 0 || reader.lengthInSamples > fileSize / bytesPerFrame)
    return "its header claims more samples than the file holds";
  if (reader.lengthInSamples > kLargestSampleLength ||
      kMaxSampleSeconds * reader.sampleRate > static_cast<double>(kLargestSampleLength))
    return "its length or sample rate is out of range";
  return {};
}

}  // namespace

const std::vector<DrumKitEntry>& builtInDrumKit() {
  static const std::vector<DrumKitEntry> kit = {
      {"909 Kick.wav", 35}, {"Kick.wav", 36},      {"Rim.wav", 37},        {"909 Snare.wav", 38}, {"Clap.wav", 39},
      {"Snare.wav", 40},    {"HH Closed.wav", 42}, {"909 HH Open.wav", 44}, {"HH Open.wav", 46},   {"Ride.wav", 51},
      {"Tambourine.wav", 54}, {"Cowbell.wav", 56}, {"Cabasa.wav", 69},
  };
  return kit;
}

std::vector<DrumKitEntry> parseKitDescription(const juce::String& jsonText) {
  std::vector<DrumKitEntry> entries;
  juce::var root;
  if (juce::JSON::parse(jsonText, root).failed()) return entries;
  const juce::var wavs = root.getProperty("wavs", {});
  if (!wavs.isArray()) return entries;
  for (const auto& item : *wavs.getArray()) {
    const juce::var name = item.getProperty("wavName", {});
    const juce::var note = item.getProperty("note", {});
    if (!name.isString() || !(note.isInt() || note.isInt64())) continue;
    // Out-of-range notes stay out of range, so that loading names them in the log.
    const auto value = std::clamp<juce::int64>(static_cast<juce::int64>(note), std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max());
    entries.push_back({name.toString(), static_cast<int>(value)});
  }
  return entries;
}

bool isPlainFileName(const juce::String& name) {
  return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf("/\\:");
}

std::unique_ptr<juce::InputStream> createAssetInputStream(const juce::File& folder, const juce::String& fileName) {
  const juce::File file = folder.getChildFile(fileName);
  if (!file.existsAsFile()) return nullptr;
  auto stream = std::make_unique<juce::FileInputStream>(file);
  if (!stream->openedOk()) return nullptr;
  return stream;
}

std::unique_ptr<juce::SamplerSound> loadDrumSample(const juce::File& folder, const DrumKitEntry& entry) {
  if (!isPlainFileName(entry.wavName)) {
    logSkipped(folder, entry, "not a plain file name");
    return nullptr;
  }
  if (entry.note < kLowestNote || entry.note > kHighestNote) {
    logSkipped(folder, entry, "the note is outside 0..127");
    return nullptr;
  }
  auto stream = createAssetInputStream(folder, entry.wavName);
  if (stream == nullptr) {
    logSkipped(folder, entry, "it cannot be opened");
    return nullptr;
  }
  const juce::int64 fileSize = stream->getTotalLength();
  juce::WavAudioFormat wav;
  const std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
  if (reader == nullptr) {
    logSkipped(folder, entry, "it is not a WAV file");
    return nullptr;
  }
  if (const juce::String why = whyUnusable(*reader, fileSize); why.isNotEmpty()) {
    logSkipped(folder, entry, why);
    return nullptr;
  }
  juce::BigInteger notes;
  notes.setBit(entry.note);
  return std::make_unique<juce::SamplerSound>(soundName(entry.wavName), *reader, notes, entry.note, kEnvelopeSeconds,
                                              kEnvelopeSeconds, kMaxSampleSeconds);
}

}  // namespace zr
