/*
 * Reads and writes the two SysEx frame layouts the device uses, independently of the library
 * codec. readFrame sorts a frame by its prefix. A direct frame keeps its big-endian address and
 * raw payload, and at address 0x3800 its nibbles are joined and checked. A chunked frame gives its
 * 14-bit length and offset and its joined nibbles. StreamAssembler glues consecutive chunks into
 * one stream and splits off the 8-byte little-endian header. The make functions write the same
 * layouts in reverse, so their output can be read back by these readers.
 */
#include "virtual/VirtualFrames.h"

#include "virtual/VirtualBytes.h"

#include <algorithm>
#include <array>

namespace zr::virt {

namespace {

constexpr std::array<std::uint8_t, 8> kDirectStart = {0xF0, 0x21, 0x25, 0x7E, 'K', 'Q', '-', '9'};
constexpr std::array<std::uint8_t, 5> kChunkStart = {0xF0, 0x21, 0x25, 'X', 'W'};
constexpr std::uint32_t kNibbleAddress = 0x3800;

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Joins nibble pairs (high first); the sum of the nibbles comes back through `sum`.
std::vector<std::uint8_t> joinNibbles(std::span<const std::uint8_t> nibbles, unsigned& sum) {
  std::vector<std::uint8_t> out;
  sum = 0;
  for (std::size_t i = 0; i + 1 < nibbles.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>((nibbles[i] << 4) | (nibbles[i + 1] & 0x0F)));
    sum += nibbles[i] + nibbles[i + 1];
  }
  return out;
}

ReadFrame readDirect(std::span<const std::uint8_t> frame) {
  ReadFrame r;
  r.kind = FrameKind::Direct;
  r.type = frame[8];
  // Frame bytes 9 to 12 hold the address most significant first. The caller has already checked
  // for at least 14 bytes, so these indices and the payload range are in bounds.
  r.address = (std::uint32_t{frame[9]} << 24) | (std::uint32_t{frame[10]} << 16) | (std::uint32_t{frame[11]} << 8) |
              frame[12];
  r.payload.assign(frame.begin() + 13, frame.end() - 1);
  // Outside the nibble form, checksumOk stays false and joined stays empty, so callers must look
  // at the address before trusting either.
  if (r.address == kNibbleAddress && r.payload.size() >= 2) {
    // Checksum over bytes 1..12 and the data nibbles: sum of (b + 1) mod 256.
    const auto data = std::span<const std::uint8_t>(r.payload).first(r.payload.size() - 2);
    unsigned c = 0;
    for (std::size_t i = 1; i <= 12; ++i) c += frame[i] + 1u;
    for (auto b : data) c += b + 1u;
    unsigned ignored = 0;
    r.joined = joinNibbles(data, ignored);
    // The last two payload nibbles carry the checksum, high nibble first. A computed sum of 0x1A3
    // keeps 0xA3, which matches a payload ending 0x0A 0x03.
    const unsigned sent = (unsigned{r.payload[r.payload.size() - 2]} << 4) | r.payload.back();
    r.checksumOk = (c & 0xFF) == sent;
  }
  return r;
}

ReadFrame readChunk(std::span<const std::uint8_t> frame) {
  ReadFrame r;
  r.kind = FrameKind::Chunk;
  r.type = frame[8];
  // Both counters hold the low 7 bits first. Bytes 0x10 then 0x02 give 16 + 2×128 = 272.
  r.streamLength = frame[9] | (std::uint32_t{frame[10]} << 7);
  r.offset = frame[11] | (std::uint32_t{frame[12]} << 7);
  // The nibbles lie between the 13 header bytes and the closing F7.
  auto nibbles = frame.subspan(13, frame.size() - 14);
  unsigned sum = 0;
  r.joined = joinNibbles(nibbles, sum);
  // Byte 7 holds the nibble sum modulo 128. An odd nibble count also fails, because joinNibbles
  // would have dropped the last nibble.
  r.checksumOk = (sum & 0x7F) == frame[7] && nibbles.size() % 2 == 0;
  return r;
}

}  // namespace

ReadFrame readFrame(std::span<const std::uint8_t> frame) {
  // Anything not framed by F0 and F7 comes back Foreign, the ReadFrame default.
  if (frame.size() < 3 || frame.front() != 0xF0 || frame.back() != 0xF7) return {};
  if (frame.size() >= 14 && startsWith(frame, kDirectStart)) return readDirect(frame);
  if (frame.size() >= 14 && startsWith(frame, kChunkStart)) return readChunk(frame);
  // The old-protocol payload keeps everything after F0 and before F7, including the 7E 48 used to
  // recognise it.
  if (frame[1] == 0x7E && frame[2] == 0x48) {
    ReadFrame r;
    r.kind = FrameKind::OldProtocol;
    r.payload.assign(frame.begin() + 1, frame.end() - 1);
    return r;
  }
  return {};
}

