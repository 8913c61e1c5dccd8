#pragma once
// One queued outgoing device message and the transport rules for addresses.
//
// Thread safety: a message is owned by one send queue and touched under its
// lock; the address rules are pure.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zr {

// Results of sending one chunk.
inline constexpr int SEND_CHUNK_SENT = 1;
inline constexpr int SEND_LAST_CHUNK = 2;
inline constexpr int SEND_NOT_POSSIBLE = 3;

// Addresses that go out at once as direct frames.
inline constexpr std::uint32_t kNibbleFrameAddress = 0x3800;
inline constexpr std::uint32_t kHandshakeAddress = 0x12000000;
inline constexpr std::uint32_t kHandshakeAddress2 = 0x12002000;

// Boot-update addresses: never compressed, acknowledged by the device.
bool isBootAddress(std::uint32_t address);

// Direct frame without payload: the address with bit 13 cleared is 0x12000000.
bool isHandshakeAddress(std::uint32_t address);

// Addresses whose queued messages are never replaced by newer ones.
bool isDeduplicationExempt(std::uint32_t address);

struct ZrMIDIMessage {
  std::uint32_t address = 0;
  std::uint16_t streamLength = 0;
  std::uint16_t bytesSent = 0;
  std::uint16_t sendState = 0;  // 0 new, 1 chunks pending, 2 last chunk sent
  std::uint8_t messageType = 0;
  std::int32_t messageId = 0;
  std::vector<std::uint8_t> encodedStream;  // address, body length (LE 32-bit each), body
  // A write that only sets a value (link/ValueWrites.h), and what a newer
  // one must match to replace it: the key at the start of its plain body.
  bool setsValue = false;
  std::vector<std::uint8_t> target;

  // Encodes `body`, LZO1X-1 compressed when `compressOn` and not empty.
  // Nothing when the type does not fit a frame (0x80 or more) or the stream
  // would be longer than a chunk header can count.
  static std::optional<ZrMIDIMessage> make(std::uint32_t address, std::span<const std::uint8_t> body,
                                           std::uint8_t type, bool compressOn);

  // True when this (newer) message makes the queued `older` one pointless:
  // both set a value, at the same address, of the same type and target.
  bool supersedes(const ZrMIDIMessage& older) const;

  // Builds the frame of the next chunk into `frame` and advances the
  // counters. Returns SEND_CHUNK_SENT, or SEND_LAST_CHUNK for the last one
  // (also when everything was sent already; `frame` is then empty).
  int takeNextChunk(std::vector<std::uint8_t>& frame);
};

}  // namespace zr
