#pragma once
// The virtual device's normal mode: what a message from the host means once
// reassembled (its body decompressed by the device's address rule) and how
// the device's replies go on the wire, with faults a test can ask for.
// Written apart from the library's codec: it is the reference.
//
// Thread safety: pure functions; callable from any thread.

#include "virtual/VirtualFrames.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zr::virt {

// What can go wrong with one reply on its way to the host. Chunk indices
// count the reply's chunked frames from 0.
struct ReplyFaults {
  std::optional<std::size_t> duplicateChunk;     // sent twice in a row
  std::optional<std::size_t> dropChunk;          // never sent
  std::optional<std::size_t> swapWithNext;       // changes places with the next chunk
  std::optional<std::size_t> corruptChecksum;    // checksum byte off by one
  std::optional<std::size_t> oddNibbleCount;     // a stray nibble before F7
  std::optional<std::size_t> truncateChunk;      // cut after 12 bytes
  std::optional<std::size_t> directFrameBefore;  // a handshake direct frame comes first
  std::optional<std::int64_t> lengthField;       // the stream header's body length, replaced
  bool corruptBody = false;                      // compressed body cut short: not valid LZO
};

struct Reply {
  std::uint32_t address = 0;
  std::uint8_t type = 0x12;
  std::vector<std::uint8_t> body;  // plain; compressed on the wire by the address rule
  bool direct = false;             // a direct frame with the body as its payload
  ReplyFaults faults;
};

// One whole message the host sent, as the device understood it.
struct DeviceMessage {
  std::uint32_t address = 0;
  std::uint8_t type = 0;
  std::vector<std::uint8_t> body;  // plain (decompressed) body; a direct frame's payload
  bool direct = false;
  bool bodyUnreadable = false;     // compressed body that did not decompress
  std::int64_t firstFrameMs = 0;
  std::int64_t lastFrameMs = 0;
};

// The device's own address rule: bodies are LZO-compressed unless the
// address belongs to the boot update or the body is empty.
bool deviceCompresses(std::uint32_t address, bool compressionOn);

// A reassembled stream as the device reads it.
DeviceMessage readStreamMessage(const StreamMessage& message, bool compressionOn);

// A direct frame of the host as the device reads it (0x3800 nibbles joined).
DeviceMessage readDirectMessage(const ReadFrame& frame);

// The handshake: only the boot code (a device in update mode) answers it,
// with a direct frame at the same address; the device in normal mode stays
// silent.
inline constexpr std::uint32_t kHandshakeRequest = 0x12000000;
Reply handshakeAnswer();

// The frames of `reply` in sending order, faults applied.
std::vector<std::vector<std::uint8_t>> encodeReply(const Reply& reply, bool compressionOn);

}  // namespace zr::virt
