/*
 * Packs an estimated clone into the device's fixed block layout and stamps it with a CRC.
 * buildCloneBlock refuses non-finite inputs and oversized post IRs, then zero-fills the block and
 * writes every field from byte 12 on. Through writeIr it resamples each IR into its slots, and
 * only then writes the magic and size and computes the checksum. Numbers are stored byte by byte
 * in little-endian order, whatever the host's byte order.
 */
#include "audio/CloneBlock.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "audio/SampleRateConversion.h"

namespace zr {

namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'T', 'S', 'I'};
constexpr std::size_t kSizeOffset = 4;
constexpr std::size_t kCrcOffset = 8;
constexpr std::size_t kCrcFirstByte = 12;
constexpr std::size_t kIrDataSizeOffset = 20;
constexpr std::size_t kPreFilterOffset = 24;
constexpr std::size_t kPostFilterOffset = 64;
constexpr std::size_t kCurveOffset = 104;
constexpr std::size_t kAmpIrOffsetField = 120;
constexpr std::size_t kAmpIrLengthField = 124;
constexpr std::size_t kPostIrOffsetField = 128;
constexpr std::size_t kPostIrLengthField = 132;
constexpr std::size_t kIrDataOffset = 136;
constexpr std::uint32_t kAmpIrFirstFloat = 0;
constexpr std::uint32_t kPostIrFirstFloat = kAmpIrFirstFloat + kCloneAmpIrSlots;

// 136 header bytes plus 2176 four-byte floats make exactly 8840, so the IR data ends at the
// block's last byte.
static_assert(kIrDataOffset + kCloneIrDataFloats * sizeof(float) == kCloneBlockSize);

// The two 256-entry halves of the table-driven CRC: the high and low byte of
// the register's update for each index.
struct Crc16Tables {
  std::array<std::uint8_t, 256> hi{};
  std::array<std::uint8_t, 256> lo{};
};

// Each index goes through eight reflected shift-and-XOR steps: index 1 becomes 0xC0C1, stored as
// hi 0xC0 and lo 0xC1, while index 0 stays 0.
constexpr Crc16Tables makeCrc16Tables() {
  Crc16Tables t;
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xA001u : crc >> 1;
    t.hi[i] = static_cast<std::uint8_t>(crc >> 8);
    t.lo[i] = static_cast<std::uint8_t>(crc & 0xFFu);
  }
  return t;
}

constexpr Crc16Tables mCRC16Tables = makeCrc16Tables();

