// Entry points of the pure byte decoders: frames, reply reassembly, LZO
// payloads and firmware images.

#include <algorithm>
#include <vector>

#include "ZrUSBTools.h"
#include "fuzz/FuzzInput.h"
#include "link/FirmwareImage.h"
#include "link/OldProtocolFrames.h"
#include "link/ReplyAssembler.h"
#include "link/SysExFrame.h"
#include "link/ZrBoot.h"
#include "link/ZrLzo.h"

namespace zr::fuzz {

// Runs every frame classifier and parser on the same bytes. Their results are dropped, except
// where a `require` checks a parsed frame's bounds.
void sysexFrames(Input bytes) {
  static_cast<void>(isDeviceFrame(bytes));
  static_cast<void>(isSyncMessage(bytes));
  if (const auto direct = parseDirectFrame(bytes))
    require(direct->payload.size() + sysex::kDirectFrameSize == bytes.size(), "direct payload inside the frame");
  if (const auto chunk = parseChunkFrame(bytes)) {
    // Each chunk byte takes two frame bytes after the data offset, so the decoded bytes can never
    // outrun the frame.
    require(chunk->bytes.size() * 2 + sysex::kChunkDataOffset <= bytes.size(), "chunk bytes inside the frame");
    require(chunk->streamLength <= sysex::kMaxChunkCounter && chunk->offset <= sysex::kMaxChunkCounter,
            "14-bit counters");
  }
  static_cast<void>(old_protocol::isOldProtocolMessage(bytes));
  static_cast<void>(old_protocol::isAcknowledgement(bytes));
  static_cast<void>(old_protocol::queryAnswerFrameDataSize(bytes));
  // The decoder with every capacity a caller might give it.
  if (!bytes.empty() && bytes.size() <= 0xFFFF) {
    // The first byte sets the output capacity, so every capacity from 0 to 255 gets tried.
    const auto capacity = static_cast<std::uint16_t>(bytes[0]);
    std::vector<std::uint8_t> out(capacity);
    // The size is at most 0xFFFF, so the cast cannot wrap. Clearing the lowest bit passes an even
    // length: 7 bytes are given as 6.
    DecodeToMIDSysEx(out.data(), capacity, bytes.data(), static_cast<std::uint16_t>(bytes.size() & ~std::size_t{1}));
  }
}

void replyAssembler(Input bytes) {
  if (bytes.empty()) return;
  // Bit 0 turns on decompression; a set bit 1 marks the stream unsupported. For example, 0x03
  // means compressed and unsupported.
  const bool compress = (bytes[0] & 1) != 0;
  const bool supported = (bytes[0] & 2) == 0;
  ReplyAssembler assembler;
  for (const Input message : splitMessages(bytes.subspan(1))) {
    if (!isDeviceFrame(message)) continue;  // the device's receive path checks this first
    const ReceiveResult result = assembler.handle(message, compress, supported);
    if (const auto* reply = std::get_if<IncomingReply>(&result))
      require(reply->bytes.size() <= std::max<std::size_t>(LZO_SCRATCH_SIZE, message.size()), "reply size bounded");
  }
}

void lzoPayloads(Input bytes) {
  if (const auto plain = lzoDecompress(bytes, LZO_SCRATCH_SIZE))
    require(plain->size() <= LZO_SCRATCH_SIZE, "decompressed size bounded");
  // What the library compresses must come back whole.
  const auto input = bytes.first(std::min<std::size_t>(bytes.size(), ZR_TOOL_COMPRESS_MAX_INPUT));
  const auto packed = lzoCompress(input);
  const auto back = lzoDecompress(packed, LZO_SCRATCH_SIZE);
  require(back.has_value() && std::equal(back->begin(), back->end(), input.begin(), input.end()), "LZO round trip");
  std::vector<std::uint8_t> out(ZR_TOOL_BUFFER_SIZE);
  // The length is capped at 2^30 so it fits the `int` parameter.
  toolStartDecompress(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1u << 30)), out.data());
}

void firmwareImages(Input bytes) {
  static_cast<void>(checkFirmwareFile(bytes));
  static_cast<void>(streamGetFirmwareHeader(bytes));
  static_cast<void>(convertFirmwareContainer(bytes));
  auto image = parseFirmwareImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  if (!image) return;
  for (std::size_t part = 0; part < kFirmwarePartCount; ++part) {
    const auto section = image->section(static_cast<FirmwarePart>(part));
    // Each non-empty section must point into the image's own bytes.
    require(section.empty() || (section.data() >= image->bytes.data() &&
                                section.data() + section.size() <= image->bytes.data() + image->bytes.size()),
            "section inside the image");
    // The old protocol's first frames of the section, as the updater sends them.
    const auto nibbles = old_protocol::encodeToSysEx(section.first(std::min<std::size_t>(section.size(), 4096)));
    // The first three data frames of each section, built from at most 4096 bytes of it.
    for (std::uint32_t frame = 0; frame < 3; ++frame) static_cast<void>(old_protocol::dataFrame(nibbles, frame, 37));
  }
  const auto jobs = makeBootJobs(image.value());
  for (const auto& job : jobs) {
    static_cast<void>(job.info.getSendValues());
    static_cast<void>(job.endBody());
    if (!job.records.empty()) static_cast<void>(job.records.front().getSendValues());
  }
  static_cast<void>(deviceNeedsBootUpdate({66, 0, 0, 0, 0, 9, 9, 9}, image->header));
  static_cast<void>(old_protocol::versionCheck(image->header));
}

}  // namespace zr::fuzz