std::optional<StreamMessage> StreamAssembler::add(const ReadFrame& chunk) {
  // The flag describes only this call. A non-chunk frame returns nothing without counting as
  // refused.
  refusedLast_ = false;
  if (chunk.kind != FrameKind::Chunk) return std::nullopt;
  // Offset 0 always starts over and drops any half-built stream, even one from a different type.
  if (chunk.offset == 0) {
    stream_.clear();
    expectedLength_ = chunk.streamLength;
    type_ = chunk.type;
    active_ = true;
  } else if (!active_ || chunk.offset != stream_.size() || chunk.streamLength != expectedLength_) {
    refusedLast_ = true;
    return std::nullopt;
  }
  stream_.insert(stream_.end(), chunk.joined.begin(), chunk.joined.end());
  if (stream_.size() < expectedLength_) return std::nullopt;
  active_ = false;
  // The stream must land exactly on its announced length and hold at least the 8 header bytes. A
  // declared length of 0 completes at once and is refused here.
  if (stream_.size() != expectedLength_ || stream_.size() < 8) {
    refusedLast_ = true;
    return std::nullopt;
  }
  StreamMessage m;
  m.address = static_cast<std::uint32_t>(readLe32(stream_, 0));
  m.type = type_;
  const auto bodyLength = static_cast<std::uint32_t>(readLe32(stream_, 4));
  m.body.assign(stream_.begin() + 8, stream_.end());
  // The body length written in the header must agree with the bytes actually received after the
  // header.
  if (bodyLength != m.body.size()) {
    refusedLast_ = true;
    return std::nullopt;
  }
  return m;
}

std::vector<std::uint8_t> makeDirectFrame(std::uint8_t type, std::uint32_t address,
                                          std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> f(kDirectStart.begin(), kDirectStart.end());
  f.push_back(type);
  // The address is written most significant byte first, mirroring readDirect. No checksum is
  // added, and the payload goes out exactly as given.
  for (int shift = 24; shift >= 0; shift -= 8) f.push_back(static_cast<std::uint8_t>(address >> shift));
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(0xF7);
  return f;
}

std::vector<std::vector<std::uint8_t>> makeChunkFrames(std::uint8_t type, std::uint32_t address,
                                                       std::span<const std::uint8_t> body, std::size_t chunkSize) {
  std::vector<std::uint8_t> stream;
  // The stream header is address then body length, 4 bytes each, least significant first. A
  // 400-byte body therefore makes a 408-byte stream.
  appendLe(stream, address, 4);
  appendLe(stream, static_cast<std::int64_t>(body.size()), 4);
  stream.insert(stream.end(), body.begin(), body.end());
  return makeStreamFrames(type, stream, chunkSize);
}

std::vector<std::vector<std::uint8_t>> makeStreamFrames(std::uint8_t type, std::span<const std::uint8_t> stream,
                                                        std::size_t chunkSize) {
  // A chunk size of 0 would never advance the loop, so it is raised to 1.
  chunkSize = std::max<std::size_t>(1, chunkSize);
  std::vector<std::vector<std::uint8_t>> frames;
  // With 408 stream bytes and chunks of 183, frames start at offsets 0, 183 and 366 and carry 183,
  // 183 and 42 bytes. An empty stream gives no frames.
  for (std::size_t offset = 0; offset < stream.size(); offset += chunkSize)
    frames.push_back(makeStreamFrame(type, stream, offset, std::min(chunkSize, stream.size() - offset)));
  return frames;
}

std::vector<std::uint8_t> makeStreamFrame(std::uint8_t type, std::span<const std::uint8_t> stream, std::size_t offset,
                                          std::size_t size) {
  // An offset at or past the end gives a frame with a header and no nibbles.
  const std::size_t n = offset < stream.size() ? std::min(size, stream.size() - offset) : 0;
  std::vector<std::uint8_t> f(kChunkStart.begin(), kChunkStart.end());
  f.push_back(0x00);
  f.push_back(0x00);
  f.push_back(0x00);  // checksum, filled below
  f.push_back(type);
  // Only the low 14 bits of length and offset fit, so values of 16384 or more wrap.
  f.push_back(static_cast<std::uint8_t>(stream.size() & 0x7F));
  f.push_back(static_cast<std::uint8_t>((stream.size() >> 7) & 0x7F));
  f.push_back(static_cast<std::uint8_t>(offset & 0x7F));
  f.push_back(static_cast<std::uint8_t>((offset >> 7) & 0x7F));
  unsigned sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = stream[offset + i];
    f.push_back(b >> 4);
    f.push_back(b & 0x0F);
    sum += (b >> 4) + (b & 0x0F);
  }
  // The checksum is written last because it depends on every nibble emitted above.
  f[7] = static_cast<std::uint8_t>(sum & 0x7F);
  f.push_back(0xF7);
  return f;
}

}  // namespace zr::virt
