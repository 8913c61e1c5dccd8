#pragma once
// Bodies of the host's device commands, built field by field the way the
// application encodes them: numbers little-endian in 4 bytes, floats as
// IEEE-754 singles, texts zero-padded to their field.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zr::test {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::int64_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void putFloat(Bytes& b, float v) { put32(b, std::bit_cast<std::uint32_t>(v)); }

inline Bytes ints(std::initializer_list<std::int64_t> values) {
  Bytes b;
  for (const auto v : values) put32(b, v);
  return b;
}

inline Bytes floats(std::initializer_list<float> values) {
  Bytes b;
  for (const float v : values) putFloat(b, v);
  return b;
}

inline Bytes text(const std::string& s, std::size_t length) {
  Bytes b(s.begin(), s.end());
  b.resize(length, 0);
  return b;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace zr::test
