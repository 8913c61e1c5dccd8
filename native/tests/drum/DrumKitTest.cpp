// The kit: "sounds.json" entries and the rules that skip a sample.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/WavTestFiles.h"
#include "audio/drum/DrumKit.h"
#include "drum/DrumTestFiles.h"

namespace zr {
namespace {

// Tests the drum kit code layer by layer. parseKitDescription turns "sounds.json" text into
// ordered (wavName, note) entries, and isPlainFileName keeps names inside the kit folder.
// loadDrumSample and readDrumSample turn one entry into a sound, readKitDescription enforces its
// size bound, and the built-in kit table is checked last. Parameterised cases pair each input with
// its expected result. The sample cases share files written into a fresh temporary folder before
// each test, including a WAV whose data chunk claims more than the file holds.
struct DescriptionCase {
  const char* name;
  std::string json;
  std::vector<std::pair<const char*, int>> entries;
  friend void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }
};

// One kit entry inside `depth` levels of arrays under another key.
std::string nestedBesideAnEntry(int depth) {
  // For depth 2 this gives {"extra": [[]], "wavs": [...]}; depth 60 is expected to parse and depth
  // 70 not, so the nesting bound lies between them.
  return R"({"extra": )" + std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']') + R"(, "wavs": [{"wavName": "a.wav", "note": 36}]})";
}

class KitDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(KitDescription, ListsTheUsableEntriesInArrayOrder) {
  const auto entries = parseKitDescription(GetParam().json);
  // Comparing sizes first means a dropped or extra entry fails before the loop indexes either
  // vector.
  ASSERT_EQ(entries.size(), GetParam().entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].wavName, juce::String(GetParam().entries[i].first));
    EXPECT_EQ(entries[i].note, GetParam().entries[i].second);
  }
}

// Left out are a numeric name, a string note, a fractional note, a missing name and a bare string;
// 2^63 − 1 and 2^64 − 1 clamp to 2147483647 and −2^63 clamps to −2147483648; notes beyond 64 bits
// are dropped while their neighbours stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, KitDescription,
    ::testing::Values(
        DescriptionCase{"InOrder",
                        R"({"wavs": [{"wavName": "b.wav", "note": 40}, {"wavName": "a.wav", "note": 36}]})",
                        {{"b.wav", 40}, {"a.wav", 36}}},
        DescriptionCase{"OutOfRangeNotesAreKeptForTheLoaderToName",
                        R"({"wavs": [{"wavName": "a.wav", "note": 300}, {"wavName": "b.wav", "note": -1}]})",
                        {{"a.wav", 300}, {"b.wav", -1}}},
        DescriptionCase{"EntriesOfTheWrongKindAreLeftOut",
                        R"({"wavs": [{"wavName": 5, "note": 36}, {"wavName": "a.wav", "note": "36"},
                                     {"wavName": "b.wav", "note": 36.5}, {"note": 36}, "c.wav",
                                     {"wavName": "d.wav", "note": 42}]})",
                        {{"d.wav", 42}}},
        DescriptionCase{"NotJson", "wavs: a.wav", {}}, DescriptionCase{"NoWavsArray", R"({"wavs": {}})", {}},
        DescriptionCase{"NotAnObject", R"([{"wavName": "a.wav", "note": 36}])", {}},
        // Found by fuzzing: a hundred thousand nested arrays overflowed the
        // stack, and a note too long for 64 bits overflowed inside the parser.
        DescriptionCase{"AHundredThousandNestedArrays", std::string(100000, '['), {}},
        DescriptionCase{"NestingBelowTheBoundIsRead", nestedBesideAnEntry(60), {{"a.wav", 36}}},
        DescriptionCase{"NestingBeyondTheBoundIsNot", nestedBesideAnEntry(70), {}},
        DescriptionCase{"NotesOfSixtyFourBitsAreKeptAtTheirLimit",
                        R"({"wavs": [{"wavName": "a.wav", "note": 9223372036854775807},
                                     {"wavName": "b.wav", "note": 18446744073709551615},
                                     {"wavName": "c.wav", "note": -9223372036854775808}]})",
                        {{"a.wav", 2147483647}, {"b.wav", 2147483647}, {"c.wav", -2147483648}}},
        DescriptionCase{"NotesLongerThanSixtyFourBitsAreLeftOut",
                        R"({"wavs": [{"wavName": "a.wav", "note": 123456789012345678901234567890},
                                     {"wavName": "b.wav", "note": -99999999999999999999},
                                     {"wavName": "c.wav", "note": 40}]})",
                        {{"c.wav", 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KitFileName, OnlyPlainNamesStayInTheFolder) {
  // Spaces, a leading dot and ".." inside a name are allowed.
  for (const char* name : {"Kick.wav", "909 HH Open.wav", ".hidden.wav", "a..b.wav"})
    EXPECT_TRUE(isPlainFileName(name)) << name;
  // Rejected: empty, "." and "..", any forward or back slash, an absolute path and a drive prefix.
  for (const char* name : {"", ".", "..", "../Kick.wav", "sub/Kick.wav", "/tmp/Kick.wav", "..\\Kick.wav", "C:Kick.wav"})
    EXPECT_FALSE(isPlainFileName(name)) << name;
}

struct SampleCase {
  const char* name;
  const char* wavName;
  int note;
  bool loads;
  friend void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }
};

