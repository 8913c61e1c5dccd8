#pragma once
// Reads a clone block's fields back for the tests, by their offsets.

#include <bit>
#include <cstdint>
#include <vector>

#include "audio/CloneBlock.h"

namespace zr::test {

inline std::uint32_t u32At(const CloneBlock& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline float floatAt(const CloneBlock& b, std::size_t at) { return std::bit_cast<float>(u32At(b, at)); }

inline double doubleAt(const CloneBlock& b, std::size_t at) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(u32At(b, at)) |
                               static_cast<std::uint64_t>(u32At(b, at + 4)) << 32);
}

// b0, b1, b2, a1, a2 from `at` (24: pre, 64: post).
inline Biquad biquadAt(const CloneBlock& b, std::size_t at) {
  return {doubleAt(b, at), doubleAt(b, at + 8), doubleAt(b, at + 16), doubleAt(b, at + 24), doubleAt(b, at + 32)};
}

// `count` floats of the IR data from float index `firstFloat`.
inline std::vector<float> irAt(const CloneBlock& b, int firstFloat, int count) {
  std::vector<float> taps(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) taps[i] = floatAt(b, 136 + 4 * static_cast<std::size_t>(firstFloat + i));
  return taps;
}

// The CRC stored at byte 8, high byte first.
inline std::uint16_t storedCrc(const CloneBlock& b) { return static_cast<std::uint16_t>(b[8] << 8 | b[9]); }

inline bool crcHolds(const CloneBlock& b) {
  return crc16Modbus(std::span<const std::uint8_t>(b).subspan(12)) == storedCrc(b);
}

}  // namespace zr::test
