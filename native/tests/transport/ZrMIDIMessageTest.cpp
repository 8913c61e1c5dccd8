/*
 * Checks how ZrMIDIMessage::make turns an address, a body and a type into one stream, when it
 * compresses that stream with LZO, what it writes to the shared file log, and which types and
 * lengths it refuses. Also checks how takeNextChunk cuts the stream into SysEx frames, and how the
 * address helpers classify addresses. Each test builds messages directly, with no device or
 * scheduler. The log test reads the log file back, so it counts lines before building and compares
 * the counts afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "ProcessCacheFolder.h"
#include "link/SysExFrame.h"
#include "link/ZrFileLog.h"
#include "link/ZrLzo.h"
#include "link/ZrMIDIMessage.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives a deterministic body whose bytes cycle 0 to 6, so body(9) is 0 1 2 3 4 5 6 0 1.
Bytes body(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i % 7);
  return b;
}

// The header is the address low byte first (0x11000001 gives 01 00 00 11) and then the length low
// byte first (3 gives 03 00 00 00). So streamLength is 8 + 3 = 11.
TEST(ZrMIDIMessage, StreamIsLittleEndianAddressAndLengthThenTheBody) {
  const auto m = ZrMIDIMessage::make(0x11000001, Bytes{1, 2, 3}, 0x12, false);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->encodedStream, (Bytes{0x01, 0x00, 0x00, 0x11, 3, 0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(m->streamLength, 11);
  EXPECT_EQ(m->sendState, 0);
}

TEST(ZrMIDIMessage, CompressedBodyCarriesTheCompressedLength) {
  const Bytes plain = body(2000);
  const auto m = ZrMIDIMessage::make(0x10000001, plain, 0x12, true);
  ASSERT_TRUE(m);
  // The expected bytes come from lzoCompress on the same input, so this holds only while
  // compression gives the same output each time.
  const Bytes packed = lzoCompress(plain);
  EXPECT_EQ(m->streamLength, 8 + packed.size());
  EXPECT_EQ(Bytes(m->encodedStream.begin() + 8, m->encodedStream.end()), packed);
  // Only the low two bytes of the length field are checked, and they carry the packed size rather
  // than 2000.
  EXPECT_EQ(m->encodedStream[4] | (m->encodedStream[5] << 8), static_cast<int>(packed.size()));
}

std::size_t logged(const std::string& line) {
  const std::string log = ZrFileLog::instance().file().loadFileAsString().toStdString();
  std::size_t n = 0;
  // Each search resumes one byte past the previous hit, so every occurrence in the whole file is
  // counted.
  for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

TEST(ZrMIDIMessage, EveryMessageIsLoggedAndSoIsItsCompression) {
  test::useProcessOwnCacheFolder();
  // The log file keeps lines from earlier tests, so the counts are taken now and compared after
  // the builds.
  const std::size_t built = logged("ZrMIDIMessage-----1");
  const std::size_t compressed = logged("ZrMIDIMessage-----3");
  ASSERT_TRUE(ZrMIDIMessage::make(0x10000001, body(20), 0x12, true));
  ASSERT_TRUE(ZrMIDIMessage::make(0x10000001, body(20), 0x12, false));
  // Compression is requested here but the body is empty, so this build adds a "-----1" line and no
  // "-----3" line. Three builds therefore add three of the first line and one of the second.
  ASSERT_TRUE(ZrMIDIMessage::make(0x10000001, {}, 0x12, true));  // nothing to compress
  EXPECT_EQ(logged("ZrMIDIMessage-----1"), built + 3);
  EXPECT_EQ(logged("ZrMIDIMessage-----3"), compressed + 1);
}

TEST(ZrMIDIMessage, TypeThatDoesNotFitAFrameIsRefusedNotAltered) {
  EXPECT_TRUE(ZrMIDIMessage::make(0x10000001, body(4), 0x7F, false));
  EXPECT_FALSE(ZrMIDIMessage::make(0x10000001, body(4), 0x80, false));
  // 0x92 would become the accepted 0x12 if its top bit were masked off, so a refusal shows the
  // value is not altered.
  EXPECT_FALSE(ZrMIDIMessage::make(0x10000001, body(4), 0x92, false));
}

TEST(ZrMIDIMessage, EmptyBodyIsNeverCompressedAndGoesOutAsOneThirtyByteFrame) {
  auto m = ZrMIDIMessage::make(0x12000001, {}, 0x11, true);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->streamLength, 8);
  Bytes frame;
  // A frame appears to take two bytes per stream byte plus 14 bytes of framing: the 8-byte header
  // gives 8 * 2 + 14 = 30.
  EXPECT_EQ(m->takeNextChunk(frame), SEND_LAST_CHUNK);
  EXPECT_EQ(frame.size(), 30u);
}

TEST(ZrMIDIMessage, FourHundredByteStreamGoesOutAsThreeChunks) {
  auto m = ZrMIDIMessage::make(0x10000001, body(392), 0x12, false);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->streamLength, 400);
  struct Step {
    int result;
    std::size_t frameSize;
    std::uint16_t offset;
  };
  // There are 400 stream bytes. Full frames of 380 bytes carry 183 stream bytes each (183 * 2 +
  // 14), at offsets 0 and 183. The last frame starts at 366 and carries the remaining 34 bytes in
  // 2 * 34 + 14 = 82 bytes.
  const Step steps[] = {{SEND_CHUNK_SENT, 380, 0}, {SEND_CHUNK_SENT, 380, 183}, {SEND_LAST_CHUNK, 2 * 34 + 14, 366}};
  Bytes frame;
  for (const auto& step : steps) {
    EXPECT_EQ(m->takeNextChunk(frame), step.result);
    EXPECT_EQ(frame.size(), step.frameSize);
    EXPECT_EQ(parseChunkFrame(frame)->offset, step.offset);
  }
  // After three chunks sendState is 2. A further call still returns SEND_LAST_CHUNK but with an
  // empty frame, so a caller must check the frame as well as the result.
  EXPECT_EQ(m->sendState, 2);
  EXPECT_EQ(m->takeNextChunk(frame), SEND_LAST_CHUNK);
  EXPECT_TRUE(frame.empty());
}

TEST(ZrMIDIMessage, StreamsTheCountersCannotDescribeAreRefused) {
  // The whole stream, header included, may be at most 16383 bytes: a 16375-byte body passes and
  // one byte more is refused.
  EXPECT_TRUE(ZrMIDIMessage::make(0x10000001, body(16383 - 8), 0x12, false));
  EXPECT_FALSE(ZrMIDIMessage::make(0x10000001, body(16383 - 7), 0x12, false));
}

TEST(AddressRules, BootHandshakeAndExemptAddresses) {
  struct Case {
    std::uint32_t address;
    bool boot, handshake, exempt;
  };
  const Case cases[] = {
      {0x3800, true, false, false},     {0x3900, true, false, false},     {0x500000A, true, false, false},
      {0x500000D, true, false, false},  {0x500000E, false, false, false}, {0x12000000, false, true, false},
      {0x12002000, false, true, false}, {0x12000001, false, false, false}, {0x1000001, false, false, true},
      {0x1010000, false, false, true},  {0x1010004, false, false, true},  {0x1010005, false, false, false},
      {0x4000000, false, false, true},  {0x5000001, false, false, true},  {0x10000001, false, false, false},
  };
  // SCOPED_TRACE prints the failing address. The boundary pairs are 0x500000D/0x500000E,
  // 0x12000000/0x12000001 and 0x1010004/0x1010005.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(isBootAddress(c.address), c.boot);
    EXPECT_EQ(isHandshakeAddress(c.address), c.handshake);
    EXPECT_EQ(isDeduplicationExempt(c.address), c.exempt);
  }
}

}  // namespace
}  // namespace zr
