// The checked WAV reader: what it refuses (with the reason), and what it
// still reads, metadata and all, without handing the metadata to JUCE.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <string>

#include "WavTestFiles.h"
#include "audio/CheckedWavReader.h"
#include "common/ByteOrder.h"

namespace zr {
namespace {

using test::WavBytes;

// The stream refers to the vector without copying it, so the bytes must outlive it. Here they do,
// since the read finishes inside this call.
WavReadResult readBytes(const WavBytes& bytes, int channels = 1, const WavLimits& limits = {}) {
  juce::MemoryInputStream in(bytes.data(), bytes.size(), false);
  return readCheckedWav(in, channels, limits);
}

// Chunks passed in `before` come ahead of the fmt and data chunks, so tests can place metadata
// before the audio.
WavBytes monoPcm16(std::uint32_t rate, int frames, std::vector<WavBytes> before = {}) {
  before.push_back(test::wavChunk("fmt ", test::plainFormat(1, 1, rate, 16)));
  before.push_back(test::wavChunk("data", test::pcm16Frames(1, frames)));
  return test::riffWave(before);
}

struct RefusedCase {
  const char* name;
  WavBytes bytes;
  // Only a substring of the error text is matched, so the messages can grow without breaking the
  // cases.
  const char* reason;  // part of the error text
};

class RefusedWav : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWav, GivesNoAudioAndSaysWhy) {
  const auto result = readBytes(GetParam().bytes);
  EXPECT_FALSE(result.audio.has_value());
  EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
}

std::vector<RefusedCase> refusedCases() {
  using namespace test;
  // 1100 empty chunks go past the reader's 1024-chunk limit.
  std::vector<WavBytes> manyChunks;
  for (int i = 0; i < 1100; ++i) manyChunks.push_back(wavChunk("junk", {}));
  // Cases taken from this list are picked by index, and the reason expected for each one
  // identifies the file.
  const auto hostile = hostileWavFiles();
  return {
      {"TooShort", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "too short"},
      {"NotAWaveFile", fromHex("52 49 46 46 04 00 00 00 41 56 49 20"), "not a RIFF WAVE"},
      {"ChunkRunningPastTheEnd", hostile[3].bytes, "claims 6291456 bytes"},
      {"DataLongerThanTheFile", hostile[4].bytes, "\"data\" at offset 36 claims 33554432 bytes"},
      {"NoFormatChunk", hostile[2].bytes, "no \"fmt \" chunk"},
      {"NoDataChunk", riffWave({wavChunk("fmt ", plainFormat(1, 1, 44100, 16))}), "no \"data\" chunk"},
      {"TooManyChannels",
       riffWave({wavChunk("fmt ", plainFormat(1, 2881, 44100, 16)), wavChunk("data", pcm16Frames(2881, 1))}),
       "2881 channels"},
      {"ExtensibleWithTooManyChannels", hostile[5].bytes, "300 channels"},
      {"OneHertz", monoPcm16(1, 100), "sample rate 1 Hz"},
      {"RateBelowTheLowest", monoPcm16(7999, 100), "sample rate 7999 Hz"},
      {"RateAboveTheHighest", monoPcm16(768001, 100), "sample rate 768001 Hz"},
      {"CompressedFormat",
       riffWave({wavChunk("fmt ", plainFormat(2, 1, 44100, 4)), wavChunk("data", WavBytes(64))}),
       "neither PCM nor float"},
      {"DoubleFloats", riffWave({wavChunk("fmt ", plainFormat(3, 1, 44100, 64)), wavChunk("data", WavBytes(64))}),
       "neither PCM nor float"},
      {"OddSampleWidth", riffWave({wavChunk("fmt ", plainFormat(1, 1, 44100, 12)), wavChunk("data", WavBytes(64))}),
       "neither PCM nor float"},
      {"ShortFormatChunk", riffWave({wavChunk("fmt ", WavBytes(14)), wavChunk("data", WavBytes(64))}),
       "\"fmt \" chunk of 14 bytes"},
      {"ExtensibleOfAnUnknownSubFormat",
       [] {
         // A well-formed 16-bit extensible mono format, made invalid only by the flip on the next
         // line.
         WavBytes format = extensibleFormat(1, 1, 44100, 16, 4);
         // In an extensible fmt chunk the sub-format GUID starts at byte 24, so byte 30 lies
         // inside it.
         format[30] ^= 0xFF;
         return riffWave({wavChunk("fmt ", format), wavChunk("data", pcm16Frames(1, 4))});
       }(),
       "unknown sub-format"},
      {"EndlessChunkList", riffWave(manyChunks), "more than 1024 chunks"},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWav, ::testing::ValuesIn(refusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckedWavReader, RefusesMoreFramesThanTheLimit) {
  WavLimits limits;
  limits.maxFrames = 63;
  // The limit is inclusive: with maxFrames 63, a file of 64 frames is refused and a file of 63 is
  // read.
  const auto result = readBytes(monoPcm16(44100, 64), 1, limits);
  EXPECT_FALSE(result.audio.has_value());
  EXPECT_NE(result.error.find("64 frames"), std::string::npos) << result.error;
  EXPECT_TRUE(readBytes(monoPcm16(44100, 63), 1, limits));
}

TEST(CheckedWavReader, ReadsOnlyTheFirstFramesAskedForAndBoundsThemByTheLimit) {
  WavLimits limits;
  limits.maxFrames = 3;
  const WavBytes bytes = monoPcm16(44100, 64);
  juce::MemoryInputStream in(bytes.data(), bytes.size(), false);
  // The last argument is the number of frames to read. framesInFile still reports all 64 while
  // only 3 are decoded.
  const auto result = readCheckedWav(in, 1, limits, 3);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.audio->framesInFile, 64);
  ASSERT_EQ(result.audio->samples.getNumSamples(), 3);
  // Frame i holds i*100, so it reads back as i*100/32768 on the 16-bit scale.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(result.audio->samples.getSample(0, i), static_cast<float>(i * 100) / 32768.0f);

  juce::MemoryInputStream again(bytes.data(), bytes.size(), false);
  // Asking for more frames than the limit fails even though the file holds 64.
  EXPECT_FALSE(readCheckedWav(again, 1, limits, 4));  // four frames asked for, three allowed
  const WavBytes shorter = monoPcm16(44100, 2);
  juce::MemoryInputStream shortIn(shorter.data(), shorter.size(), false);
  // Asking for 3 frames of a 2-frame file returns the 2 it has instead of failing.
  const auto whole = readCheckedWav(shortIn, 1, limits, 3);
  ASSERT_TRUE(whole) << whole.error;
  EXPECT_EQ(whole.audio->samples.getNumSamples(), 2);
}

TEST(CheckedWavReader, ReadsPastMetadataChunksThatNeverReachTheDecoder) {
  using namespace test;
  // Chunks the decoder used to parse and choke on, before and after the audio.
  const WavBytes bytes = monoPcm16(
      48000, 5,
      {wavChunk("axml", fromHex("3c 61 3e ff")), wavChunk("smpl", WavBytes(60, 0xFF)),
       wavChunk("LIST", fromHex("49 4e 46 4f 49 4e 41 4d 03 00 00 00 61 62 63"))});
  // The reader must skip all three metadata chunks that come before fmt and still decode the audio
  // correctly.
  const auto result = readBytes(bytes);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.audio->sampleRate, 48000.0);
  EXPECT_EQ(result.audio->channelsInFile, 1);
  EXPECT_EQ(result.audio->bitsPerSample, 16);
  ASSERT_EQ(result.audio->samples.getNumSamples(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(result.audio->samples.getSample(0, i), static_cast<float>(i * 100) / 32768.0f);
}

TEST(CheckedWavReader, ReadsTheChannelsAskedForOfAnExtensibleFloatFile) {
  using namespace test;
  WavBytes data;
  // Builds 4 interleaved stereo float frames, with 0.25 on the left and -0.5 on the right.
  for (int i = 0; i < 4; ++i)
    for (const float v : {0.25f, -0.5f}) {
      std::uint8_t raw[4];
      std::memcpy(raw, &v, 4);
      data.insert(data.end(), raw, raw + 4);
    }
  const WavBytes bytes = riffWave({wavChunk("fmt ", extensibleFormat(3, 2, 96000, 32, 3)), wavChunk("data", data)});
  const auto both = readBytes(bytes, 2);
  ASSERT_TRUE(both) << both.error;
  EXPECT_TRUE(both.audio->floatingPoint);
  ASSERT_EQ(both.audio->samples.getNumChannels(), 2);
  EXPECT_EQ(both.audio->samples.getSample(0, 3), 0.25f);
  EXPECT_EQ(both.audio->samples.getSample(1, 3), -0.5f);
  const auto first = readBytes(bytes, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.audio->samples.getNumChannels(), 1);
  // Asking for more channels than the file holds returns only the file's 2.
  EXPECT_EQ(readBytes(bytes, 8).audio->samples.getNumChannels(), 2);
}

TEST(CheckedWavReader, ReadsAnRf64FileWhoseDataSizeIsInItsDs64Chunk) {
  using namespace test;
  const WavBytes samples = pcm16Frames(1, 10);
  // The RF64 ds64 chunk holds the 64-bit RIFF size at byte 0 and the data size at byte 8. Only the
  // low word of the data size is written, which holds 20 bytes.
  WavBytes ds64(28, 0);
  byte_order::writeLe32(ds64, 8, static_cast<std::uint32_t>(samples.size()));
  WavBytes bytes = riffWave({wavChunk("ds64", ds64), wavChunk("fmt ", plainFormat(1, 1, 44100, 16)),
                             wavChunk("data", samples, 0xFFFFFFFEu)});
  // Marks the file as RF64, with its RIFF size set to all ones.
  std::memcpy(bytes.data(), "RF64", 4);
  byte_order::writeLe32(bytes, 4, 0xFFFFFFFFu);
  // The data chunk comes last and has an even size, so its size field sits in the 4 bytes right
  // before the samples. Setting it to all ones forces the reader to take the size from ds64.
  byte_order::writeLe32(bytes, bytes.size() - samples.size() - 4, 0xFFFFFFFFu);  // the data chunk's size
  const auto result = readBytes(bytes);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.audio->samples.getNumSamples(), 10);
}

TEST(CheckedWavReader, TakesAFileWhoseOddLastChunkLacksItsPadByte) {
  using namespace test;
  // 7 bytes of 8-bit mono makes an odd-sized data chunk, which riffWave pads with one byte.
  WavBytes bytes = riffWave({wavChunk("fmt ", plainFormat(1, 1, 22050, 8)), wavChunk("data", WavBytes(7, 0x80))});
  bytes.pop_back();  // the pad
  const auto result = readBytes(bytes);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.audio->samples.getNumSamples(), 7);
}

TEST(CheckedWavReader, ReadsAFileAsJuceWritesIt) {
  juce::MemoryBlock block;
  {
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::MemoryOutputStream(block, false), 44100, 2, 24, {}, 0));
    ASSERT_NE(writer, nullptr);
    juce::AudioBuffer<float> buffer(2, 300);
    for (int i = 0; i < 300; ++i) {
      buffer.setSample(0, i, 0.5f);
      buffer.setSample(1, i, -0.25f);
    }
    writer->writeFromAudioSampleBuffer(buffer, 0, 300);
  }
  juce::MemoryInputStream in(block, false);
  const auto result = readCheckedWav(in, 2);
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.audio->samples.getNumSamples(), 300);
  // A tolerance is used because the samples pass through 24-bit quantisation.
  EXPECT_NEAR(result.audio->samples.getSample(0, 150), 0.5f, 1e-6);
  EXPECT_NEAR(result.audio->samples.getSample(1, 150), -0.25f, 1e-6);
}

}  // namespace
}  // namespace zr
