/*
 * Translates between messages the host sends and the virtual device's view of them, and turns the
 * device's replies into wire frames. An incoming stream body is LZO-decompressed when
 * deviceCompresses allows it. A reply is compressed by the same rule, then given a little-endian
 * address and length header and split into stream frames. Any wire faults the reply asks for are
 * applied last. LZO is initialised once per process before any pack or unpack.
 */
#include "virtual/VirtualDeviceProtocol.h"

#include "virtual/VirtualBytes.h"

#include <lzo/lzo1x.h>

#include <mutex>

namespace zr::virt {

namespace {

// lzo_init must run before any other LZO call, and call_once keeps that true when several threads
// reach pack or unpack first at the same moment.
void lzoReady() {
  static std::once_flag once;
  std::call_once(once, [] { lzo_init(); });
}

std::vector<std::uint8_t> pack(std::span<const std::uint8_t> body) {
  lzoReady();
  // Sized for LZO1X-1's worst-case growth on input that does not compress, so compression cannot
  // write past the buffer; the buffer is cut to the real length afterward.
  std::vector<std::uint8_t> out(body.size() + body.size() / 16 + 64 + 3);
  std::vector<std::uint8_t> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint length = out.size();
  lzo1x_1_compress(body.data(), body.size(), out.data(), &length, work.data());
  out.resize(length);
  return out;
}

std::optional<std::vector<std::uint8_t>> unpack(std::span<const std::uint8_t> packed) {
  lzoReady();
  if (packed.empty()) return std::nullopt;
  // Output is capped at 64 KiB. A body that would decompress beyond that, or any malformed input,
  // makes lzo1x_decompress_safe fail and yields nullopt.
  std::vector<std::uint8_t> out(64 * 1024);
  lzo_uint length = out.size();
  if (lzo1x_decompress_safe(packed.data(), packed.size(), out.data(), &length, nullptr) != LZO_E_OK)
    return std::nullopt;
  out.resize(length);
  return out;
}

bool isBootUpdateAddress(std::uint32_t address) {
  return address == 0x3800 || address == 0x3900 || (address >= 0x500000A && address <= 0x500000D);
}

}  // namespace

bool deviceCompresses(std::uint32_t address, bool compressionOn) {
  return compressionOn && !isBootUpdateAddress(address);
}

DeviceMessage readStreamMessage(const StreamMessage& message, bool compressionOn) {
  DeviceMessage read;
  read.address = message.address;
  read.type = message.type;
  // Empty bodies are never decompressed. A body that fails to decompress is kept raw, with
  // bodyUnreadable set, rather than dropped.
  if (deviceCompresses(message.address, compressionOn) && !message.body.empty()) {
    if (auto plain = unpack(message.body)) {
      read.body = std::move(*plain);
    } else {
      read.bodyUnreadable = true;
      read.body = message.body;
    }
  } else {
    read.body = message.body;
  }
  return read;
}

DeviceMessage readDirectMessage(const ReadFrame& frame) {
  DeviceMessage read;
  read.direct = true;
  read.address = frame.address;
  read.type = frame.type;
  read.body = frame.address == 0x3800 ? frame.joined : frame.payload;
  return read;
}

std::vector<std::vector<std::uint8_t>> encodeReply(const Reply& reply, bool compressionOn) {
  if (reply.direct) return {makeDirectFrame(reply.type, reply.address, reply.body)};

  std::vector<std::uint8_t> body = reply.body;
  if (deviceCompresses(reply.address, compressionOn) && !body.empty()) {
    body = pack(body);
    if (reply.faults.corruptBody) body.resize(body.size() > 3 ? body.size() - 3 : 0);  // end marker gone
  }
  std::vector<std::uint8_t> stream;
  appendLe(stream, reply.address, 4);
  // Stream layout: a 4-byte address, a 4-byte body length, then the body after compression. A
  // lengthField fault replaces only the length, cut to 32 bits.
  appendLe(stream, reply.faults.lengthField ? static_cast<std::uint32_t>(*reply.faults.lengthField)
                                            : static_cast<std::uint32_t>(body.size()),
           4);
  stream.insert(stream.end(), body.begin(), body.end());
  auto frames = makeStreamFrames(reply.type, stream);

  const ReplyFaults& f = reply.faults;
  // Faults apply in this order, and each index counts the frames as the earlier faults left them.
  // For example, duplicateChunk 1 followed by dropChunk 1 removes one of the two copies, so the
  // list ends up unchanged. Indices out of range are ignored.
  const auto valid = [&](const std::optional<std::size_t>& i) { return i && *i < frames.size(); };
  // Byte 7 is raised by one and masked to 7 bits, so 0x7F wraps to 0x00 and the byte stays below
  // 0x80.
  if (valid(f.corruptChecksum)) frames[*f.corruptChecksum][7] = (frames[*f.corruptChecksum][7] + 1) & 0x7F;
  if (valid(f.oddNibbleCount)) {
    auto& frame = frames[*f.oddNibbleCount];
    frame.insert(frame.end() - 1, 0x05);
  }
  if (valid(f.truncateChunk)) frames[*f.truncateChunk].resize(12);
  if (f.swapWithNext && *f.swapWithNext + 1 < frames.size())
    std::swap(frames[*f.swapWithNext], frames[*f.swapWithNext + 1]);
  if (valid(f.duplicateChunk))
    frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(*f.duplicateChunk), frames[*f.duplicateChunk]);
  if (valid(f.dropChunk)) frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(*f.dropChunk));
  // Here an index equal to the frame count is allowed, which puts the direct frame after the last
  // chunk.
  if (f.directFrameBefore && *f.directFrameBefore <= frames.size())
    frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(*f.directFrameBefore), makeDirectFrame(0x11, 0x12000000));
  return frames;
}

Reply handshakeAnswer() {
  Reply reply;
  reply.address = kHandshakeRequest;
  reply.type = 0x11;
  reply.direct = true;
  return reply;
}

}  // namespace zr::virt