// Writes the files the cases name into `folder`.
void writeSampleFiles(const test::TestFolder& folder) {
  // good.wav lasts 0.1 s, while empty.wav has zero length and so no audio frames.
  folder.addConstantWav("good.wav", 0.5f, 44100.0, 0.1);
  folder.addText("text.wav", "RIFF but not audio");
  folder.file("folder.wav").createDirectory();
  folder.addConstantWav("empty.wav", 0.5f, 44100.0, 0.0);
  // A header that claims a hundred times the data that follows it.
  const juce::File liar = folder.addConstantWav("liar.wav", 0.5f, 44100.0, 0.01);
  juce::MemoryBlock bytes;
  liar.loadFileAsData(bytes);
  auto* data = static_cast<char*>(bytes.getData());
  // The search starts at byte 12, past the "RIFF", size and "WAVE" header, for the "data" chunk
  // id, whose size field follows the four id bytes.
  for (std::size_t i = 12; i + 8 <= bytes.getSize(); ++i) {
    if (std::memcmp(data + i, "data", 4) != 0) continue;
    // littleEndianInt reads the stored size, and swapIfBigEndian makes the product little-endian
    // again before it is copied back, on any host.
    const juce::uint32 claimed = juce::ByteOrder::swapIfBigEndian(juce::ByteOrder::littleEndianInt(data + i + 4) * 100);
    std::memcpy(data + i + 4, &claimed, sizeof claimed);
    break;
  }
  liar.replaceWithData(bytes.getData(), bytes.getSize());
}

class KitSample : public ::testing::TestWithParam<SampleCase> {
protected:
  test::TestFolder folder;
  void SetUp() override { writeSampleFiles(folder); }
};

TEST_P(KitSample, LoadsOnlyAUsableFileOnAValidNote) {
  const SampleCase c = GetParam();
  const auto sound = loadDrumSample(folder.path(), {c.wavName, c.note});
  // A rejected entry yields a null sound rather than an error.
  EXPECT_EQ(sound != nullptr, c.loads);
  if (sound == nullptr) return;
  EXPECT_TRUE(sound->appliesToNote(c.note));
  // A sound answers only to its own note, so note 37 does not trigger a sound on 36.
  EXPECT_FALSE(sound->appliesToNote(c.note + 1));
  // The sound takes the file's name without its extension.
  EXPECT_EQ(sound->getName(), "good");
}

// Notes 0 and 127 load while 128 and −1 do not, so the valid range is 0 to 127 inclusive.
INSTANTIATE_TEST_SUITE_P(
    Files, KitSample,
    ::testing::Values(SampleCase{"Good", "good.wav", 36, true}, SampleCase{"LowestNote", "good.wav", 0, true},
                      SampleCase{"HighestNote", "good.wav", 127, true},
                      SampleCase{"NoteAbove127", "good.wav", 128, false},
                      SampleCase{"NegativeNote", "good.wav", -1, false},
                      SampleCase{"PathOutOfTheFolder", "../good.wav", 36, false},
                      SampleCase{"Missing", "missing.wav", 36, false}, SampleCase{"AFolder", "folder.wav", 36, false},
                      SampleCase{"NotWav", "text.wav", 36, false}, SampleCase{"NoAudio", "empty.wav", 36, false},
                      SampleCase{"HeaderClaimsMoreThanTheFileHolds", "liar.wav", 36, false}),
    [](const auto& info) { return std::string(info.param.name); });

