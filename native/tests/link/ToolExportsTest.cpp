#include <gtest/gtest.h>

#include <dlfcn.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "TestWavFiles.h"
#include "audio/WavTestFiles.h"
#include "ZrUSBTools.h"
#include "link/CacheFolder.h"
#include "link/WorkFiles.h"

namespace zr {
namespace {

// The library's resampler creation reaches soxr_create below before
// libsoxr's own (this program defines the symbol), so a test can make it
// fail as an allocation failure inside it would.
std::atomic<bool> resamplerRefuses{false};

}  // namespace
}  // namespace zr

extern "C" soxr_t soxr_create(double inputRate, double outputRate, unsigned channels, soxr_error_t* error,
                              const soxr_io_spec_t* io, const soxr_quality_spec_t* quality,
                              const soxr_runtime_spec_t* runtime) {
  if (zr::resamplerRefuses) {
    if (error != nullptr) *error = "refused by the test";
    return nullptr;
  }
  static const auto libsoxr = reinterpret_cast<decltype(&soxr_create)>(::dlsym(RTLD_NEXT, "soxr_create"));
  return libsoxr(inputRate, outputRate, channels, error, io, quality, runtime);
}

namespace zr {
namespace {

class NormalWav : public ::testing::Test {
protected:
  juce::TemporaryFile folderName;
  juce::File folder;

  void SetUp() override {
    folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    // A cache folder of the test's own: nothing left by another run counts.
    ::setenv("XDG_CACHE_HOME", folder.getChildFile("cache").getFullPathName().toRawUTF8(), 1);
  }
  void TearDown() override { folder.deleteRecursively(); }

  juce::File wavFile(const test::WavSpec& layout, const char* name = "input.wav") {
    const juce::File file = folder.getChildFile(name);
    test::writeSineWav(file, layout);
    return file;
  }
};

struct WavCase {
  double rate;
  int channels;
  int bits;
};

class NormalWavFormats : public NormalWav, public ::testing::WithParamInterface<WavCase> {};

TEST_P(NormalWavFormats, GivesMono44100TwentyFourBitOfTheFirstChannelAtTheSameLevel) {
  const WavCase c = GetParam();
  const int samples = static_cast<int>(c.rate / 2);  // half a second
  const juce::File input = wavFile({c.rate, c.channels, c.bits, samples});

  const char* converted = getNormalWav(input.getFullPathName().toRawUTF8());
  ASSERT_NE(converted, nullptr);
  const juce::File output(juce::String::fromUTF8(converted));
  EXPECT_EQ(output, juce::File(getCacheDicPath()).getChildFile(workFileName("Temporary.wav")));

  const auto info = test::readWav(output);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->sampleRate, 44100.0);
  EXPECT_EQ(info->channels, 1);
  EXPECT_EQ(info->bitsPerSample, 24);
  EXPECT_EQ(info->samples, static_cast<juce::int64>(static_cast<float>(samples) * 44100.0f / static_cast<float>(c.rate)));
  EXPECT_NEAR(info->peak, 0.5f, 0.01f);  // the first channel's level, not the second's 0.1
}

INSTANTIATE_TEST_SUITE_P(RatesAndLayouts, NormalWavFormats,
                         ::testing::Values(WavCase{44100, 1, 16}, WavCase{44100, 2, 24}, WavCase{48000, 1, 24},
                                           WavCase{48000, 2, 16}, WavCase{96000, 1, 24}, WavCase{96000, 2, 16}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.rate)) + "Hz" +
                                  std::to_string(info.param.channels) + "ch" + std::to_string(info.param.bits) + "bit";
                         });

TEST_F(NormalWav, StereoAt48kGivesAbout0919TimesTheSamples) {
  const juce::File input = wavFile({48000, 2, 16, 48000});
  const char* converted = getNormalWav(input.getFullPathName().toRawUTF8());
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(test::readWav(juce::File(juce::String::fromUTF8(converted)))->samples, 44100);
}

