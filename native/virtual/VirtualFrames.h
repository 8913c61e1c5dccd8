#pragma once
// The virtual device's own reading and writing of the device's SysEx frames.
// Written apart from the library's codec on purpose: the virtual device is
// the reference the library's frames are checked against.
//
// Direct frame:  F0 21 25 7E 'K' 'Q' '-' '9' type addr(4, MSB first) [payload] F7
// Chunked frame: F0 21 25 'X' 'W' 00 00 sum type len(2x7 bit) pos(2x7 bit) nibbles F7
// A chunked stream starts with address and body length, 4 bytes each, LSB first.
//
// Pure functions and a small value class; callable from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zr::virt {

enum class FrameKind { Direct, Chunk, OldProtocol, Foreign };

struct ReadFrame {
  FrameKind kind = FrameKind::Foreign;
  std::uint8_t type = 0;
  // Direct frames.
  std::uint32_t address = 0;
  std::vector<std::uint8_t> payload;  // the bytes between address and F7, as sent
  // Direct frames of the nibble form (address 0x3800) and chunked frames:
  std::vector<std::uint8_t> joined;   // the nibbles joined into bytes
  bool checksumOk = false;
  // Chunked frames.
  std::uint32_t streamLength = 0;
  std::uint32_t offset = 0;
};

ReadFrame readFrame(std::span<const std::uint8_t> frame);

// One message the host sent in chunks, reassembled.
struct StreamMessage {
  std::uint32_t address = 0;
  std::uint8_t type = 0;
  std::vector<std::uint8_t> body;  // as carried: compressed or not
};

// Collects the chunks of one stream at a time; a chunk at offset 0 starts a
// new stream, a chunk at any other offset than the next one is refused.
class StreamAssembler {
public:
  // Returns the message when `chunk` completes it.
  std::optional<StreamMessage> add(const ReadFrame& chunk);
  bool refusedLast() const { return refusedLast_; }

private:
  std::vector<std::uint8_t> stream_;
  std::uint32_t expectedLength_ = 0;
  std::uint8_t type_ = 0;
  bool active_ = false;
  bool refusedLast_ = false;
};

// Frames the device sends.
std::vector<std::uint8_t> makeDirectFrame(std::uint8_t type, std::uint32_t address,
                                          std::span<const std::uint8_t> payload = {});
// The stream (address, body length, body) split into chunked frames of at
// most `chunkSize` stream bytes.
std::vector<std::vector<std::uint8_t>> makeChunkFrames(std::uint8_t type, std::uint32_t address,
                                                       std::span<const std::uint8_t> body,
                                                       std::size_t chunkSize = 183);
// A raw stream (its header already in front) split into chunked frames.
std::vector<std::vector<std::uint8_t>> makeStreamFrames(std::uint8_t type, std::span<const std::uint8_t> stream,
                                                        std::size_t chunkSize = 183);
// The one chunked frame of the stream's `size` bytes at `offset` (both
// counters written in their 14 bits, as the frame holds them).
std::vector<std::uint8_t> makeStreamFrame(std::uint8_t type, std::span<const std::uint8_t> stream, std::size_t offset,
                                          std::size_t size);

}  // namespace zr::virt
