/*
 * Tests ReplyAssembler on frames built here or by the virtual device's writer. pattern gives a
 * reproducible body. stream prepends the address and body length. chunks cuts the stream into
 * chunk frames of at most CHUNK_PAYLOAD_MAX bytes each. Each test feeds frames through one
 * assembler, which keeps a partial reply between calls. It then checks whether the result is an
 * IncomingReply, a BootAcknowledgement or std::monostate for nothing.
 */
#include <gtest/gtest.h>

#include "link/ReplyAssembler.h"
#include "link/SysExFrame.h"
#include "link/ZrLzo.h"
#include "virtual/VirtualFrames.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is (i × 13) mod 251, so byte 20 is 260 mod 251 = 9. The period of 251 keeps a misplaced
// chunk from matching by accident.
Bytes pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 13) % 251);
  return b;
}

// An 8-byte header of address then body size, each least significant byte first. Address
// 0x10000000 is written as 00 00 00 10.
Bytes stream(std::uint32_t address, const Bytes& body) {
  Bytes s;
  for (int shift = 0; shift < 32; shift += 8) s.push_back(static_cast<std::uint8_t>(address >> shift));
  for (int shift = 0; shift < 32; shift += 8) s.push_back(static_cast<std::uint8_t>(body.size() >> shift));
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

// Frames start at each multiple of CHUNK_PAYLOAD_MAX in the stream. An empty body still gives one
// frame, carrying just the 8-byte header.
std::vector<Bytes> chunks(std::uint32_t address, const Bytes& body, std::uint8_t type = 0x12) {
  const Bytes s = stream(address, body);
  std::vector<Bytes> frames;
  for (std::size_t offset = 0; offset < s.size(); offset += sysex::CHUNK_PAYLOAD_MAX)
    frames.push_back(*buildChunkFrame(type, s, offset));
  return frames;
}

const IncomingReply* replyOf(const ReceiveResult& result) { return std::get_if<IncomingReply>(&result); }

class Assembler : public ::testing::Test {
protected:
  ReplyAssembler assembler;
  // The third argument is true here. Only the unsupported-product test passes false.
  ReceiveResult feed(const Bytes& frame, bool compress = true) { return assembler.handle(frame, compress, true); }
};

TEST_F(Assembler, ThreeChunksInOrderGiveOneDecompressedReply) {
  Bytes plain = pattern(2000);
  // Every third byte is replaced by (i × i) >> 3 truncated to a byte, so the body is more than the
  // period-251 pattern.
  for (std::size_t i = 0; i < plain.size(); i += 3) plain[i] = static_cast<std::uint8_t>((i * i) >> 3);
  const auto frames = chunks(0x10000000, lzoCompress(plain));
  // At least three frames, so one or more middle chunks sit between the first and the last.
  ASSERT_GE(frames.size(), 3u);
  // No frame before the last may complete the reply.
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_FALSE(replyOf(feed(frames[i])));
  const auto result = feed(frames.back());
  ASSERT_TRUE(replyOf(result));
  EXPECT_EQ(replyOf(result)->address, 0x10000000u);
  EXPECT_EQ(replyOf(result)->type, 0x12);
  EXPECT_EQ(replyOf(result)->bytes, plain);
  EXPECT_FALSE(assembler.hasPartialReply());
}

class AssemblerSizes : public Assembler, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(AssemblerSizes, UncompressedBodiesArriveByteExact) {
  const Bytes body = pattern(GetParam());
  ReceiveResult result;
  for (const auto& frame : chunks(0x14000000, body)) result = feed(frame, false);
  ASSERT_TRUE(replyOf(result));
  EXPECT_EQ(replyOf(result)->bytes, body);
}

// Includes the empty body and sizes one apart, so an off-by-one at a chunk edge shows as a missing
// or wrong byte.
INSTANTIATE_TEST_SUITE_P(ChunkBoundaries, AssemblerSizes, ::testing::Values(0, 1, 174, 175, 176, 182, 183, 184, 16375));

// The offset counter bounds where a chunk starts, not how long the stream
// is: the last chunk may start at offset 16383 and still carry a whole
// chunk. Frames from the virtual device's writer, whose first chunk is cut
// short where the case says.
struct LongReplyCase {
  const char* name;
  std::size_t bodySize;
  // Stream bytes in the first frame, header included. Later frames carry CHUNK_PAYLOAD_MAX each.
  std::size_t firstChunk;
  // Both whether the reply completes and whether the first chunk is kept as a partial reply.
  bool arrives;
  friend void PrintTo(const LongReplyCase& c, std::ostream* os) { *os << c.name; }
};

class LongReplies : public Assembler, public ::testing::WithParamInterface<LongReplyCase> {};

TEST_P(LongReplies, ArriveWhileTheirLastChunkStartsWithinTheCounter) {
  const LongReplyCase& c = GetParam();
  const Bytes body = pattern(c.bodySize);
  const Bytes whole = stream(0x10000002, body);
  ReceiveResult result = feed(virt::makeStreamFrame(0x12, whole, 0, c.firstChunk), false);
  // A case that cannot complete must already be refused at its first frame, leaving no partial
  // reply.
  EXPECT_EQ(assembler.hasPartialReply(), c.arrives) << "taken or refused at its first chunk";
  // Frames stop once the next offset would exceed kMaxChunkCounter. A case that needs a later
  // chunk is left incomplete.
  for (std::size_t offset = c.firstChunk; offset < whole.size() && offset <= sysex::kMaxChunkCounter;
       offset += sysex::CHUNK_PAYLOAD_MAX)
    result = feed(virt::makeStreamFrame(0x12, whole, offset, sysex::CHUNK_PAYLOAD_MAX), false);
  ASSERT_EQ(replyOf(result) != nullptr, c.arrives);
  if (c.arrives) {
    EXPECT_EQ(replyOf(result)->bytes, body);
  }
}

// The last two cases differ by one byte. A 16558-byte body completes, while 16559 is refused at
// its first chunk.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LongReplies,
    ::testing::Values(LongReplyCase{"OneByteLongerThanASentStream", 16376, 183, true},
                      LongReplyCase{"LongestInWholeChunks", 16462, 183, true},
                      LongReplyCase{"LastChunkAtTheLargestOffset", 16558, 96, true},
                      LongReplyCase{"LongerThanTheCounterCanReach", 16559, 96, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Assembler, RepeatedChunkIsRefusedAndTheReplyStillCompletes) {
  const Bytes body = pattern(500);
  const auto frames = chunks(0x14000000, body);
  // A 500-byte body plus its 8-byte header takes exactly three frames.
  ASSERT_EQ(frames.size(), 3u);
  feed(frames[0], false);
  feed(frames[1], false);
  // The repeated chunk gives no reply and leaves the stored part unchanged, as the correct
  // completion by frames[2] shows.
  EXPECT_FALSE(replyOf(feed(frames[1], false)));
  const auto result = feed(frames[2], false);
  ASSERT_TRUE(replyOf(result));
  EXPECT_EQ(replyOf(result)->bytes, body);
}

TEST_F(Assembler, SkippedChunkNeverCompletesUntilANewFirstChunk) {
  const auto frames = chunks(0x14000000, pattern(500));
  feed(frames[0], false);
  EXPECT_FALSE(replyOf(feed(frames[2], false)));  // refused: not the next offset
  EXPECT_FALSE(replyOf(feed(frames[1], false)));  // taken, but the third is gone
  EXPECT_TRUE(assembler.hasPartialReply());
  // A new first chunk of a one-byte body replaces the stuck partial reply and completes at once.
  const auto next = chunks(0x18000000, Bytes{7});
  const auto result = feed(next[0], false);
  ASSERT_TRUE(replyOf(result));
  EXPECT_EQ(replyOf(result)->address, 0x18000000u);
}

TEST_F(Assembler, LaterChunkWithoutAFirstChunkIsDropped) {
  const auto frames = chunks(0x14000000, pattern(500));
  EXPECT_FALSE(replyOf(feed(frames[1], false)));
  EXPECT_FALSE(assembler.hasPartialReply());
}

TEST_F(Assembler, WrongChecksumIsUsedAllTheSame) {
  auto frames = chunks(0x14000000, Bytes{1, 2, 3});
  // One bit of byte 7 is flipped, yet the reply still holds the original three bytes.
  frames[0][7] ^= 0x01;
  const auto result = feed(frames[0], false);
  ASSERT_TRUE(replyOf(result));
  EXPECT_EQ(replyOf(result)->bytes, (Bytes{1, 2, 3}));
}

TEST_F(Assembler, DirectFrameIsHandedOnAtOnceAndKeepsAPartialReply) {
  const Bytes body = pattern(300);
  const auto frames = chunks(0x14000000, body);
  feed(frames[0], false);
  // A direct frame gives an empty reply for its own address at once, while the 300-byte reply
  // waits for frames[1].
  const auto direct = feed(buildDirectFrame(0x12000000, 0x11), false);
  ASSERT_TRUE(replyOf(direct));
  EXPECT_EQ(replyOf(direct)->address, 0x12000000u);
  EXPECT_TRUE(replyOf(direct)->bytes.empty());
  EXPECT_TRUE(assembler.hasPartialReply());
  const auto result = feed(frames[1], false);
  ASSERT_TRUE(replyOf(result));
  EXPECT_EQ(replyOf(result)->bytes, body);
}

TEST_F(Assembler, NibbleReplyIsHandedOnAsItArrived) {
  const Bytes frame = buildNibbleFrame(0x3800, Bytes{0xAB});
  const auto result = feed(frame);
  ASSERT_TRUE(replyOf(result));
  // The reply is the frame without its first 13 bytes and its last byte.
  EXPECT_EQ(replyOf(result)->bytes, Bytes(frame.begin() + 13, frame.end() - 1));
}

TEST_F(Assembler, UnsupportedProductGetsTheRawMessageAndKeepsAPartialReply) {
  const auto frames = chunks(0x14000000, pattern(300));
  feed(frames[0], false);
  // With the third argument false, the frame minus its last byte comes back at address 0, and the
  // partial reply survives.
  const auto raw = assembler.handle(frames[1], false, false);
  ASSERT_TRUE(replyOf(raw));
  EXPECT_EQ(replyOf(raw)->address, 0u);
  EXPECT_EQ(replyOf(raw)->bytes, Bytes(frames[1].begin(), frames[1].end() - 1));
  EXPECT_TRUE(assembler.hasPartialReply());
}

TEST_F(Assembler, BootAddressGivesAnAcknowledgementNotAReply) {
  // The body is read as code 0x0A 0x00 = 10 and status 0x01 0x00 = 1, low byte first.
  const auto frames = chunks(0x500000B, Bytes{0x0A, 0x00, 0x01, 0x00});
  const auto result = feed(frames[0], true);
  const auto* ack = std::get_if<BootAcknowledgement>(&result);
  ASSERT_NE(ack, nullptr);
  EXPECT_EQ(ack->code, 10);
  EXPECT_EQ(ack->status, 1);
}

TEST_F(Assembler, EmptyBodyAtACompressingAddressIsAnEmptyReply) {
  // An empty body with compression on gives an empty reply rather than a failed decompression.
  const auto result = feed(chunks(0x11000000, {})[0], true);
  ASSERT_TRUE(replyOf(result));
  EXPECT_TRUE(replyOf(result)->bytes.empty());
}

TEST_F(Assembler, MalformedRepliesAreIgnored) {
  struct Case {
    const char* name;
    Bytes frame;
  };
  Bytes corruptLzo = *buildChunkFrame(0x12, stream(0x10000000, pattern(40)), 0);  // not LZO data
  Bytes negative = stream(0x10000000, Bytes{1});
  // Byte 7 is the high byte of the length, so 0x80 makes it negative as a signed 32-bit value.
  negative[7] = 0x80;  // body length < 0
  Bytes oversized = stream(0x10000000, Bytes{1});
  // Byte 5 is the length's second byte: 0x41 × 256 + 1 = 16641.
  oversized[5] = 0x41;  // body length 16641: more than a chunk at the last offset can end
  Bytes headerless = *buildChunkFrame(0x12, Bytes{1, 2, 3, 4, 5}, 0);  // first chunk shorter than its header
  Bytes truncated = chunks(0x10000000, pattern(10))[0];
  // Only the first 12 bytes of the frame are kept.
  truncated.resize(12);
  Bytes boot = *buildChunkFrame(0x12, stream(0x500000C, Bytes{1, 2}), 0);  // acknowledgement without its word
  const Case cases[] = {
      {"corrupt LZO body", corruptLzo},
      {"negative length", *buildChunkFrame(0x12, negative, 0)},
      {"oversized length", *buildChunkFrame(0x12, oversized, 0)},
      {"first chunk without stream header", headerless},
      {"truncated frame", truncated},
      {"short boot acknowledgement", boot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = feed(c.frame, true);
    // Each malformed frame gives std::monostate: no reply and no acknowledgement.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
  }
}

}  // namespace
}  // namespace zr