class HostileKitSample : public ::testing::TestWithParam<test::HostileWav> {
protected:
  test::TestFolder folder;
};

// The WAV files that broke the IR import break a kit the same way unless
// they go through the same checked reader: each is skipped, and a sound
// from the same folder still loads.
TEST_P(HostileKitSample, IsSkippedWithoutHarm) {
  const juce::File file = folder.file("hostile.wav");
  ASSERT_TRUE(file.replaceWithData(GetParam().bytes.data(), GetParam().bytes.size()));
  EXPECT_EQ(loadDrumSample(folder.path(), {"hostile.wav", 36}), nullptr);
  // The good file is written after the hostile one was rejected, so the second load shows the
  // rejection did not spoil later loads from the folder.
  folder.addConstantWav("good.wav", 0.5f, 44100.0, 0.1);
  EXPECT_NE(loadDrumSample(folder.path(), {"good.wav", 36}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FoundByFuzzing, HostileKitSample, ::testing::ValuesIn(test::hostileWavFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KitSampleData, TheSoundPlaysTheFilesSamples) {
  test::TestFolder folder;
  folder.addConstantWav("quarter.wav", 0.25f, 48000.0, 0.01);
  juce::FileInputStream in(folder.file("quarter.wav"));
  const DrumSampleRead read = readDrumSample(in, {"quarter.wav", 40});
  ASSERT_NE(read.sound, nullptr) << read.error;
  const juce::AudioBuffer<float>* data = read.sound->getAudioData();
  ASSERT_NE(data, nullptr);
  // 0.01 s at 48000 Hz is 480 samples.
  ASSERT_EQ(data->getNumSamples(), 480 + 4);  // and the few the sampler reads past the end
  EXPECT_EQ(data->getSample(0, 0), 0.25f);
  EXPECT_EQ(data->getSample(0, 479), 0.25f);
  // The extra samples past the file's own data are zeros.
  EXPECT_EQ(data->getSample(0, 480), 0.0f);
}

TEST(KitDescriptionFile, OnlyAFileWithinTheBoundIsRead) {
  test::TestFolder folder;
  const std::string entry = R"({"wavs": [{"wavName": "a.wav", "note": 36}]})";
  const auto padded = [&](juce::int64 size) {
    // Padding with spaces keeps the JSON valid, so only the byte count differs between the two
    // files.
    return juce::String(entry + std::string(static_cast<std::size_t>(size) - entry.size(), ' '));
  };
  folder.addText("sounds.json", padded(kMaxKitDescriptionBytes));
  // A file of exactly kMaxKitDescriptionBytes is read, and one byte more is rejected as a whole.
  EXPECT_EQ(readKitDescription(folder.path()).size(), 1u);
  folder.addText("sounds.json", padded(kMaxKitDescriptionBytes + 1));
  EXPECT_TRUE(readKitDescription(folder.path()).empty());
}

TEST(KitTable, BuiltInKitHasItsThirteenFilesInOrder) {
  // The expected notes of the built-in kit, in table order.
  const std::vector<int> notes = {35, 36, 37, 38, 39, 40, 42, 44, 46, 51, 54, 56, 69};
  const auto& kit = builtInDrumKit();
  ASSERT_EQ(kit.size(), notes.size());
  for (std::size_t i = 0; i < kit.size(); ++i) EXPECT_EQ(kit[i].note, notes[i]) << kit[i].wavName;
  // Entry 1, on note 36, is the kick that the drum player tests rely on.
  EXPECT_EQ(kit[1].wavName, "Kick.wav");
  EXPECT_EQ(kit[12].wavName, "Cabasa.wav");
}

}  // namespace
}  // namespace zr
