// The virtual device's own frame reading and writing, checked against the
// wire format written out by hand.

#include <gtest/gtest.h>

#include "virtual/VirtualFrames.h"

namespace zr::virt {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(VirtualFrames, ChunkOfTwoBytesCarriesNibblesAndTheirSum) {
  // Stream of 2 bytes only makes sense as a fragment: write the frame by hand.
  const Bytes frame = {0xF0, 0x21, 0x25, 'X', 'W', 0x00, 0x00, 0x18, 0x12, 0x2C, 0x02, 0x00, 0x00,
                       0x01, 0x02, 0x0A, 0x0B, 0xF7};
  // The nibble pairs 0x01 0x02 and 0x0A 0x0B join into the two bytes 0x12 and 0xAB.
  const ReadFrame r = readFrame(frame);
  EXPECT_EQ(r.kind, FrameKind::Chunk);
  EXPECT_EQ(r.joined, (Bytes{0x12, 0xAB}));
  EXPECT_TRUE(r.checksumOk);
  EXPECT_EQ(r.streamLength, 300u);
  EXPECT_EQ(r.offset, 0u);
  EXPECT_EQ(r.type, 0x12);
}

TEST(VirtualFrames, WrongChunkChecksumIsNoticed) {
  // This differs from the frame above in its header bytes, so the check value no longer fits.
  const Bytes frame = {0xF0, 0x21, 0x25, 'X', 'W', 0x00, 0x00, 0x19, 0x12, 0x02, 0x00, 0x00, 0x00,
                       0x01, 0x02, 0x0A, 0x0B, 0xF7};
  EXPECT_FALSE(readFrame(frame).checksumOk);
}

TEST(VirtualFrames, StreamOf200BytesSplitsIntoFramesOf380And48Bytes) {
  const Bytes body(192, 0x55);  // 8-byte header + 192 = 200
  // Each frame costs 14 bytes plus two nibbles per byte it carries. The first frame holds 183
  // bytes (366 + 14 = 380). The last 17 bytes give 34 + 14 = 48.
  const auto frames = makeChunkFrames(0x12, 0x10000000, body);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].size(), 380u);
  EXPECT_EQ(frames[1].size(), 48u);
  // The second frame starts where the first one ended, at stream byte 183.
  EXPECT_EQ(readFrame(frames[1]).offset, 183u);
  EXPECT_EQ(readFrame(frames[1]).streamLength, 200u);
}

TEST(VirtualFrames, HandshakeFrameIsFourteenBytes) {
  const Bytes expected = {0xF0, 0x21, 0x25, 0x7E, 'K', 'Q', '-', '9', 0x11, 0x12, 0x00, 0x00, 0x00, 0xF7};
  EXPECT_EQ(makeDirectFrame(0x11, 0x12000000), expected);
  const ReadFrame r = readFrame(expected);
  EXPECT_EQ(r.kind, FrameKind::Direct);
  EXPECT_EQ(r.address, 0x12000000u);
  // A direct frame with no payload.
  EXPECT_TRUE(r.payload.empty());
}

TEST(VirtualFrames, NibbleFrameChecksumCoversHeaderAndPayloadNibbles) {
  // Empty payload: c = sum over bytes 1..12 of (b + 1).
  Bytes frame = makeDirectFrame(0x11, 0x3800);
  unsigned c = 0;
  for (std::size_t i = 1; i <= 12; ++i) c += frame[i] + 1u;
  // The high and low nibble of the sum's low byte go in just before the closing 0xF7, making 16
  // bytes.
  frame.insert(frame.end() - 1, {static_cast<std::uint8_t>((c & 0xFF) >> 4), static_cast<std::uint8_t>(c & 0x0F)});
  EXPECT_EQ(frame.size(), 16u);
  EXPECT_TRUE(readFrame(frame).checksumOk);
  // Byte 14 is the low check nibble. Flipping one bit in it must make the check fail.
  frame[14] ^= 1;
  EXPECT_FALSE(readFrame(frame).checksumOk);
}

TEST(VirtualFrames, RecognisesOldProtocolAndForeignMessages) {
  EXPECT_EQ(readFrame(Bytes{0xF0, 0x7E, 0x48, 0x03, 0x7F, 0xF7}).kind, FrameKind::OldProtocol);
  EXPECT_EQ(readFrame(Bytes{0xF0, 0x41, 0x10, 0x42, 0xF7}).kind, FrameKind::Foreign);
  // A non-SysEx message and an empty input are both classed as Foreign rather than failing.
  EXPECT_EQ(readFrame(Bytes{0x90, 0x40, 0x7F}).kind, FrameKind::Foreign);
  EXPECT_EQ(readFrame(Bytes{}).kind, FrameKind::Foreign);
}

TEST(VirtualFrames, AssemblerRefusesChunksOutOfOrderAndStartsOverAtOffsetZero) {
  const Bytes body(400, 0xA5);
  // 400 bytes of body need three frames.
  const auto frames = makeChunkFrames(0x12, 0x11000001, body);
  ASSERT_EQ(frames.size(), 3u);
  StreamAssembler assembler;
  EXPECT_FALSE(assembler.add(readFrame(frames[0])));
  // Frame 2 after frame 0 skips frame 1. The assembler refuses it and gives no message.
  EXPECT_FALSE(assembler.add(readFrame(frames[2])));
  EXPECT_TRUE(assembler.refusedLast());
  EXPECT_FALSE(assembler.add(readFrame(frames[0])));  // starts over
  EXPECT_FALSE(assembler.add(readFrame(frames[1])));
  // Only a full run from offset 0 through the last frame gives a message, with the address and
  // body as sent.
  const auto message = assembler.add(readFrame(frames[2]));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->address, 0x11000001u);
  EXPECT_EQ(message->body, body);
}

}  // namespace
}  // namespace zr::virt
