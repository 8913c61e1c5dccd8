#pragma once
// Reassembly buffer of one chunked reply.
//
// Thread safety: used by the MIDI input thread only.

#include <cstdint>
#include <span>
#include <vector>

namespace zr {

struct ZrData {
  std::uint32_t address = 0;
  std::int32_t type = 0;
  std::int32_t totalLength = 0;     // body length from the stream header
  std::int32_t bytesReceived = 0;   // the body offset the next chunk must carry
  std::vector<std::uint8_t> bytes;

  // Appends a chunk that starts exactly at `bytesReceived` (0); any other
  // offset is refused (-1) and changes nothing.
  int putData(std::span<const std::uint8_t> chunk, std::int64_t offset);

  bool complete() const { return bytesReceived >= totalLength; }
};

}  // namespace zr
