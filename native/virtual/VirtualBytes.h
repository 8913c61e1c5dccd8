#pragma once
// Byte order of the virtual device's own payloads: every number
// little-endian, floats as IEEE-754 singles, texts zero-padded.
//
// Pure functions; callable from any thread.

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zr::virt {

using Bytes = std::vector<std::uint8_t>;

inline void appendLe(Bytes& out, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void appendFloat(Bytes& out, float value) { appendLe(out, std::bit_cast<std::uint32_t>(value), 4); }

// The caller checks that four bytes are there.
inline std::int32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(value);
}

inline float readFloat(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(readLe32(bytes, offset)));
}

// A zero-padded text field of `length` bytes (cut when longer).
inline Bytes textField(const std::string& text, std::size_t length) {
  Bytes field(text.begin(), text.end());
  field.resize(length, 0);
  return field;
}

}  // namespace zr::virt
