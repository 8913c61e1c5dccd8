/*
 * Checks buildCloneBlock's byte layout and the CRC over it. Fields are read back at fixed offsets
 * through the CloneBlockFields helpers: the header, the CRC at bytes 8 and 9, the biquads at 24
 * and 64, the curve at 104 to 116, the header words at 120 to 132, and the IR floats from 136. The
 * tests cover the known bytes of the unit case, the resampling of IRs into their slots, and
 * refusal of non-finite input.
 */
#include "audio/CloneBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string_view>
#include <vector>

#include "CloneBlockFields.h"
#include "TestSignals.h"

namespace zr {
namespace {

using test::doubleAt;
using test::floatAt;
using test::storedCrc;
using test::u32At;

// A unit impulse scaled by `value`, with every other tap zero.
std::vector<float> impulse(int length, float value) {
  std::vector<float> v(static_cast<std::size_t>(length), 0.0f);
  v[0] = value;
  return v;
}

constexpr StaticCurve kUnitCurve{1.0f, 1.0f, 1.0f, 1.0f};

// The block of unit filters at 44.1 kHz, the device's own reference case.
std::unique_ptr<CloneBlock> unitBlock(int postIrLength = 2048) {
  // The amp IR has 128 taps led by 1.0, and the post IR has postIrLength taps led by 4.0.
  return buildCloneBlock(kPassThroughBiquad, kPassThroughBiquad, kUnitCurve, impulse(128, 1.0f),
                         impulse(postIrLength, 4.0f), postIrLength, 44100.0f);
}

TEST(Crc16Modbus, GivesTheCheckValueForTheNineDigits) {
  constexpr std::string_view digits = "123456789";
  const std::vector<std::uint8_t> bytes(digits.begin(), digits.end());
  // 0x4B37 is the published CRC-16/MODBUS check value for the ASCII digits 1 to 9. Empty input
  // leaves the initial value 0xFFFF.
  EXPECT_EQ(crc16Modbus(bytes), 0x4B37);
  EXPECT_EQ(crc16Modbus({}), 0xFFFF);
}

TEST(CloneBlock, UnitFiltersAt44100GiveTheKnownBytes) {
  const auto block = unitBlock();
  ASSERT_NE(block, nullptr);
  const CloneBlock& b = *block;
  const std::uint8_t head[] = {0x56, 0x54, 0x53, 0x49, 0x88, 0x22, 0x00, 0x00};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(b[i], head[i]) << i;
  // The stored CRC, high byte first.
  EXPECT_EQ(b[8], 0x41);
  EXPECT_EQ(b[9], 0xA0);
  for (std::size_t i = 10; i < 20; ++i) EXPECT_EQ(b[i], 0) << i;
  const std::uint8_t irDataSize[] = {0x00, 0x22, 0x00, 0x00};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(b[20 + i], irDataSize[i]);
  // The byte sum of the whole block gives a compact check of all bytes not compared one by one.
  EXPECT_EQ(std::accumulate(b.begin(), b.end(), 0), 2772);
  const std::uint8_t one[] = {0x00, 0x00, 0x80, 0x3F};
  const std::uint8_t four[] = {0x00, 0x00, 0x80, 0x40};
  for (std::size_t i = 0; i < 4; ++i) {
    // Little-endian floats: 1.0 starts the amp IR at byte 136, and 4.0 starts the post IR at 648 =
    // 136 + 4 × 128, right after the 128 amp slots.
    EXPECT_EQ(b[136 + i], one[i]);
    EXPECT_EQ(b[648 + i], four[i]);
  }
  EXPECT_EQ(crc16Modbus(std::span<const std::uint8_t>(b).subspan(12)), storedCrc(b));
}

TEST(CloneBlock, HeaderWordsNameBothIrsAndTheShortModeShortensThePostIr) {
  for (const int postIrLength : {2048, 512}) {
    const auto block = unitBlock(postIrLength);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(u32At(*block, 120), 0u);
    EXPECT_EQ(u32At(*block, 124), 128u);
    EXPECT_EQ(u32At(*block, 128), 128u);
    // The last header word follows the post IR length, 2048 or 512 in the short mode.
    EXPECT_EQ(u32At(*block, 132), static_cast<std::uint32_t>(postIrLength));
  }
}

TEST(CloneBlock, CarriesBiquadsAndCurveAsGiven) {
  const Biquad pre{0.5, -0.25, 0.125, -1.5, 0.75};
  const Biquad post = highPass40(48000.0f);
  const StaticCurve curve{0.8f, 0.6f, 3.0f, 2.0f};
  const auto block = buildCloneBlock(pre, post, curve, impulse(128, 1.0f), impulse(2048, 4.0f), 2048, 48000.0f);
  ASSERT_NE(block, nullptr);
  const double preValues[] = {pre.b0, pre.b1, pre.b2, pre.a1, pre.a2};
  const double postValues[] = {post.b0, post.b1, post.b2, post.a1, post.a2};
  for (std::size_t i = 0; i < 5; ++i) {
    // Each biquad stores five 8-byte doubles, so the pre coefficients run from byte 24 to 63 and
    // the post coefficients from 64 to 103.
    EXPECT_EQ(doubleAt(*block, 24 + 8 * i), preValues[i]);
    EXPECT_EQ(doubleAt(*block, 64 + 8 * i), postValues[i]);
  }
  EXPECT_EQ(floatAt(*block, 104), 0.8f);
  EXPECT_EQ(floatAt(*block, 108), 0.6f);
  EXPECT_EQ(floatAt(*block, 112), 3.0f);
  EXPECT_EQ(floatAt(*block, 116), 2.0f);
}

TEST(CloneBlock, ChangingAByteFromTwelveOnChangesTheCrcAndTheFirstTwelveDoNot) {
  const auto block = unitBlock();
  ASSERT_NE(block, nullptr);
  const std::uint16_t crc = storedCrc(*block);
  // Bytes from the first one covered by the CRC, inside the IR and the last one.
  for (std::size_t at : {std::size_t{12}, std::size_t{137}, kCloneBlockSize - 1}) {
    CloneBlock changed = *block;
    changed[at] ^= 0x01;
    EXPECT_NE(crc16Modbus(std::span<const std::uint8_t>(changed).subspan(12)), crc) << at;
  }
  // The first 12 bytes, which include the CRC field itself, lie outside the checksum.
  for (std::size_t at = 0; at < 12; ++at) {
    CloneBlock changed = *block;
    changed[at] ^= 0xFF;
    EXPECT_EQ(crc16Modbus(std::span<const std::uint8_t>(changed).subspan(12)), crc) << at;
  }
}

struct SlotCase {
  float rate;
  int ampTaps;
  int postTaps;
};

class CloneBlockSlots : public ::testing::TestWithParam<SlotCase> {};

TEST_P(CloneBlockSlots, IrsResampledTo44100FillTheirShareOfTheSlotsAndLeaveTheRestZero) {
  const SlotCase c = GetParam();
  // Noise, so that every resampled tap is non-zero.
  std::vector<float> amp = test::noise(128, 1), post = test::noise(2048, 2);
  const auto block = buildCloneBlock(kPassThroughBiquad, kPassThroughBiquad, kUnitCurve, amp, post, 2048, c.rate);
  ASSERT_NE(block, nullptr);
  auto countFilled = [&](int firstFloat, int slots) {
    int filled = 0;
    for (int i = 0; i < slots; ++i) filled += floatAt(*block, 136 + 4 * static_cast<std::size_t>(firstFloat + i)) != 0.0f;
    return filled;
  };
  EXPECT_EQ(countFilled(0, 128), c.ampTaps);
  EXPECT_EQ(countFilled(128, 2048), c.postTaps);
  // The post slots past the resampled length must stay zero.
  for (int i = c.postTaps; i < 2048; ++i) ASSERT_EQ(floatAt(*block, 136 + 4 * static_cast<std::size_t>(128 + i)), 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(, CloneBlockSlots,
                         ::testing::Values(SlotCase{44100.0f, 128, 2048}, SlotCase{48000.0f, 117, 1881},
                                           SlotCase{96000.0f, 58, 940}),
                         [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param.rate)); });

TEST(CloneBlock, NothingWhenAValueOrATapIsNotFinite) {
  const std::vector<float> amp = impulse(128, 1.0f), post = impulse(2048, 4.0f);
  Biquad nanBiquad = kPassThroughBiquad;
  nanBiquad.a1 = NAN;
  StaticCurve infCurve = kUnitCurve;
  infCurve.positiveSlope = INFINITY;
  std::vector<float> nanAmp = amp, nanPost = post;
  nanAmp[5] = NAN;
  nanPost[2047] = -INFINITY;
  // Any single non-finite coefficient, curve value or tap makes the build return null.
  EXPECT_EQ(buildCloneBlock(nanBiquad, kPassThroughBiquad, kUnitCurve, amp, post, 2048, 44100.0f), nullptr);
  EXPECT_EQ(buildCloneBlock(kPassThroughBiquad, nanBiquad, kUnitCurve, amp, post, 2048, 44100.0f), nullptr);
  EXPECT_EQ(buildCloneBlock(kPassThroughBiquad, kPassThroughBiquad, infCurve, amp, post, 2048, 44100.0f), nullptr);
  EXPECT_EQ(buildCloneBlock(kPassThroughBiquad, kPassThroughBiquad, kUnitCurve, nanAmp, post, 2048, 44100.0f), nullptr);
  // This case runs at 48000, so the check also holds when the IRs are resampled.
  EXPECT_EQ(buildCloneBlock(kPassThroughBiquad, kPassThroughBiquad, kUnitCurve, amp, nanPost, 2048, 48000.0f), nullptr);
}

}  // namespace
}  // namespace zr
