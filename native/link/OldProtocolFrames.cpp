/*
 * Builds the old-protocol updater's request frames and reads the device's replies. Most requests
 * go through framed, which wraps a fixed body between F0 7E 48 and F7. header and dataFrame build
 * their own prefix because their bodies are computed. A section is nibble-encoded once with
 * encodeToSysEx, frameCountFor says how many frames it takes, and dataFrame cuts frame i out of
 * that stream.
 */
#include "link/OldProtocolFrames.h"

#include "link/SysExFrame.h"

#include <algorithm>

namespace zr::old_protocol {

namespace {

std::vector<std::uint8_t> framed(std::initializer_list<std::uint8_t> body) {
  std::vector<std::uint8_t> out{sysex::kStart, kId0, kId1};
  out.insert(out.end(), body);
  out.push_back(sysex::kEnd);
  return out;
}

// Always eight nibbles, most significant first: 0x12345678 gives 01 02 03 04 05 06 07 08.
void appendNibblesMsbFirst(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 28; shift >= 0; shift -= 4)
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0x0F));
}

}  // namespace

std::vector<std::uint8_t> deviceQuery() { return framed({kCmdQuery}); }

std::vector<std::uint8_t> location(std::uint8_t kind) { return framed({kCmdLocation, kind}); }

std::vector<std::uint8_t> header(std::uint32_t sectionSize, std::uint32_t frameCount) {
  std::vector<std::uint8_t> out{sysex::kStart, kId0, kId1, kCmdHeader};
  appendNibblesMsbFirst(out, sectionSize);
  appendNibblesMsbFirst(out, frameCount);
  out.push_back(sysex::kEnd);
  return out;
}

std::vector<std::uint8_t> versionCheck(const FirmwareHeader& image) {
  const std::uint8_t letter = image.versionMode == 3 ? 'V' : 'B';
  // Each digit becomes its ASCII character, so 5 gives 0x35. The mask keeps the byte within 7 bits
  // for SysEx.
  const auto digit = [](std::uint8_t d) { return static_cast<std::uint8_t>((d + 0x30) & 0x7F); };
  return framed({kCmdVersionCheck, 0x01, letter, digit(image.versionDigit1), digit(image.versionDigit2),
                 digit(image.versionDigit3()), 0x00});
}

std::vector<std::uint8_t> sectionEnd() { return framed({kCmdSectionEnd, kSectionEndMark}); }

std::vector<std::uint8_t> mcuIdRequest() { return framed({kCmdMcuId}); }

std::vector<std::uint8_t> jump() { return framed({kCmdJump}); }

std::vector<std::uint8_t> encodeToSysEx(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  appendNibbles(out, bytes);
  return out;
}

// Ceiling division in 64 bits, so a size near 2^32 cannot overflow: 1000 bytes at 64 per frame
// gives (1000 + 63) / 64 = 16. A zero frame size gives 0 frames instead of dividing by zero.
std::uint32_t frameCountFor(std::uint32_t sectionSize, std::uint16_t frameDataSize) {
  if (frameDataSize == 0)
    return 0;
  return static_cast<std::uint32_t>((std::uint64_t{sectionSize} + frameDataSize - 1) / frameDataSize);
}

std::vector<std::uint8_t> dataFrame(std::span<const std::uint8_t> nibbles, std::uint32_t frameIndex,
                                    std::uint16_t frameDataSize) {
  // Each data byte is two nibbles, so h = 64 gives 128 nibbles per frame. An index past the stream
  // clamps begin to the end, and that frame is all padding.
  const std::size_t perFrame = std::size_t{2} * frameDataSize;
  const std::size_t begin = std::min(nibbles.size(), std::size_t{frameIndex} * perFrame);
  const std::size_t end = std::min(nibbles.size(), begin + perFrame);

  std::vector<std::uint8_t> out{sysex::kStart, kId0, kId1, kCmdData,
                                static_cast<std::uint8_t>(frameIndex % kFrameIndexModulo)};
  out.reserve(perFrame + 8);
  out.insert(out.end(), nibbles.begin() + static_cast<std::ptrdiff_t>(begin),
             nibbles.begin() + static_cast<std::ptrdiff_t>(end));
  out.resize(5 + perFrame, kPadNibble);
  // The sum starts after the index byte and includes padding. For 128 nibbles of 0x0F it is 1920 =
  // 0x780, whose low byte 0x80 is sent as 08 00.
  unsigned sum = 0;
  for (std::size_t i = 5; i < out.size(); ++i)
    sum += out[i];
  const auto s = static_cast<std::uint8_t>(sum & 0xFF);
  appendNibbles(out, {&s, 1});
  out.push_back(sysex::kEnd);
  return out;
}

// Only the start byte and byte 2 are checked.
bool isOldProtocolMessage(std::span<const std::uint8_t> message) {
  return message.size() >= 3 && message[0] == sysex::kStart && message[2] == kId1;
}

bool isAcknowledgement(std::span<const std::uint8_t> message) {
  return message.size() > kArgumentOffset && message[kCommandOffset] == kCmdAck && message[kArgumentOffset] == kAck;
}

std::uint16_t queryAnswerFrameDataSize(std::span<const std::uint8_t> message) {
  if (message.size() < kQueryAnswerMinLength)
    return 0;
  // For example, byte 36 = 0x04 and byte 37 = 0x00 give 64. A short answer gives 0, which
  // frameCountFor turns into 0 frames.
  return static_cast<std::uint16_t>((message[kQueryAnswerSizeHigh] << 4) | message[kQueryAnswerSizeLow]);
}

}  // namespace zr::old_protocol
