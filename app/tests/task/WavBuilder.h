#pragma once
// Small WAV files built byte by byte for the import tests: a RIFF header,
// a "fmt " chunk of a chosen size and format, any chunks, a data chunk whose
// declared size may differ from the bytes present.

#include <cstdint>
#include <string>
#include <vector>

namespace zr::test {

using Bytes = std::vector<uint8_t>;

inline void putLe(Bytes& out, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void putChunk(Bytes& out, const std::string& name, const Bytes& body, int64_t declared = -1) {
  out.insert(out.end(), name.begin(), name.end());
  putLe(out, declared < 0 ? body.size() : static_cast<uint64_t>(declared), 4);
  out.insert(out.end(), body.begin(), body.end());
}

struct WavFormat {
  int channels = 1;
  int rate = 44100;
  int bits = 24;
  int fmtSize = 16;  // 18 and 40 carry an extension size after the 16 bytes
};

inline Bytes fmtBody(const WavFormat& s) {
  Bytes fmt;
  putLe(fmt, s.fmtSize == 40 ? 0xFFFE : 1, 2);
  putLe(fmt, static_cast<uint64_t>(s.channels), 2);
  putLe(fmt, static_cast<uint64_t>(s.rate), 4);
  const int align = s.channels * s.bits / 8;
  putLe(fmt, static_cast<uint64_t>(s.rate * align), 4);
  putLe(fmt, static_cast<uint64_t>(align), 2);
  putLe(fmt, static_cast<uint64_t>(s.bits), 2);
  if (s.fmtSize > 16) putLe(fmt, static_cast<uint64_t>(s.fmtSize - 18), 2);
  fmt.resize(static_cast<std::size_t>(s.fmtSize), 0);
  return fmt;
}

// RIFF/WAVE header, "fmt ", then `chunks` as given (already framed).
inline Bytes wavFile(const WavFormat& format, const Bytes& chunks) {
  Bytes body{'W', 'A', 'V', 'E'};
  putChunk(body, "fmt ", fmtBody(format));
  body.insert(body.end(), chunks.begin(), chunks.end());
  Bytes file{'R', 'I', 'F', 'F'};
  putLe(file, body.size(), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// `count` bytes 1, 2, 3, ... (mod 251, so that samples differ).
inline Bytes ramp(std::size_t count) {
  Bytes b(count);
  for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(1 + i % 251);
  return b;
}

inline Bytes dataChunk(const Bytes& samples, int64_t declared = -1) {
  Bytes c;
  putChunk(c, "data", samples, declared);
  return c;
}

}  // namespace zr::test