TEST_F(NormalWav, UnusableInputsGiveNull) {
  const juce::File text = folder.getChildFile("notes.wav");
  ASSERT_TRUE(text.replaceWithText("this is not audio"));
  const juce::File empty = folder.getChildFile("empty.wav");
  ASSERT_TRUE(empty.create().wasOk());
  const juce::File subfolder = folder.getChildFile("folder.wav");
  ASSERT_TRUE(subfolder.createDirectory().wasOk());

  EXPECT_EQ(getNormalWav(nullptr), nullptr);
  EXPECT_EQ(getNormalWav(""), nullptr);
  EXPECT_EQ(getNormalWav(folder.getChildFile("missing.wav").getFullPathName().toRawUTF8()), nullptr);
  EXPECT_EQ(getNormalWav(subfolder.getFullPathName().toRawUTF8()), nullptr);
  EXPECT_EQ(getNormalWav(text.getFullPathName().toRawUTF8()), nullptr);
  EXPECT_EQ(getNormalWav(empty.getFullPathName().toRawUTF8()), nullptr);
}

TEST_F(NormalWav, ReadOnlyInputIsAccepted) {
  // The input is only ever opened for reading. Root may write to any file,
  // so a stray write-open would go unnoticed here under euid 0.
  if (::geteuid() == 0) GTEST_SKIP() << "root may open a read-only file for writing: the check cannot fail as root";
  const juce::File input = wavFile({48000, 1, 16, 4800});
  ASSERT_EQ(::chmod(input.getFullPathName().toRawUTF8(), 0444), 0);
  EXPECT_NE(getNormalWav(input.getFullPathName().toRawUTF8()), nullptr);
}

class HostileWav : public NormalWav, public ::testing::WithParamInterface<test::HostileWav> {};

// Files found by fuzzing the IR import: each hung, aborted the process, read
// out of bounds, took seconds and gigabytes, or imported silence that was
// never there. Each is refused at once, and the previous result is kept.
TEST_P(HostileWav, IsRefusedWithoutHarm) {
  const char* previous = getNormalWav(wavFile({44100, 1, 16, 441}).getFullPathName().toRawUTF8());
  ASSERT_NE(previous, nullptr);
  const juce::File hostile = folder.getChildFile("hostile.wav");
  ASSERT_TRUE(hostile.replaceWithData(GetParam().bytes.data(), GetParam().bytes.size()));
  EXPECT_EQ(getNormalWav(hostile.getFullPathName().toRawUTF8()), nullptr);
  EXPECT_EQ(test::readWav(juce::File(juce::String::fromUTF8(previous)))->samples, 441);
}

INSTANTIATE_TEST_SUITE_P(FoundByFuzzing, HostileWav, ::testing::ValuesIn(test::hostileWavFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// The resampler failing (it allocates, and may run out) must not pass for
// a converted file: silence would be imported into the user's IR slot.
TEST_F(NormalWav, AResamplerFailureGivesNoFileAndKeepsThePreviousOne) {
  const char* previous = getNormalWav(wavFile({44100, 1, 16, 441}).getFullPathName().toRawUTF8());
  ASSERT_NE(previous, nullptr);
  const juce::File input = wavFile({48000, 1, 16, 4800}, "other.wav");
  resamplerRefuses = true;
  const char* converted = getNormalWav(input.getFullPathName().toRawUTF8());
  resamplerRefuses = false;
  EXPECT_EQ(converted, nullptr);
  EXPECT_EQ(test::readWav(juce::File(juce::String::fromUTF8(previous)))->samples, 441);
  EXPECT_NE(getNormalWav(input.getFullPathName().toRawUTF8()), nullptr) << "the same file converts once it works";
}

TEST_F(NormalWav, EachCallReplacesThePreviousFileUnderTheSamePath) {
  const char* first = getNormalWav(wavFile({48000, 1, 16, 48000}, "long.wav").getFullPathName().toRawUTF8());
  const char* second = getNormalWav(wavFile({44100, 1, 16, 441}, "short.wav").getFullPathName().toRawUTF8());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);  // the returned text stays valid and is reused
  EXPECT_EQ(test::readWav(juce::File(juce::String::fromUTF8(second)))->samples, 441);
}

TEST_F(NormalWav, RelativePathsResolveAgainstTheWorkingDirectory) {
  const juce::File input = wavFile({44100, 1, 16, 441});
  const juce::File previous = juce::File::getCurrentWorkingDirectory();
  ASSERT_TRUE(folder.setAsCurrentWorkingDirectory());
  EXPECT_NE(getNormalWav("input.wav"), nullptr);
  previous.setAsCurrentWorkingDirectory();
}

}  // namespace
}  // namespace zr
