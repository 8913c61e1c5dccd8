/*
 * Checks the SysEx encoding layer: the nibble codec, direct frames (the handshake and nibble
 * frames), chunk frames and frame recognition. Each data byte is split into two nibbles, high
 * first, so every byte between F0 and F7 stays below 0x80. Chunk frames carry at most one
 * CHUNK_PAYLOAD_MAX slice of a stream. The stream's length and the slice's offset are sent as two
 * 7-bit counters, and a nibble checksum sits in the header. Parsing is tested against builder
 * output, and also against frames that are truncated, have a wrong checksum or carry stray bytes.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "link/SysExFrame.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The value is truncated to a byte. For example, i = 7 gives 270, which becomes 0x0E, so
// consecutive bytes differ without a short cycle.
Bytes pattern(std::size_t n) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

TEST(NibbleCodec, EncodesHighNibbleFirstAndSumsNibbles) {
  const Bytes src = {0x12, 0xAB};
  Bytes dst(4);
  // The return value is the sum of all nibbles: 1 + 2 + 0xA + 0xB = 24 = 0x18.
  EXPECT_EQ(EncodeToMIDSysEx(dst.data(), src.data(), 2), 0x18);
  EXPECT_EQ(dst, (Bytes{0x01, 0x02, 0x0A, 0x0B}));
}

TEST(NibbleCodec, EmptyInputWritesNothingAndSumsToZero) {
  Bytes dst(2, 0x55);
  EXPECT_EQ(EncodeToMIDSysEx(dst.data(), nullptr, 0), 0);
  // With zero nibbles, decoding returns 0 and leaves the destination untouched.
  EXPECT_EQ(DecodeToMIDSysEx(dst.data(), 2, nullptr, 0), 0);
  EXPECT_EQ(dst, (Bytes{0x55, 0x55}));
}

TEST(NibbleCodec, DecodeRefusesMoreNibblesThanTwiceTheCapacity) {
  const Bytes nibbles = {1, 2, 3, 4, 5, 6};
  Bytes dst(2, 0x55);
  // Six nibbles would need three bytes but the capacity is two. Decoding returns 0 and writes
  // nothing.
  EXPECT_EQ(DecodeToMIDSysEx(dst.data(), 2, nibbles.data(), 6), 0);
  EXPECT_EQ(dst, (Bytes{0x55, 0x55}));
}

TEST(NibbleCodec, DecodeInvertsEncodeWithTheSameChecksum) {
  const Bytes src = pattern(183);
  // 366 is exactly 2 × 183, one nibble pair per source byte.
  Bytes nibbles(366), back(183);
  const int sum = EncodeToMIDSysEx(nibbles.data(), src.data(), 183);
  EXPECT_EQ(DecodeToMIDSysEx(back.data(), 183, nibbles.data(), 366), sum);
  EXPECT_EQ(back, src);
}

TEST(DirectFrame, HandshakeFrameIsFourteenBytesWithBigEndianAddress) {
  const Bytes frame = buildDirectFrame(0x12000000, 0x11);
  // The layout is F0, the three header bytes, four ASCII bytes, the type, the address in
  // big-endian order, then F7. That is 14 bytes with no payload or checksum.
  EXPECT_EQ(frame, (Bytes{0xF0, 0x21, 0x25, 0x7E, 'K', 'Q', '-', '9', 0x11, 0x12, 0x00, 0x00, 0x00, 0xF7}));
}

TEST(DirectFrame, NibbleFrameWithEmptyPayloadCarriesOnlyTheChecksum) {
  const Bytes frame = buildNibbleFrame(0x3800, {});
  ASSERT_EQ(frame.size(), 16u);
  unsigned sum = 0;
  // The checksum adds (byte + 1) for every byte after F0 up to the end of the address. The low
  // byte of that sum is then split into a high and a low nibble at indices 13 and 14. Header 9 +
  // address 4 + checksum 2 + F7 = 16 bytes.
  for (std::size_t i = 1; i <= 12; ++i) sum += frame[i] + 1u;
  EXPECT_EQ(frame[8], 0x11);
  EXPECT_EQ(frame[13], (sum & 0xFF) >> 4);
  EXPECT_EQ(frame[14], sum & 0x0F);
  EXPECT_EQ(frame.back(), 0xF7);
}

TEST(DirectFrame, NibbleFrameChecksumCoversHeaderAndPayloadNibbles) {
  const Bytes payload = {0x12, 0xAB, 0xFF};
  const Bytes frame = buildNibbleFrame(0x3800, payload);
  ASSERT_EQ(frame.size(), 2 * payload.size() + 16);
  // The address goes in as four raw bytes, not as nibbles. The payload nibbles follow at 13 to 18,
  // and the checksum nibbles at 19 and 20.
  EXPECT_EQ((Bytes{frame.begin() + 9, frame.begin() + 13}), (Bytes{0x00, 0x00, 0x38, 0x00}));
  EXPECT_EQ((Bytes{frame.begin() + 13, frame.begin() + 19}), (Bytes{1, 2, 0xA, 0xB, 0xF, 0xF}));
  unsigned sum = 0;
  for (std::size_t i = 1; i < 19; ++i) sum += frame[i] + 1u;
  EXPECT_EQ(frame[19], (sum & 0xFF) >> 4);
  EXPECT_EQ(frame[20], sum & 0x0F);
  // Every byte between F0 and the final F7 must be a 7-bit SysEx data byte.
  for (std::size_t i = 1; i + 1 < frame.size(); ++i) EXPECT_LT(frame[i], 0x80) << "byte " << i;
}

TEST(DirectFrame, ParsesAddressTypeAndRawPayload) {
  const Bytes frame = buildNibbleFrame(0x3800, Bytes{0x5A});
  const auto parsed = parseDirectFrame(frame);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->address, 0x3800u);
  EXPECT_EQ(parsed->type, 0x11);
  // The parsed payload is everything after the address, still in nibble form, including the two
  // checksum nibbles. So 0x5A comes back as 5, A, then the checksum pair.
  EXPECT_EQ(Bytes(parsed->payload.begin(), parsed->payload.end()), (Bytes{0x5, 0xA, frame[15], frame[16]}));
  const auto handshake = parseDirectFrame(buildDirectFrame(0x12000000, 0x11));
  ASSERT_TRUE(handshake);
  EXPECT_TRUE(handshake->payload.empty());
}

TEST(DirectFrame, ShortFramesAreNotParsed) {
  Bytes frame = buildDirectFrame(0x12000000, 0x11);
  // Dropping the final F7 leaves the sync header recognisable, but the frame is too short to
  // parse.
  frame.resize(13);
  EXPECT_TRUE(isSyncMessage(frame));
  EXPECT_FALSE(parseDirectFrame(frame));
}

// These are the stream and offset given to the builder, the expected frame size, and the expected
// 7-bit low and high bytes of the length and offset counters.
struct ChunkCase {
  std::size_t streamLength;
  std::size_t offset;
  std::size_t frameSize;
  std::uint8_t lengthLow, lengthHigh, offsetLow, offsetHigh;
};

class ChunkLayout : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkLayout, HeaderCountersAndFrameSizeFollowTheStream) {
  const ChunkCase c = GetParam();
  const Bytes stream = pattern(c.streamLength);
  const auto frame = buildChunkFrame(0x12, stream, c.offset);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->size(), c.frameSize);
  // Index 7 holds the checksum, so it is compared with itself here and checked against the nibble
  // sum below.
  EXPECT_EQ((Bytes{frame->begin(), frame->begin() + 9}), (Bytes{0xF0, 0x21, 0x25, 'X', 'W', 0, 0, (*frame)[7], 0x12}));
  EXPECT_EQ((*frame)[9], c.lengthLow);
  EXPECT_EQ((*frame)[10], c.lengthHigh);
  EXPECT_EQ((*frame)[11], c.offsetLow);
  EXPECT_EQ((*frame)[12], c.offsetHigh);
  EXPECT_EQ(frame->back(), 0xF7);
  for (std::size_t i = 1; i + 1 < frame->size(); ++i) ASSERT_LT((*frame)[i], 0x80) << "byte " << i;
  // The checksum is the sum of every nibble from index 13 up to F7, keeping its low 7 bits.
  const unsigned nibbleSum = std::accumulate(frame->begin() + 13, frame->end() - 1, 0u);
  EXPECT_EQ((*frame)[7], nibbleSum & 0x7F);
}

// Frame size is 13 header bytes + 2 per payload byte + F7, so 183 bytes give 380 and 17 give 48.
// The counters split at 128: 200 = 1·128 + 72 gives 0x48, 0x01, and 16287 = 127·128 + 31 gives
// 0x1F, 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Streams, ChunkLayout,
    ::testing::Values(ChunkCase{200, 0, 380, 0x48, 0x01, 0, 0},      // full first chunk
                      ChunkCase{200, 183, 48, 0x48, 0x01, 0x37, 0x01},  // 17-byte tail
                      ChunkCase{300, 0, 380, 0x2C, 0x02, 0, 0},
                      ChunkCase{8, 0, 30, 8, 0, 0, 0},                   // header-only stream
                      ChunkCase{183, 0, 380, 0x37, 0x01, 0, 0},          // exactly one full chunk
                      ChunkCase{184, 183, 16, 0x38, 0x01, 0x37, 0x01},   // one byte left over
                      ChunkCase{16383, 16287, 206, 0x7F, 0x7F, 0x1F, 0x7F}),
    [](const auto& info) {
      // This yields test names such as stream200at183.
      return "stream" + std::to_string(info.param.streamLength) + "at" + std::to_string(info.param.offset);
    });

TEST(ChunkFrame, StreamsBeyondTheCountersOrOffsetsOutsideAreRefused) {
  // 16384 needs more than two 7-bit counters can hold (at most 16383). An offset equal to the
  // length, or an empty stream, leaves nothing to send.
  EXPECT_FALSE(buildChunkFrame(0x12, pattern(16384), 0));
  EXPECT_FALSE(buildChunkFrame(0x12, pattern(10), 10));
  EXPECT_FALSE(buildChunkFrame(0x12, {}, 0));
}

class ChunkRoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ChunkRoundTrip, EveryChunkDecodesBackToTheStream) {
  const Bytes stream = pattern(GetParam());
  Bytes rebuilt;
  // Chunks are built one CHUNK_PAYLOAD_MAX slice at a time, and their parsed bytes are appended in
  // order.
  for (std::size_t offset = 0; offset < stream.size(); offset += sysex::CHUNK_PAYLOAD_MAX) {
    const auto frame = buildChunkFrame(0x11, stream, offset);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(isDeviceFrame(*frame));
    ASSERT_FALSE(isSyncMessage(*frame));
    const auto chunk = parseChunkFrame(*frame);
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk->checksumOk);
    EXPECT_EQ(chunk->offset, offset);
    EXPECT_EQ(chunk->streamLength, stream.size());
    EXPECT_EQ(chunk->type, 0x11);
    rebuilt.insert(rebuilt.end(), chunk->bytes.begin(), chunk->bytes.end());
  }
  EXPECT_EQ(rebuilt, stream);
}

// The lengths sit on either side of one and two full chunks (182 to 184 and 365 to 367), and the
// last one is the largest length the counters allow.
INSTANTIATE_TEST_SUITE_P(Boundaries, ChunkRoundTrip, ::testing::Values(1, 8, 182, 183, 184, 365, 366, 367, 16383));

TEST(ChunkFrame, OddNibbleCountDropsTheLastNibble) {
  Bytes frame = *buildChunkFrame(0x12, Bytes{0x12, 0xAB}, 0);
  // The unpaired nibble is dropped. The checksum still matches, so the unpaired nibble is not part
  // of the sum either.
  frame.insert(frame.end() - 1, 0x07);  // a stray nibble before F7
  const auto chunk = parseChunkFrame(frame);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->bytes, (Bytes{0x12, 0xAB}));
  EXPECT_TRUE(chunk->checksumOk);
}

TEST(ChunkFrame, WrongChecksumIsReportedButTheBytesAreKept) {
  Bytes frame = *buildChunkFrame(0x12, Bytes{0x12, 0xAB}, 0);
  // Flipping the checksum's low bit must be reported through checksumOk, not by refusing the
  // frame.
  frame[7] ^= 0x01;
  const auto chunk = parseChunkFrame(frame);
  ASSERT_TRUE(chunk);
  EXPECT_FALSE(chunk->checksumOk);
  EXPECT_EQ(chunk->bytes, (Bytes{0x12, 0xAB}));
}

TEST(ChunkFrame, NibblesStopAtTheFirstEndByte) {
  Bytes frame = *buildChunkFrame(0x12, Bytes{0x12, 0xAB}, 0);
  frame.erase(frame.end() - 1);
  // F7 now follows the first byte's two nibbles (indices 13 and 14). F7 is also appended so the
  // frame still ends in F7, which shows that parsing stops at the first F7.
  frame.insert(frame.begin() + 15, 0xF7);  // end after the first byte's nibbles
  frame.push_back(0xF7);
  const auto chunk = parseChunkFrame(frame);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->bytes, (Bytes{0x12}));
}

TEST(FrameRecognition, AcceptsOnlyTheDeviceHeaders) {
  struct Case {
    Bytes message;
    bool device;
  };
  // Frames starting F0 21 25 or F0 7E are accepted, whatever the next byte. Four bytes are too few
  // even with a valid header.
  const Case cases[] = {
      {{0xF0, 0x21, 0x25, 0x00, 0xF7}, true},
      {{0xF0, 0x7E, 0x48, 0x03, 0x7F, 0xF7}, true},
      {{0xF0, 0x7E, 0x25, 0x00, 0xF7}, true},
      {{0xF0, 0x21, 0x25, 0xF7}, false},        // too short
      {{0xF0, 0x43, 0x10, 0x00, 0xF7}, false},  // another maker
      {{0x90, 0x21, 0x25, 0x00, 0xF7}, false},  // not SysEx
      {{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isDeviceFrame(c.message), c.device);
}

TEST(ChunkFrame, TruncatedHeadersAreNotParsed) {
  const Bytes full = *buildChunkFrame(0x12, pattern(20), 0);
  // The header alone (13 bytes) is refused. At 14 bytes, the single nibble is odd and dropped, so
  // the parse succeeds with no bytes.
  for (std::size_t size = 0; size <= 13; ++size)
    EXPECT_FALSE(parseChunkFrame(std::span(full).first(size))) << size;
  const auto headerOnly = parseChunkFrame(std::span(full).first(14));
  ASSERT_TRUE(headerOnly);
  EXPECT_TRUE(headerOnly->bytes.empty());
}

}  // namespace
}  // namespace zr
