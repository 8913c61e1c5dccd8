#include "link/SysExFrame.h"

#include <algorithm>

namespace zr {

using namespace sysex;

int EncodeToMIDSysEx(std::uint8_t* dst, const std::uint8_t* src, std::uint16_t n) {
  unsigned sum = 0;
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::uint8_t high = src[i] >> 4;
    const std::uint8_t low = src[i] & 0x0F;
    dst[2 * i] = high;
    dst[2 * i + 1] = low;
    sum += high + low;
  }
  return static_cast<int>(sum & 0x7F);
}

int DecodeToMIDSysEx(std::uint8_t* dst, std::uint16_t capacity, const std::uint8_t* src, std::uint16_t n) {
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
  frame.push_back(type & 0x7F);
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<std::uint8_t>(address >> shift));
}

std::uint32_t readBigEndian32(std::span<const std::uint8_t> bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         std::uint32_t{bytes[3]};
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
  for (std::uint8_t byte : payload) {
    frame.push_back(byte >> 4);
    frame.push_back(byte & 0x0F);
  }
  // Checksum: each covered byte counts one more than its value.
  unsigned sum = 0;
  for (std::size_t i = 1; i < frame.size(); ++i) sum += frame[i] + 1u;
  const std::uint8_t checksum = static_cast<std::uint8_t>(sum);
  frame.push_back(checksum >> 4);
  frame.push_back(checksum & 0x0F);
  frame.push_back(kEnd);
  return frame;
}

std::optional<std::vector<std::uint8_t>> buildChunkFrame(std::uint8_t type, std::span<const std::uint8_t> stream,
                                                         std::size_t offset) {
  if (stream.size() > kMaxStreamLength || offset >= stream.size()) return std::nullopt;
  const std::size_t count = std::min(CHUNK_PAYLOAD_MAX, stream.size() - offset);
  std::vector<std::uint8_t> frame(kChunkDataOffset + 2 * count + 1, 0);
  frame[0] = kStart;
  std::copy(kChunkHeader.begin(), kChunkHeader.end(), frame.begin() + 1);
  frame[kChunkTypeOffset] = type & 0x7F;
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
  if (message.size() < kDirectFrameSize || !isSyncMessage(message)) return std::nullopt;
  DirectFrame frame;
  frame.type = message[kDirectTypeOffset];
  frame.address = readBigEndian32(message.subspan(kDirectAddressOffset, 4));
  frame.payload = message.subspan(kDirectPayloadOffset, message.size() - kDirectFrameSize);
  return frame;
}

std::optional<ChunkFrame> parseChunkFrame(std::span<const std::uint8_t> message) {
  // The header up to the first data byte must be there, and the nibbles end
  // at the first F7 (or at the end of what arrived).
  if (message.size() <= kChunkDataOffset) return std::nullopt;
  const auto data = message.subspan(kChunkDataOffset);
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
  frame.checksumOk = sum == message[kChunkChecksumOffset];
  return frame;
}

}  // namespace zr
