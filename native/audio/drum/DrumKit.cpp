/*
 * Turns a kit folder into sampler sounds. Entries come from the built-in table or from a bounded,
 * depth-limited parse of its "sounds.json". Each entry must have a plain file name and a note in
 * 0..127 before its file is opened. Its audio then goes through the checked WAV reader, and
 * CheckedSampleReader hands those samples to juce::SamplerSound, which copies them while both are
 * still alive in readDrumSample. Every refusal on the loading path logs the file name, note and
 * folder, and returns null so the caller can go on with the other entries.
 */
#include "audio/drum/DrumKit.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "link/Utf8Text.h"
#include "audio/CheckedWavReader.h"
#include "link/ZrFileLog.h"

namespace zr {

namespace {

using Json = nlohmann::json;

constexpr double kEnvelopeSeconds = 0.1;  // attack and release; decay 0.1 and sustain 1.0 are JUCE's defaults
// Longest sample the sampler sound keeps, in seconds; at 44100 Hz this is about 44 million frames,
// more than kMaxDrumSampleFrames lets through anyway.
constexpr double kMaxSampleSeconds = 999.0;
constexpr int kLowestNote = 0;
constexpr int kHighestNote = 127;
constexpr int kSampleChannels = 2;  // the sampler keeps at most two

// One log line per refused entry, e.g. drum kit: skipped "Kick.wav" (note 36) in the folder's full
// path, then the reason.
void logSkipped(const juce::File& folder, const DrumKitEntry& entry, const juce::String& why) {
  ZrFileLog::instance().Log("drum kit: skipped \"" + entry.wavName + "\" (note " + juce::String(entry.note) + ") in " +
                            folder.getFullPathName() + ": " + why);
}

// The extension is matched in any case: "Kick.wav" and "Kick.WAV" give "Kick", while "Kick.aif"
// stays whole.
juce::String soundName(const juce::String& fileName) {
  return fileName.endsWithIgnoreCase(".wav") ? fileName.dropLastCharacters(4) : fileName;
}

// The checked samples as the reader the sampler sound copies its data from:
// JUCE's own WAV reader never sees the file. Frames outside the buffer
// (the sampler reads a few past the end) are silence.
class CheckedSampleReader final : public juce::AudioFormatReader {
public:
  // samples_ refers to the caller's buffer, so the reader must not outlive `audio`. The format
  // fields describe 32-bit float data, so its users take the int buffers as floats.
  explicit CheckedSampleReader(const WavAudio& audio)
      : juce::AudioFormatReader(nullptr, "checked WAV"), samples_(audio.samples) {
    sampleRate = audio.sampleRate;
    bitsPerSample = 32;
    lengthInSamples = samples_.getNumSamples();
    numChannels = static_cast<unsigned int>(samples_.getNumChannels());
    usesFloatingPointData = true;
  }

  bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                   juce::int64 startSampleInFile, int numSamples) override {
    for (int channel = 0; channel < numDestChannels; ++channel) {
      if (destChannels[channel] == nullptr) continue;
      // Floating-point readers hand their samples over in the int buffers.
      float* out = reinterpret_cast<float*>(destChannels[channel]) + startOffsetInDestBuffer;
      for (int i = 0; i < numSamples; ++i) {
        const juce::int64 frame = startSampleInFile + i;
        // A frame before 0, past the last one, or on a channel the buffer lacks reads as 0; e.g. a
        // 1000-frame buffer asked for frames 998..1001 gives two samples and then two zeros.
        const bool inside = channel < samples_.getNumChannels() && frame >= 0 && frame < lengthInSamples;
        out[i] = inside ? samples_.getSample(channel, static_cast<int>(frame)) : 0.0f;
      }
    }
    // Always succeeds: a read past the buffer is silence, not a failure.
    return true;
  }

private:
  const juce::AudioBuffer<float>& samples_;
};

// A whole number the note can be: any JSON integer of at most 64 bits.
std::optional<int> noteOf(const Json& note) {
  // nlohmann stores integers parsed without a minus sign as unsigned, so from parsed text this
  // branch takes only negative values, clamped to the int range: -5 stays -5, and -2^40 becomes
  // INT_MIN.
  if (note.is_number_integer() && !note.is_number_unsigned()) {
    const auto value = note.get<std::int64_t>();
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
  }
  // 300 stays 300 for loadDrumSample to refuse and log; 2^63 becomes INT_MAX.
  if (note.is_number_unsigned()) {
    const auto value = note.get<std::uint64_t>();
    return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
  }
  // Floats such as 36.0, strings, booleans and null give no note, and their item is skipped.
  return std::nullopt;
}

}  // namespace

const std::vector<DrumKitEntry>& builtInDrumKit() {
  // Built once, on the first call. The notes run from 35 to 69, each listed once.
  static const std::vector<DrumKitEntry> kit = {
      {"909 Kick.wav", 35}, {"Kick.wav", 36},      {"Rim.wav", 37},        {"909 Snare.wav", 38}, {"Clap.wav", 39},
      {"Snare.wav", 40},    {"HH Closed.wav", 42}, {"909 HH Open.wav", 44}, {"HH Open.wav", 46},   {"Ride.wav", 51},
      {"Tambourine.wav", 54}, {"Cowbell.wav", 56}, {"Cabasa.wav", 69},
  };
  return kit;
}

