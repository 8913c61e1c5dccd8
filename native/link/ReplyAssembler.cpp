/*
 * Turns incoming SysEx messages into results. Direct frames become a reply at once, and messages
 * from an unsupported product pass through raw. Chunk frames are reassembled into one stream, held
 * in reassembly_, one stream at a time. The chunk at offset 0 starts a stream with a header
 * carrying the little-endian address and length; later chunks land at their offset minus the
 * header size. A finished body is trimmed to its length, then decompressed, read as a boot
 * acknowledgement, or returned as is. Every failure is logged and gives an empty result.
 */
#include "link/ReplyAssembler.h"

#include "link/SysExFrame.h"
#include "common/ByteOrder.h"
#include "link/ZrFileLog.h"
#include "link/ZrLzo.h"
#include "link/ZrMIDIMessage.h"

namespace zr {

namespace {

juce::String low16(std::uint32_t address) { return juce::String(static_cast<int>(address & 0xFFFF)); }

void log(const juce::String& text) { ZrFileLog::instance().Log(text); }

}  // namespace

ReceiveResult ReplyAssembler::handle(std::span<const std::uint8_t> message, bool compress, bool productSupported) {
  // Direct frames and raw messages leave a reply that is still being
  // reassembled alone: its remaining chunks may follow.
  if (isSyncMessage(message)) {
    const auto frame = parseDirectFrame(message);
    if (!frame) {
      log("direct frame too short: " + juce::String(static_cast<int>(message.size())) + " bytes");
      return {};
    }
    return IncomingReply{frame->address, {frame->payload.begin(), frame->payload.end()}, frame->type};
  }
  // The whole message except its final byte, with address and type 0.
  if (!productSupported) return IncomingReply{0, {message.begin(), message.end() - 1}, 0};
  return handleChunk(message, compress);
}

ReceiveResult ReplyAssembler::handleChunk(std::span<const std::uint8_t> message, bool compress) {
  const auto chunk = parseChunkFrame(message);
  if (!chunk) {
    log("chunk frame too short: " + juce::String(static_cast<int>(message.size())) + " bytes");
    return {};
  }
  if (!chunk->checksumOk) log("crc fail != crcFlag -----");
  log("head->getOffset() -----" + juce::String(chunk->offset));

  // A later chunk with no stream started is dropped. Its offset counts the stream header, so
  // kStreamHeaderSize + 100 lands at body position 100. The putData result is only logged.
  if (chunk->offset != 0) {
    if (!reassembly_) return {};
    const int result = reassembly_->putData(chunk->bytes, std::int64_t{chunk->offset} - static_cast<std::int64_t>(sysex::kStreamHeaderSize));
    log(result == 0 ? "ret == 0 -----1111" : "ret != 0 -----");
  } else {
    // A new first chunk replaces any unfinished reassembly.
    if (chunk->bytes.size() < sysex::kStreamHeaderSize) {
      log("first chunk without a stream header: " + juce::String(static_cast<int>(chunk->bytes.size())) + " bytes");
      return {};
    }
    const std::span<const std::uint8_t> bytes(chunk->bytes);
    // Bytes 0 to 3 hold the address and bytes 4 to 7 the body length. Read as signed, any length
    // of 2^31 or more turns negative and is rejected with those above kMaxReceivedStreamBody.
    const auto length = static_cast<std::int32_t>(byte_order::readLe32(bytes.subspan(4, 4)));
    if (length < 0 || static_cast<std::size_t>(length) > sysex::kMaxReceivedStreamBody) {
      log("reply length out of range: " + juce::String(length));
      return {};
    }
    reassembly_.emplace();
    reassembly_->address = byte_order::readLe32(bytes.first(4));
    reassembly_->type = chunk->type;
    reassembly_->totalLength = length;
    reassembly_->putData(bytes.subspan(sysex::kStreamHeaderSize), 0);
  }

  // Returns empty while chunks are still awaited; the finished stream is handled at once.
  if (!reassembly_->complete()) {
    log("put data address-----" + low16(reassembly_->address) + "   totalLen:" +
        juce::String(reassembly_->totalLength) + " / len:" + juce::String(reassembly_->bytesReceived));
    return {};
  }
  return complete(compress);
}

ReceiveResult ReplyAssembler::complete(bool compress) {
  // Taken out and cleared first, so every branch below leaves the assembler ready for a new
  // stream.
  ZrData data = std::move(*reassembly_);
  reassembly_.reset();
  log("put data finsh address -----" + low16(data.address));
  data.bytes.resize(static_cast<std::size_t>(data.totalLength));  // a longer last chunk carries padding only

  const bool boot = isBootAddress(data.address);
  // Boot addresses are never decompressed, even when compress is set. An empty body is returned
  // without calling the decompressor.
  if (compress && !boot) {
    if (data.bytes.empty()) return IncomingReply{data.address, {}, data.type};
    auto plain = lzoDecompress(data.bytes, LZO_SCRATCH_SIZE);
    if (!plain) {
      log("deCompress failed address -----" + low16(data.address) + " len:" + juce::String(data.totalLength));
      return {};
    }
    return IncomingReply{data.address, std::move(*plain), data.type};
  }

  log("not deCompress  ----- ");
  if (boot) {
    if (data.bytes.size() < 4) {
      log("boot acknowledgement too short");
      return {};
    }
    // Little-endian: the bytes 01 00 02 00 give 1 for the low half and 2 for the high half.
    const std::uint32_t word = byte_order::readLe32(data.bytes);
    return BootAcknowledgement{static_cast<std::uint16_t>(word & 0xFFFF), static_cast<std::uint16_t>(word >> 16)};
  }
  return IncomingReply{data.address, std::move(data.bytes), data.type};
}

}  // namespace zr
