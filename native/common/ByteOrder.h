#pragma once
// Reading and writing fixed-width unsigned numbers in a byte order of their
// own: little-endian (device message headers and fields, firmware images,
// WAV files) and big-endian (the address of a direct frame).
//
// Reads and writes do not check bounds: callers check that `at` plus the
// width lies inside the bytes. Pure functions; callable from any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zr::byte_order {

template <typename T>
T readLe(std::span<const std::uint8_t> bytes, std::size_t at = 0) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[at + i]) << (8 * i));
  return value;
}

template <typename T>
T readBe(std::span<const std::uint8_t> bytes, std::size_t at = 0) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>((value << 8) | bytes[at + i]);
  return value;
}

inline std::uint16_t readLe16(std::span<const std::uint8_t> bytes, std::size_t at = 0) {
  return readLe<std::uint16_t>(bytes, at);
}
inline std::uint32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t at = 0) {
  return readLe<std::uint32_t>(bytes, at);
}
inline std::uint64_t readLe64(std::span<const std::uint8_t> bytes, std::size_t at = 0) {
  return readLe<std::uint64_t>(bytes, at);
}
inline std::uint32_t readBe32(std::span<const std::uint8_t> bytes, std::size_t at = 0) {
  return readBe<std::uint32_t>(bytes, at);
}

template <typename T>
void writeLe(std::span<std::uint8_t> out, std::size_t at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void writeLe16(std::span<std::uint8_t> out, std::size_t at, std::uint16_t value) { writeLe(out, at, value); }
inline void writeLe32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t value) { writeLe(out, at, value); }

inline void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace zr::byte_order
