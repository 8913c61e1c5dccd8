/*
 * Builds outgoing device messages and cuts them into chunk frames. make() checks the type, records
 * whether the body is a value write and its key, compresses the body with LZO when asked, and lays
 * out the stream as address, length and payload. The send path then calls takeNextChunk
 * repeatedly, each call building one frame from bytesSent onward until sendState reaches 2.
 * supersedes lets the queue drop an older value write that a newer one replaces.
 */
#include "link/ZrMIDIMessage.h"

#include "link/SysExFrame.h"
#include "link/ValueWrites.h"
#include "link/ZrFileLog.h"
#include "link/ZrLzo.h"
#include "common/ByteOrder.h"

namespace zr {

bool isBootAddress(std::uint32_t address) {
  return address == 0x3800 || address == 0x3900 || (address >= 0x500000A && address <= 0x500000D);
}

// Clearing bit 13 lets both handshake addresses match; for example 0x12002000 & ~0x2000 gives
// 0x12000000, while any other extra bit fails.
bool isHandshakeAddress(std::uint32_t address) { return (address & ~std::uint32_t{0x2000}) == kHandshakeAddress; }

bool isDeduplicationExempt(std::uint32_t address) {
  return address == 0x1000001 || (address >= 0x1010000 && address <= 0x1010004) || address == 0x4000000 ||
         address == 0x5000001;
}

std::optional<ZrMIDIMessage> ZrMIDIMessage::make(std::uint32_t address, std::span<const std::uint8_t> body,
                                                 std::uint8_t type, bool compressOn) {
  ZrFileLog::instance().Log("ZrMIDIMessage-----1");
  if (type > sysex::kMaxFrameType) return std::nullopt;
  ZrMIDIMessage message;
  message.address = address;
  message.messageType = type;
  // The key is taken from the plain body, before compression, so supersedes compares uncompressed
  // keys.
  if (const auto keySize = valueWriteKeySize(address, type, body)) {
    message.setsValue = true;
    message.target.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(*keySize));
  }

  std::vector<std::uint8_t> packed;
  std::span<const std::uint8_t> payload = body;
  // An empty body is never compressed; its stream is just the two 32-bit header fields.
  if (compressOn && !body.empty()) {
    ZrFileLog::instance().Log("ZrMIDIMessage-----3");
    packed = lzoCompress(body);
    payload = packed;
  }
  // The limit is checked after compression, since the packed size is what the chunk counters must
  // count.
  if (payload.size() > sysex::kMaxStreamBody) return std::nullopt;

  message.encodedStream.reserve(sysex::kStreamHeaderSize + payload.size());
  byte_order::appendLe32(message.encodedStream, address);
  byte_order::appendLe32(message.encodedStream, static_cast<std::uint32_t>(payload.size()));
  message.encodedStream.insert(message.encodedStream.end(), payload.begin(), payload.end());
  message.streamLength = static_cast<std::uint16_t>(message.encodedStream.size());
  return message;
}

bool ZrMIDIMessage::supersedes(const ZrMIDIMessage& older) const {
  return setsValue && older.setsValue && address == older.address && messageType == older.messageType &&
         target == older.target;
}

int ZrMIDIMessage::takeNextChunk(std::vector<std::uint8_t>& frame) {
  frame.clear();
  // A finished message answers SEND_LAST_CHUNK again with an empty frame, so a repeated call sends
  // nothing.
  if (sendState == 2 || bytesSent >= streamLength) {
    sendState = 2;
    return SEND_LAST_CHUNK;
  }
  auto chunk = buildChunkFrame(messageType, encodedStream, bytesSent);
  if (!chunk) {  // cannot happen for a message built by make()
    sendState = 2;
    return SEND_LAST_CHUNK;
  }
  frame = std::move(*chunk);
  const std::size_t remaining = streamLength - bytesSent;
  // A longer stream advances bytesSent by CHUNK_PAYLOAD_MAX per call; a remainder of exactly
  // CHUNK_PAYLOAD_MAX bytes goes out as the last chunk.
  if (remaining > sysex::CHUNK_PAYLOAD_MAX) {
    bytesSent = static_cast<std::uint16_t>(bytesSent + sysex::CHUNK_PAYLOAD_MAX);
    sendState = 1;
    return SEND_CHUNK_SENT;
  }
  bytesSent = streamLength;
  sendState = 2;
  return SEND_LAST_CHUNK;
}

}  // namespace zr
