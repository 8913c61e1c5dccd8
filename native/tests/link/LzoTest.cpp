/*
 * Checks the LZO codec and the C tool functions built on it. Test inputs come from two seeded
 * generators: random bytes, which do not compress, and a repeated six-letter word, which
 * compresses well. The tests check round trips, size bounds and capacity limits. They also check
 * that corrupt, truncated or oversized data is refused. For refused tool calls, the output buffer
 * is pre-filled with 0xEE and compared afterwards, which shows that no byte was written.
 */
#include <gtest/gtest.h>

#include <random>

#include "ZrUSBTools.h"
#include "link/ZrLzo.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixed seed makes every run produce the same bytes. Callers pass other seeds so that junk
// inputs differ from the payloads.
Bytes randomBytes(std::size_t n, unsigned seed = 7) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  // Only the low 8 bits of each 32-bit draw are kept.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

Bytes repetitive(std::size_t n) {
  Bytes bytes(n);
  // The index wraps at 6, so the string's terminating zero is never read. For example, i = 7 gives
  // 7 % 6 = 1, which is 'r'.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>("preset"[i % 6]);
  return bytes;
}

struct RoundTripCase {
  const char* name;
  Bytes data;
};

class LzoRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LzoRoundTrip, DecompressGivesBackTheInput) {
  const Bytes& data = GetParam().data;
  const Bytes packed = lzoCompress(data);
  EXPECT_LE(packed.size(), lzoWorstCaseSize(data.size()));
  // The capacity is never below LZO_SCRATCH_SIZE, so the empty and one-byte cases still get a real
  // output buffer.
  const auto plain = lzoDecompress(packed, std::max<std::size_t>(data.size(), LZO_SCRATCH_SIZE));
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, data);
}

INSTANTIATE_TEST_SUITE_P(Payloads, LzoRoundTrip,
                         ::testing::Values(RoundTripCase{"empty", {}}, RoundTripCase{"tiny", {0x42}},
                                           RoundTripCase{"repetitive", repetitive(16000)},
                                           RoundTripCase{"incompressible", randomBytes(5000)},
                                           RoundTripCase{"worstCase", randomBytes(50000)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lzo, RandomInputOfScratchSizeGrowsPastTheScratchBuffer) {
  // Why scratch buffers are sized for the worst case, not 50,000 bytes.
  EXPECT_GT(lzoCompress(randomBytes(50000)).size(), LZO_SCRATCH_SIZE);
}

TEST(Lzo, DecompressionNeverWritesPastItsCapacity) {
  const Bytes packed = lzoCompress(repetitive(1000));
  // One byte short of the true size must fail instead of truncating. Exactly 1000 succeeds, so the
  // capacity is a hard upper bound.
  EXPECT_FALSE(lzoDecompress(packed, 999));
  const auto exact = lzoDecompress(packed, 1000);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), 1000u);
}

TEST(Lzo, CorruptOrTruncatedDataIsRefused) {
  const Bytes packed = lzoCompress(repetitive(3000));
  // Half of a valid stream is refused. So is a valid stream with one extra byte after it, which
  // means the whole input must be consumed exactly.
  EXPECT_FALSE(lzoDecompress(Bytes(packed.begin(), packed.begin() + packed.size() / 2)));
  Bytes trailing = packed;
  trailing.push_back(0);
  EXPECT_FALSE(lzoDecompress(trailing));
  EXPECT_FALSE(lzoDecompress(randomBytes(300, 3)));
  EXPECT_FALSE(lzoDecompress({}));
}

TEST(ToolCompress, RoundTripsThroughTheToolFunctions) {
  const Bytes data = repetitive(4000);
  Bytes packed(ZR_TOOL_BUFFER_SIZE), plain(ZR_TOOL_BUFFER_SIZE);
  const int packedLength = toolStartCompress(data.data(), static_cast<int>(data.size()), packed.data());
  ASSERT_GT(packedLength, 0);
  EXPECT_LT(packedLength, 4000);
  EXPECT_EQ(toolStartDecompress(packed.data(), packedLength, plain.data()), 4000);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), plain.begin()));
}

TEST(ToolCompress, EmptyInputRoundTripsToNothing) {
  Bytes packed(ZR_TOOL_BUFFER_SIZE), plain(ZR_TOOL_BUFFER_SIZE);
  const int packedLength = toolStartCompress(nullptr, 0, packed.data());
  // Even empty input produces three packed bytes, and those decompress to zero bytes.
  EXPECT_EQ(packedLength, 3);
  EXPECT_EQ(toolStartDecompress(packed.data(), packedLength, plain.data()), 0);
}

TEST(ToolCompress, LargestDocumentedInputFitsTheBuffer) {
  const Bytes data = randomBytes(ZR_TOOL_COMPRESS_MAX_INPUT, 11);
  Bytes packed(ZR_TOOL_BUFFER_SIZE);  // exactly the documented size: ASan sees any overflow
  const int packedLength = toolStartCompress(data.data(), static_cast<int>(data.size()), packed.data());
  // Random input grows when packed, so the result is longer than the input but must still fit the
  // documented buffer.
  EXPECT_GT(packedLength, ZR_TOOL_COMPRESS_MAX_INPUT);
  EXPECT_LE(packedLength, ZR_TOOL_BUFFER_SIZE);
}

TEST(ToolCompress, RefusesInputsItCannotHoldWithoutTouchingTheOutput) {
  const Bytes data = randomBytes(ZR_TOOL_COMPRESS_MAX_INPUT + 1);
  // The 0xEE fill is the sentinel checked at the end. Any write by a refused call would change it.
  Bytes out(ZR_TOOL_BUFFER_SIZE, 0xEE);
  EXPECT_EQ(toolStartCompress(data.data(), static_cast<int>(data.size()), out.data()), -1);
  EXPECT_EQ(toolStartCompress(data.data(), -5, out.data()), -1);
  EXPECT_EQ(toolStartCompress(nullptr, 10, out.data()), -1);
  EXPECT_EQ(toolStartCompress(data.data(), 10, nullptr), -1);
  EXPECT_EQ(out, Bytes(ZR_TOOL_BUFFER_SIZE, 0xEE));
}

TEST(ToolDecompress, NonLzoInputGivesMinusOneAndLeavesTheOutputAlone) {
  const Bytes junk = randomBytes(200, 5);
  Bytes out(ZR_TOOL_BUFFER_SIZE, 0xEE);
  EXPECT_EQ(toolStartDecompress(junk.data(), static_cast<int>(junk.size()), out.data()), -1);
  EXPECT_EQ(toolStartDecompress(junk.data(), -1, out.data()), -1);
  EXPECT_EQ(toolStartDecompress(nullptr, 10, out.data()), -1);
  EXPECT_EQ(out, Bytes(ZR_TOOL_BUFFER_SIZE, 0xEE));
}

TEST(ToolDecompress, OutputLargerThanTheBufferIsRefused) {
  // The stream is valid, but it would expand one byte past the buffer, so it must be refused
  // before any overflow.
  const Bytes packed = lzoCompress(repetitive(ZR_TOOL_BUFFER_SIZE + 1));
  Bytes out(ZR_TOOL_BUFFER_SIZE);
  EXPECT_EQ(toolStartDecompress(packed.data(), static_cast<int>(packed.size()), out.data()), -1);
}

}  // namespace
}  // namespace zr