template <typename T>
void writeLittleEndian(CloneBlock& block, std::size_t at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void writeFloat(CloneBlock& block, std::size_t at, float value) {
  writeLittleEndian(block, at, std::bit_cast<std::uint32_t>(value));
}

void writeBiquad(CloneBlock& block, std::size_t at, const Biquad& f) {
  const double values[] = {f.b0, f.b1, f.b2, f.a1, f.a2};
  for (double v : values) {
    writeLittleEndian(block, at, std::bit_cast<std::uint64_t>(v));
    at += sizeof(double);
  }
}

bool allFinite(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool isFinite(const Biquad& f) {
  return std::isfinite(f.b0) && std::isfinite(f.b1) && std::isfinite(f.b2) && std::isfinite(f.a1) &&
         std::isfinite(f.a2);
}

// The IR at 44,100 Hz into `slots` floats from float index `firstFloat` of
// the IR data; false when the resampled taps are not all finite.
bool writeIr(CloneBlock& block, std::uint32_t firstFloat, int slots, std::span<const float> ir, float sampleRate) {
  juce::AudioBuffer<float> source(1, static_cast<int>(ir.size()));
  std::copy(ir.begin(), ir.end(), source.getWritePointer(0));
  const auto resampled = convertSampleRate(source, sampleRate, kCloneBlockRate);
  // Slots beyond the resampled length stay zero from the fill, and taps beyond the slot count are
  // dropped. With zero slots nothing is written and the call succeeds.
  const int kept = std::min(resampled->getNumSamples(), slots);
  const std::span<const float> taps(resampled->getReadPointer(0), static_cast<std::size_t>(kept));
  if (!allFinite(taps)) return false;
  for (int i = 0; i < kept; ++i)
    writeFloat(block, kIrDataOffset + (firstFloat + static_cast<std::size_t>(i)) * sizeof(float), taps[i]);
  return true;
}

}  // namespace

std::uint16_t crc16Modbus(std::span<const std::uint8_t> bytes) {
  std::uint8_t hi = 0xFF;
  std::uint8_t lo = 0xFF;
  for (std::uint8_t b : bytes) {
    // The register is held as two bytes. The low byte mixed with the input byte picks the table
    // entry, the old high byte moves down into the low byte, and the entry's high byte becomes the
    // new high byte. Empty input returns 0xFFFF.
    const std::uint8_t index = lo ^ b;
    lo = hi ^ mCRC16Tables.lo[index];
    hi = mCRC16Tables.hi[index];
  }
  return static_cast<std::uint16_t>((hi << 8) | lo);
}

std::unique_ptr<CloneBlock> buildCloneBlock(const Biquad& pre, const Biquad& post, const StaticCurve& curve,
                                            std::span<const float> ampIr, std::span<const float> postIr,
                                            int postIrLength, float sampleRate) {
  const float curveValues[] = {curve.positivePeak, curve.negativePeak, curve.positiveSlope, curve.negativeSlope};
  if (!isFinite(pre) || !isFinite(post) || !allFinite(curveValues) || !allFinite(ampIr) || !allFinite(postIr))
    return nullptr;
  // 128 amp slots plus the post IR must fit in 2176 floats, so postIrLength may be 0 to 2048: 2048
  // fills the IR data exactly, and 2049 is refused.
  if (postIrLength < 0 || kCloneAmpIrSlots + postIrLength > kCloneIrDataFloats) return nullptr;

  auto block = std::make_unique<CloneBlock>();
  block->fill(0);
  writeLittleEndian(*block, kIrDataSizeOffset, static_cast<std::uint32_t>(kCloneIrDataFloats * sizeof(float)));
  writeBiquad(*block, kPreFilterOffset, pre);
  writeBiquad(*block, kPostFilterOffset, post);
  for (std::size_t i = 0; i < std::size(curveValues); ++i)
    writeFloat(*block, kCurveOffset + i * sizeof(float), curveValues[i]);
  writeLittleEndian(*block, kAmpIrOffsetField, kAmpIrFirstFloat);
  writeLittleEndian(*block, kAmpIrLengthField, static_cast<std::uint32_t>(kCloneAmpIrSlots));
  writeLittleEndian(*block, kPostIrOffsetField, kPostIrFirstFloat);
  writeLittleEndian(*block, kPostIrLengthField, static_cast<std::uint32_t>(postIrLength));
  if (!writeIr(*block, kAmpIrFirstFloat, kCloneAmpIrSlots, ampIr, sampleRate) ||
      !writeIr(*block, kPostIrFirstFloat, postIrLength, postIr, sampleRate))
    return nullptr;

  std::copy(std::begin(kMagic), std::end(kMagic), block->begin());
  writeLittleEndian(*block, kSizeOffset, static_cast<std::uint32_t>(kCloneBlockSize));
  // The checksum comes last because it covers every byte from 12 on; the magic and size lie before
  // that range. Unlike every other number in the block, it is stored high byte first.
  const std::uint16_t crc = crc16Modbus(std::span<const std::uint8_t>(*block).subspan(kCrcFirstByte));
  (*block)[kCrcOffset] = static_cast<std::uint8_t>(crc >> 8);
  (*block)[kCrcOffset + 1] = static_cast<std::uint8_t>(crc & 0xFF);
  return block;
}

}  // namespace zr
