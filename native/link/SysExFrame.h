#pragma once
// The two SysEx framings of the device protocol: direct frames ("KQ-9"
// header, optionally a nibble payload with a checksum) and chunked frames
// ("XW" header, 14-bit counters, nibble payload). Pure functions on bytes;
// callable from any thread.
//
// Offsets count from the F0 start byte; the frame ends with F7 and every
// byte between is below 0x80.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zr {

namespace sysex {

inline constexpr std::uint8_t kStart = 0xF0;
inline constexpr std::uint8_t kEnd = 0xF7;
inline constexpr std::uint8_t kMaker0 = 0x21;
inline constexpr std::uint8_t kMaker1 = 0x25;
inline constexpr std::uint8_t kOldProtocol0 = 0x7E;
inline constexpr std::uint8_t kOldProtocol1 = 0x48;

// Bytes 1..7 of a direct frame.
inline constexpr std::array<std::uint8_t, 7> kDirectHeader = {0x21, 0x25, 0x7E, 'K', 'Q', '-', '9'};
// Bytes 1..4 of a chunked frame.
inline constexpr std::array<std::uint8_t, 4> kChunkHeader = {0x21, 0x25, 'X', 'W'};

// Direct frame layout.
inline constexpr std::size_t kDirectTypeOffset = 8;
inline constexpr std::size_t kDirectAddressOffset = 9;
inline constexpr std::size_t kDirectPayloadOffset = 13;
inline constexpr std::size_t kDirectFrameSize = 14;  // without payload
inline constexpr std::uint8_t kNibbleFrameType = 0x11;

// Chunked frame layout.
inline constexpr std::size_t kChunkChecksumOffset = 7;
inline constexpr std::size_t kChunkTypeOffset = 8;
inline constexpr std::size_t kChunkLengthOffset = 9;   // 2 bytes, 7 bits each, low first
inline constexpr std::size_t kChunkPositionOffset = 11; // 2 bytes, 7 bits each, low first
inline constexpr std::size_t kChunkDataOffset = 13;
inline constexpr std::size_t CHUNK_PAYLOAD_MAX = 183;
inline constexpr std::size_t kFullChunkFrameSize = kChunkDataOffset + 2 * CHUNK_PAYLOAD_MAX + 1;  // 380
// The chunk header counts stream bytes in 14 bits: the stream's length and
// the chunk's offset.
inline constexpr std::size_t kMaxChunkCounter = 0x3FFF;
// A stream starts with the message's address and body length, 4 bytes each,
// little-endian; the body fills the rest.
inline constexpr std::size_t kStreamHeaderSize = 8;
// What is sent: the header states the stream's length, so the counter
// bounds the whole stream.
inline constexpr std::size_t kMaxStreamLength = kMaxChunkCounter;
inline constexpr std::size_t kMaxStreamBody = kMaxStreamLength - kStreamHeaderSize;
// What is received: reassembly goes by the offsets and the body length of
// the stream header, so the counter bounds where the last chunk starts,
// which may still carry a whole chunk.
inline constexpr std::size_t kMaxReceivedStreamBody = kMaxChunkCounter + CHUNK_PAYLOAD_MAX - kStreamHeaderSize;
// Type bytes travel between F0 and F7, so they are 7-bit.
inline constexpr int kMaxFrameType = 0x7F;

// The smallest message the device can send that carries a header.
inline constexpr std::size_t kMinDeviceFrameSize = 5;

}  // namespace sysex

// The one nibble splitter of the protocols: writes each byte of `bytes` as
// two nibbles, high first, to 2 * bytes.size() bytes at dst, and returns the
// sum of the nibbles written.
unsigned writeNibbles(std::uint8_t* dst, std::span<const std::uint8_t> bytes);
// The same, appended to `out`.
unsigned appendNibbles(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes);

// A type the frames can carry: 0 to 0x7F.
inline bool isFrameType(int type) { return type >= 0 && type <= sysex::kMaxFrameType; }

// Nibble-encodes n bytes (high nibble first) into 2n bytes of dst; returns
// the sum of all nibbles & 0x7F.
int EncodeToMIDSysEx(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t n);

// Joins n nibbles of src into n/2 bytes of dst; returns the sum of the
// nibbles read & 0x7F. Writes nothing and returns 0 when n is 0 or more than
// twice the capacity. Callers pass an even n.
int DecodeToMIDSysEx(std::uint8_t* dst, std::uint16_t capacity, const std::uint8_t* src, std::uint16_t n);

// A 14-byte direct frame without payload (0x12000000, 0x12002000).
std::vector<std::uint8_t> buildDirectFrame(std::uint32_t address, std::uint8_t type);

// A direct frame carrying `payload` as nibbles plus a checksum (0x3800).
std::vector<std::uint8_t> buildNibbleFrame(std::uint32_t address, std::span<const std::uint8_t> payload);

// The chunked frame for the stream bytes starting at `offset`: at most
// CHUNK_PAYLOAD_MAX bytes. Nothing when the stream is longer than the
// counters can describe or the offset lies outside it.
std::optional<std::vector<std::uint8_t>> buildChunkFrame(std::uint8_t type, std::span<const std::uint8_t> stream,
                                                         std::size_t offset);

// A message of the device: F0, then 0x7E or 0x21, then 0x48 or 0x25.
bool isDeviceFrame(std::span<const std::uint8_t> message);

// A direct frame: bytes 1..7 are the direct header.
bool isSyncMessage(std::span<const std::uint8_t> message);

struct DirectFrame {
  std::uint32_t address = 0;
  std::uint8_t type = 0;
  std::span<const std::uint8_t> payload;  // bytes 13 .. size-2, as they arrived
};

// Reads a direct frame; nothing when it is shorter than 14 bytes.
std::optional<DirectFrame> parseDirectFrame(std::span<const std::uint8_t> message);

struct ChunkFrame {
  std::uint8_t type = 0;
  std::uint16_t streamLength = 0;
  std::uint16_t offset = 0;
  std::vector<std::uint8_t> bytes;  // decoded stream bytes
  bool checksumOk = false;
};

// Reads a chunked frame: the nibbles from offset 13 up to the first F7, an
// odd last nibble left out. Nothing when the header is incomplete.
std::optional<ChunkFrame> parseChunkFrame(std::span<const std::uint8_t> message);

}  // namespace zr
