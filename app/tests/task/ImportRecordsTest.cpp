// The upload records: reading a WAV file into the IR block, the short
// names, the checksums and the two records' bytes.

#include <gtest/gtest.h>

#include <numeric>

#include "WavBuilder.h"
#include "common/Task/ImportRecords.h"
#include "common/usb_tools/ZrMIDIMessage.h"

namespace {

using zr::test::Bytes;
using zr::test::WavFormat;
using zr::test::dataChunk;
using zr::test::ramp;
using zr::test::wavFile;
namespace imp = zr::import;

// What the device block holds for `chunk` bytes of samples: each 3-byte
// sample widened to 4, then zeros for the rest of the 4096 (written
// independently of the code under test, sample by sample).
Bytes expectedList(const Bytes& samples, std::size_t used) {
  // Takes only whole 3-byte samples lying below both the data size and `used`. Each sample gets a
  // fourth byte of 0xFF when its top byte is 0x80 or more, otherwise 0. Then 4096 - `used` zeros
  // follow. For 300 bytes: 100 samples give 400 bytes, plus 3796 zeros, 4196 in all.
  Bytes out;
  for (std::size_t i = 0; i + 3 <= samples.size() && i < used; i += 3) {
    out.insert(out.end(), {samples[i], samples[i + 1], samples[i + 2], uint8_t(samples[i + 2] >= 0x80 ? 0xFF : 0)});
  }
  out.resize(out.size() + (4096 - used), 0);
  return out;
}

struct Readable {
  const char* name;
  Bytes file;
  Bytes expected;
};

// A LIST chunk with `size` bytes of ramp payload, used for chunks the reader must step over.
Bytes listChunk(std::size_t size) {
  Bytes c;
  zr::test::putChunk(c, "LIST", ramp(size));
  return c;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<Readable> readableFiles() {
  const Bytes s300 = ramp(300);
  const Bytes s4098 = ramp(4098);
  const Bytes s4200 = ramp(4200);
  const Bytes s4095 = ramp(4095);
  const Bytes s301 = ramp(301);
  // Two little-endian samples. The first has top byte 0x80, so it is widened with 0xFF; the second
  // has 0x7F, so it is widened with 0.
  const Bytes negative{0x01, 0x02, 0x80, 0xFF, 0xFF, 0x7F};
  // The fmt sizes other than 16 check that the reader skips the whole fmt chunk by its declared
  // size.
  WavFormat f18;
  f18.fmtSize = 18;
  WavFormat f40;
  f40.fmtSize = 40;
  Bytes zeroChunk;
  // An empty chunk that is not data, to check that a zero-sized chunk is stepped over.
  zr::test::putChunk(zeroChunk, "junk", {});
  return {
      {"ThreeHundredBytesGive400SampleBytesAnd3796Zeros", wavFile({}, dataChunk(s300)), expectedList(s300, 300)},
      {"NegativeSamplesAreWidenedWithOnes", wavFile({}, dataChunk(negative)),
       concat({{0x01, 0x02, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}, Bytes(4090, 0)})},
      {"A4095ByteChunkGives1365Samples", wavFile({}, dataChunk(s4095)), expectedList(s4095, 4095)},
      {"A4098ByteChunkGives1366SamplesAndNoPadding", wavFile({}, dataChunk(s4098)), expectedList(s4098, 4096)},
      {"ALongerChunkIsReadOnlyToItsFirst4098Bytes", wavFile({}, dataChunk(s4200)), expectedList(s4200, 4096)},
      {"AnEighteenByteFmtChunk", wavFile(f18, dataChunk(s300)), expectedList(s300, 300)},
      {"AnExtensibleFmtChunkAndAListChunk", wavFile(f40, concat({listChunk(27), dataChunk(s300)})),
       expectedList(s300, 300)},
      {"EmptyChunksAreSkippedEvenAnEmptyData", wavFile({}, concat({zeroChunk, dataChunk({}), dataChunk(s300)})),
       expectedList(s300, 300)},
      {"AnOddSizedChunkIsSkippedWithoutAPadByte", wavFile({}, concat({listChunk(5), dataChunk(s300)})),
       expectedList(s300, 300)},
      {"APartialLastSampleAtTheEndIsLeftOut", wavFile({}, dataChunk(s301)), expectedList(s301, 301)},
      {"ADataChunkLongerThanTheFileGivesTheSamplesPresent", wavFile({}, dataChunk(s301, 900)),
       expectedList(s301, 301)},
  };
}

class ReadableWav : public ::testing::TestWithParam<Readable> {};

TEST_P(ReadableWav, GivesTheDeviceBlockList) {
  const Bytes list = imp::getWavData(GetParam().file);
  EXPECT_EQ(list.size(), GetParam().expected.size());
  EXPECT_EQ(list, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadableWav, ::testing::ValuesIn(readableFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImportRecords, TheListsOfTheEdgeCasesHaveTheirLengths) {
  // 4196 bytes, as worked in expectedList. A 5000-byte chunk is read to 4098 bytes only, giving
  // 1366 × 4 = 5464.
  EXPECT_EQ(imp::getWavData(wavFile({}, dataChunk(ramp(300)))).size(), 400u + 3796u);
  EXPECT_EQ(imp::getWavData(wavFile({}, dataChunk(ramp(5000)))).size(), 5464u);
}

struct Refused {
  const char* name;
  Bytes file;
};

std::vector<Refused> refusedFiles() {
  // A valid file; each refused case below changes one thing in it.
  const Bytes good = wavFile({}, dataChunk(ramp(300)));
  // Copies the good file with one byte replaced, here inside the "RIFF" and "WAVE" tags.
  auto changed = [&](std::size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  WavFormat f15;
  f15.fmtSize = 15;
  WavFormat f18;
  f18.fmtSize = 18;
  Bytes longList;
  // Declares 5000 bytes over a 10-byte payload, so stepping over the chunk runs past the file.
  zr::test::putChunk(longList, "LIST", ramp(10), 5000);
  Bytes headerOnly18 = wavFile(f18, {});
  // Cut one byte into the two-byte extension size that an 18-byte fmt chunk carries at bytes 36
  // and 37.
  headerOnly18.resize(37);
  return {
      {"EmptyFile", {}},
      {"ThirtySixBytes", Bytes(good.begin(), good.begin() + 36)},
      {"NotRiff", changed(3, 'X')},
      {"NotWave", changed(8, 'w')},
      {"FmtShorterThan16", wavFile(f15, dataChunk(ramp(300)))},
      {"NoDataChunk", wavFile({}, concat({listChunk(20)}))},
      {"HeaderOnly", wavFile({}, {})},
      {"AChunkLongerThanTheFile", wavFile({}, concat({longList, dataChunk(ramp(300))}))},
      {"AFmtExtensionSizeCutOff", headerOnly18},
      {"AnExtensionPointingPastTheEnd", [] {
         WavFormat s;
         s.fmtSize = 18;
         Bytes b = wavFile(s, dataChunk(ramp(30)));
         // An extension size of 0xFFFF points far beyond the file's end.
         b[36] = 0xFF;
         b[37] = 0xFF;
         return b;
       }()},
  };
}

class RefusedWav : public ::testing::TestWithParam<Refused> {};

// Every malformed or incomplete file gives an empty list, not a partial one.
TEST_P(RefusedWav, GivesAnEmptyList) { EXPECT_TRUE(imp::getWavData(GetParam().file).empty()); }

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWav, ::testing::ValuesIn(refusedFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImportRecords, OnlyMono24Bit44100IsTheDevicesFormat) {
  struct Case {
    WavFormat format;
    bool device;
  };
  // Fields are channels, rate, bits and fmt size. Only one channel, 44100 Hz and 24 bits pass, and
  // a 40-byte fmt chunk does not change that.
  for (const Case& c : {Case{{1, 44100, 24, 16}, true}, Case{{2, 44100, 24, 16}, false},
                        Case{{1, 48000, 24, 16}, false}, Case{{1, 44100, 16, 16}, false},
                        Case{{1, 44100, 24, 40}, true}}) {
    const auto header = imp::getFileWavHdr(wavFile(c.format, dataChunk(ramp(30))));
    // Each header must still be read; only the device format test differs.
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->channels, c.format.channels);
    EXPECT_EQ(imp::isDeviceIrFormat(*header), c.device) << c.format.channels << " " << c.format.rate << " " << c.format.bits;
  }
}

TEST(ImportRecords, ANormalisedFileLosesWhatStandsBeforeItsFmtChunk) {
  Bytes file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'J', 'U', 'N', 'K', 2, 0, 0, 0, 9, 9,
             'f', 'm', 't', ' ', 1};
  // The 10-byte JUNK chunk (8 bytes of header, 2 of data) between WAVE and fmt is removed. The
  // RIFF size bytes stay as they were.
  const Bytes stripped = imp::stripToFmtChunk(file);
  EXPECT_EQ(stripped, (Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 1}));
  // Stripping is idempotent, and input too short to be RIFF comes back unchanged.
  EXPECT_EQ(imp::stripToFmtChunk(stripped), stripped);
  EXPECT_EQ(imp::stripToFmtChunk(Bytes{1, 2, 3}), (Bytes{1, 2, 3}));
}

TEST(ImportRecords, ShortNames) {
  struct Case {
    const char* file;
    const char* ir;
    const char* clone;
  };
  // As the cases show, the IR name drops every ".wav" and keeps 16 characters, while the clone
  // name drops every ".nam" and keeps 20.
  for (const Case& c : {
           Case{"cab.wav", "cab", "cab.wav"},
           Case{"a.wav.b.wav", "a.b", "a.wav.b.wav"},
           Case{"abcdefghijklmnopqrst", "abcdefghijklmnop", "abcdefghijklmnopqrst"},
           Case{"0123456789012345678901234.nam", "0123456789012345", "01234567890123456789"},
           Case{"amp.nam.nam", "amp.nam.nam", "amp"},
       }) {
    EXPECT_EQ(imp::irShortName(QString::fromUtf8(c.file)), QString::fromUtf8(c.ir)) << c.file;
    EXPECT_EQ(imp::cloneShortName(QString::fromUtf8(c.file)), QString::fromUtf8(c.clone)) << c.file;
  }
}

TEST(ImportRecords, TheIrChecksumCoversTheWholeListTheNameAndTheSlotBytes) {
  // 1+2+3+0 + 'a'+'b' (97+98) + slot 0x0102 as 02 01 00 00.
  EXPECT_EQ(imp::irChecksum(Bytes{1, 2, 3, 0}, QStringLiteral("ab"), 0x0102), 6u + 195u + 3u);
  // Past the record's 4096 bytes too.
  Bytes list(5464, 1);
  // 5464 ones sum to 5464, so the bytes beyond 4096 are counted too.
  EXPECT_EQ(imp::irChecksum(list, QString(), 0), 5464u);
  // A negative slot adds its two's-complement bytes.
  EXPECT_EQ(imp::irChecksum({}, QString(), -1), 4u * 255u);
}

TEST(ImportRecords, TheCloneChecksumCoversOnlyTheBlock) {
  Bytes block(8840, 0xFF);
  // 8840 × 255 = 2254200 with no name or slot bytes added.
  EXPECT_EQ(imp::cloneChecksum(block), 8840u * 255u);
}

TEST(ImportRecords, TheIrRecordCarriesSlotChecksumNameAndTheFirst4096Bytes) {
  Bytes list(5464, 0);
  list[0] = 7;
  list[4095] = 9;
  list[4096] = 200;  // counted, not sent
  const Bytes payload =
      ZrMessageManager::sharedInstance().makeDataList(imp::irRecord(3, QStringLiteral("cab"), list));
  // 4128 bytes: a 32-byte head, then the list's first 4096 bytes.
  ASSERT_EQ(payload.size(), 4128u);
  // 7 + 9 + 200 + 99 + 97 + 98 + 3 = 513, whose little-endian bytes are 1 and 2.
  const uint32_t sum = 7 + 9 + 200 + 'c' + 'a' + 'b' + 3;
  // The head holds the slot in 4 bytes, 4 zero bytes, then the checksum in 4 bytes, all
  // little-endian.
  EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 12),
            (Bytes{3, 0, 0, 0, 0, 0, 0, 0, uint8_t(sum), uint8_t(sum >> 8), 0, 0}));
  // The name is zero-padded to 20 bytes.
  EXPECT_EQ(Bytes(payload.begin() + 12, payload.begin() + 32), concat({{'c', 'a', 'b'}, Bytes(17, 0)}));
  EXPECT_EQ(payload[32], 7);
  EXPECT_EQ(payload[32 + 4095], 9);
}

TEST(ImportRecords, TheCloneRecordCarriesItsBlockWhole) {
  Bytes block = ramp(8840);
  const uint32_t sum = std::accumulate(block.begin(), block.end(), 0u);
  const Bytes payload = ZrMessageManager::sharedInstance().makeDataList(
      imp::cloneRecord(9, QStringLiteral("01234567890123456789"), block));
  // 8872 = 32-byte head + 8840-byte block, so nothing of the block is cut.
  ASSERT_EQ(payload.size(), 8872u);
  EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 12),
            (Bytes{9, 0, 0, 0, 0, 0, 0, 0, uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), 0}));
  // A 20-character name fills its field with no terminating zero.
  EXPECT_EQ(std::string(payload.begin() + 12, payload.begin() + 32), "01234567890123456789");
  EXPECT_EQ(Bytes(payload.begin() + 32, payload.end()), block);
}

}  // namespace
