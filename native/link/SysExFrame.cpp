/*
 * Builds and parses the device's SysEx frames. Every builder splits bytes into nibbles through
 * writeNibbles, so no byte between F0 and F7 reaches 0x80. Direct frames start with the 13 bytes
 * from appendDirectHeader. Chunked frames carry one slice of a longer stream, with its total
 * length and offset as 7-bit pairs. Parsing recognises a message, exposes a direct frame's fields
 * in place, or rejoins a chunk's nibbles and checks its checksum.
 */
#include "link/SysExFrame.h"

#include <algorithm>

#include "common/ByteOrder.h"

namespace zr {

using namespace sysex;

// Example: byte 0xA7 writes 0x0A then 0x07 and adds 17 to the sum. The caller must provide 2 *
// bytes.size() writable bytes.
unsigned writeNibbles(std::uint8_t* dst, std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (const std::uint8_t byte : bytes) {
    *dst++ = byte >> 4;
    *dst++ = byte & 0x0F;
    sum += (byte >> 4) + (byte & 0x0Fu);
  }
  return sum;
}

unsigned appendNibbles(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  const std::size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  return writeNibbles(out.data() + at, bytes);
}

int EncodeToMIDSysEx(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t n) {
  if (n == 0) return 0;
  // Only the low 7 bits are kept so the checksum fits inside the frame. For example, a nibble sum
  // of 300 gives 44.
  return static_cast<int>(writeNibbles(dst, {src, n}) & 0x7F);
}

int DecodeToMIDSysEx(std::uint8_t* dst, std::uint16_t capacity, const std::uint8_t* src, std::uint16_t n) {
  // With an odd n, only n / 2 pairs are joined and the last nibble is never read.
  if (n == 0 || n > 2u * capacity) return 0;
  unsigned sum = 0;
  for (std::uint16_t i = 0; i < n / 2; ++i) {
    dst[i] = static_cast<std::uint8_t>((src[2 * i] << 4) | src[2 * i + 1]);
    sum += src[2 * i] + src[2 * i + 1];
  }
  return static_cast<int>(sum & 0x7F);
}

namespace {

void appendDirectHeader(std::vector<std::uint8_t>& frame, std::uint32_t address, std::uint8_t type) {
  frame.push_back(kStart);
  frame.insert(frame.end(), kDirectHeader.begin(), kDirectHeader.end());
  // Masked to 7 bits so the type byte stays below 0x80. After the 4 address bytes the header has
  // 13 bytes, and buildDirectFrame's F7 makes the 14 of kDirectFrameSize.
  frame.push_back(type & 0x7F);
  byte_order::appendBe32(frame, address);
}

}  // namespace

std::vector<std::uint8_t> buildDirectFrame(std::uint32_t address, std::uint8_t type) {
  std::vector<std::uint8_t> frame;
  frame.reserve(kDirectFrameSize);
  appendDirectHeader(frame, address, type);
  frame.push_back(kEnd);
  return frame;
}

std::vector<std::uint8_t> buildNibbleFrame(std::uint32_t address, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> frame;
  frame.reserve(2 * payload.size() + kDirectFrameSize + 2);
  appendDirectHeader(frame, address, kNibbleFrameType);
  appendNibbles(frame, payload);
  // Checksum: each covered byte counts one more than its value.
  unsigned sum = 0;
  // Covers every byte after F0, payload nibbles included. The sum is cut to 8 bits and then sent
  // as two nibbles, so both stay below 0x80. A covered byte 0x21 adds 0x22.
  for (std::size_t i = 1; i < frame.size(); ++i) sum += frame[i] + 1u;
  const std::uint8_t checksum = static_cast<std::uint8_t>(sum);
  appendNibbles(frame, {&checksum, 1});
  frame.push_back(kEnd);
  return frame;
}

std::optional<std::vector<std::uint8_t>> buildChunkFrame(std::uint8_t type, std::span<const std::uint8_t> stream,
                                                         std::size_t offset) {
  // An empty stream always fails here, because every offset lies outside it.
  if (stream.size() > kMaxStreamLength || offset >= stream.size()) return std::nullopt;
  const std::size_t count = std::min(CHUNK_PAYLOAD_MAX, stream.size() - offset);
  // Zero-filled so the fields can be assigned by offset. A full 183-byte chunk gives 13 + 366 + 1
  // = 380 bytes.
  std::vector<std::uint8_t> frame(kChunkDataOffset + 2 * count + 1, 0);
  frame[0] = kStart;
  std::copy(kChunkHeader.begin(), kChunkHeader.end(), frame.begin() + 1);
  frame[kChunkTypeOffset] = type & 0x7F;
  // A 400-byte stream stores 16 then 3 (16 + 3 * 128). An offset of 183 stores 55 then 1.
  frame[kChunkLengthOffset] = stream.size() & 0x7F;
  frame[kChunkLengthOffset + 1] = static_cast<std::uint8_t>(stream.size() >> 7);
  frame[kChunkPositionOffset] = offset & 0x7F;
  frame[kChunkPositionOffset + 1] = static_cast<std::uint8_t>(offset >> 7);
  frame[kChunkChecksumOffset] = static_cast<std::uint8_t>(EncodeToMIDSysEx(
      frame.data() + kChunkDataOffset, stream.data() + offset, static_cast<std::uint16_t>(count)));
  frame.back() = kEnd;
  return frame;
}

bool isDeviceFrame(std::span<const std::uint8_t> message) {
  return message.size() >= kMinDeviceFrameSize && message[0] == kStart &&
         (message[1] == kOldProtocol0 || message[1] == kMaker0) &&
         (message[2] == kOldProtocol1 || message[2] == kMaker1);
}

bool isSyncMessage(std::span<const std::uint8_t> message) {
  return message.size() > kDirectHeader.size() &&
         std::equal(kDirectHeader.begin(), kDirectHeader.end(), message.begin() + 1);
}

std::optional<DirectFrame> parseDirectFrame(std::span<const std::uint8_t> message) {
  // Fourteen bytes are the minimum, so the payload (bytes 13 to size - 2) may be empty. The type
  // byte is read without masking.
  if (message.size() < kDirectFrameSize || !isSyncMessage(message)) return std::nullopt;
  DirectFrame frame;
  frame.type = message[kDirectTypeOffset];
  frame.address = byte_order::readBe32(message, kDirectAddressOffset);
  frame.payload = message.subspan(kDirectPayloadOffset, message.size() - kDirectFrameSize);
  return frame;
}

std::optional<ChunkFrame> parseChunkFrame(std::span<const std::uint8_t> message) {
  // The header up to the first data byte must be there, and the nibbles end
  // at the first F7 (or at the end of what arrived).
  if (message.size() <= kChunkDataOffset) return std::nullopt;
  const auto data = message.subspan(kChunkDataOffset);
  // Without an F7 the count runs to the end of the message. Clearing bit 0 drops an odd last
  // nibble, so 7 nibbles give 3 bytes.
  std::size_t nibbles = static_cast<std::size_t>(std::find(data.begin(), data.end(), kEnd) - data.begin());
  nibbles &= ~std::size_t{1};
  ChunkFrame frame;
  frame.type = message[kChunkTypeOffset];
  frame.streamLength = static_cast<std::uint16_t>((message[kChunkLengthOffset] & 0x7F) |
                                                  ((message[kChunkLengthOffset + 1] & 0x7F) << 7));
  frame.offset = static_cast<std::uint16_t>((message[kChunkPositionOffset] & 0x7F) |
                                            ((message[kChunkPositionOffset + 1] & 0x7F) << 7));
  // A frame from the device never holds more nibbles than 16-bit counts allow.
  if (nibbles > 0xFFFE) return std::nullopt;
  frame.bytes.resize(nibbles / 2);
  unsigned sum = 0;
  if (nibbles > 0) {
    sum = static_cast<unsigned>(DecodeToMIDSysEx(frame.bytes.data(), static_cast<std::uint16_t>(frame.bytes.size()),
                                                 data.data(), static_cast<std::uint16_t>(nibbles)));
  }
  // With no nibbles the sum is 0, so an empty chunk passes only when byte 7 is 0.
  frame.checksumOk = sum == message[kChunkChecksumOffset];
  return frame;
}

}  // namespace zr