std::vector<DrumKitEntry> parseKitDescription(const juce::String& jsonText) {
  std::vector<DrumKitEntry> entries;
  const std::string text = jsonText.toStdString();
  // The parser keeps its own stack, but a document nested without end is
  // refused early rather than built whole.
  struct TooDeep {};
  // Called for every parse event with its nesting depth. Returning true keeps each value, so only
  // the depth check changes the result. Its exception leaves Json::parse and is caught below.
  const Json::parser_callback_t bounded = [](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxKitDescriptionDepth) throw TooDeep{};
    return true;
  };
  Json root;
  try {
    root = Json::parse(text, bounded);
  } catch (const Json::exception&) {
    return entries;
  } catch (const TooDeep&) {
    return entries;
  }
  // A top-level array or scalar is not a kit description.
  if (!root.is_object()) return entries;
  const auto wavs = root.find("wavs");
  if (wavs == root.end() || !wavs->is_array()) return entries;
  for (const Json& item : *wavs) {
    if (!item.is_object()) continue;
    const auto name = item.find("wavName");
    const auto note = item.find("note");
    // Items without both keys, or with a non-text name, are skipped silently. Duplicate names or
    // notes are all kept, in array order.
    if (name == item.end() || note == item.end() || !name->is_string()) continue;
    // Out-of-range notes stay out of range, so that loading names them in the log.
    const std::optional<int> value = noteOf(*note);
    if (!value) continue;
    const auto& utf8 = name->get_ref<const std::string&>();
    entries.push_back({textFromOutside(utf8), *value});
  }
  return entries;
}

std::vector<DrumKitEntry> readKitDescription(const juce::File& folder) {
  const juce::File file = folder.getChildFile("sounds.json");
  const auto refuse = [&](const juce::String& why) {
    ZrFileLog::instance().Log("drum kit: " + file.getFullPathName() + " not read: " + why);
    return std::vector<DrumKitEntry>{};
  };
  // Each refusal logs the file's path and the reason, and returns an empty list.
  if (!file.existsAsFile()) return refuse("no such file");
  juce::FileInputStream stream(file);
  if (!stream.openedOk()) return refuse("cannot be opened");
  // Read with the bound itself, not the size asked beforehand: the file may
  // grow in between.
  juce::MemoryBlock bytes;
  // Reads at most one byte past the bound: a file of exactly kMaxKitDescriptionBytes passes, and
  // one byte more is refused without reading the rest.
  stream.readIntoMemoryBlock(bytes, kMaxKitDescriptionBytes + 1);
  if (static_cast<juce::int64>(bytes.getSize()) > kMaxKitDescriptionBytes)
    return refuse("larger than " + juce::String(kMaxKitDescriptionBytes) + " bytes");
  // Bytes that do not parse give an empty list here, with no log line of their own.
  return parseKitDescription(juce::String::createStringFromData(bytes.getData(), static_cast<int>(bytes.getSize())));
}

bool isPlainFileName(const juce::String& name) {
  // e.g. "Kick.wav" passes, while "../Kick.wav", "sub\\Kick.wav" and "C:Kick.wav" fail on their
  // separator or colon.
  return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf("/\\:");
}

std::unique_ptr<juce::InputStream> createAssetInputStream(const juce::File& folder, const juce::String& fileName) {
  // loadDrumSample passes only names that isPlainFileName accepted, so from there the child stays
  // inside `folder`.
  const juce::File file = folder.getChildFile(fileName);
  if (!file.existsAsFile()) return nullptr;
  auto stream = std::make_unique<juce::FileInputStream>(file);
  // A file that exists but cannot be opened also gives null.
  if (!stream->openedOk()) return nullptr;
  return stream;
}

DrumSampleRead readDrumSample(juce::InputStream& wav, const DrumKitEntry& entry) {
  WavLimits limits;
  limits.maxFrames = kMaxDrumSampleFrames;
  const WavReadResult read = readCheckedWav(wav, kSampleChannels, limits, kMaxDrumSampleFrames);
  // The reader's error is kept in the result for loadDrumSample to log.
  if (!read) return {nullptr, "not a WAV file it can use: " + juce::String(read.error)};
  if (read.audio->samples.getNumSamples() == 0) return {nullptr, "it holds no audio"};
  // The reader borrows the samples held by `read`, which lives until this function returns, after
  // the sound's constructor has copied them.
  CheckedSampleReader reader(*read.audio);
  juce::BigInteger notes;
  // One bit: the sound answers only entry.note, which must already be in 0..127, and plays at its
  // own pitch there.
  notes.setBit(entry.note);
  return {std::make_unique<juce::SamplerSound>(soundName(entry.wavName), reader, notes, entry.note, kEnvelopeSeconds,
                                               kEnvelopeSeconds, kMaxSampleSeconds),
          {}};
}

std::unique_ptr<juce::SamplerSound> loadDrumSample(const juce::File& folder, const DrumKitEntry& entry) {
  // The name is checked before any file is touched, so a path outside the kit folder is never
  // opened.
  if (!isPlainFileName(entry.wavName)) {
    logSkipped(folder, entry, "not a plain file name");
    return nullptr;
  }
  // Checked before readDrumSample, which relies on it for the note bit. parseKitDescription keeps
  // out-of-range notes so that this line names them.
  if (entry.note < kLowestNote || entry.note > kHighestNote) {
    logSkipped(folder, entry, "the note is outside 0..127");
    return nullptr;
  }
  auto stream = createAssetInputStream(folder, entry.wavName);
  if (stream == nullptr) {
    logSkipped(folder, entry, "it cannot be opened");
    return nullptr;
  }
  DrumSampleRead read = readDrumSample(*stream, entry);
  if (read.sound == nullptr) logSkipped(folder, entry, read.error);
  return std::move(read.sound);
}

}  // namespace zr
