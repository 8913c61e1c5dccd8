#pragma once
// The short SysEx messages the old-protocol firmware updater exchanges with
// the device's boot code: F0 7E 48 <command> ... F7, one message at a time,
// each answered by the device. Pure functions on bytes; callable from any
// thread.
//
//   device query     F0 7E 48 01 F7
//   location         F0 7E 48 7F k F7                 (k = section kind 00, 01, 02, 10)
//   header           F0 7E 48 02 size(8 nibbles) frames(8 nibbles) F7, MSB first
//   version check    F0 7E 48 0B 01 v d1 d2 d3 00 F7  (v "V" or "B", digits + 0x30)
//   data frame       F0 7E 48 04 i nibbles(2h) s>>4 s&0F F7
//   section end      F0 7E 48 05 7B F7
//   MCU id request   F0 7E 48 07 F7
//   jump             F0 7E 48 09 F7
//   acknowledgement  F0 7E 48 03 7F F7 (refusal: 03 7E)

#include "link/FirmwareImage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zr::old_protocol {

inline constexpr std::uint8_t kId0 = 0x7E;
inline constexpr std::uint8_t kId1 = 0x48;
inline constexpr std::size_t kCommandOffset = 3;
inline constexpr std::size_t kArgumentOffset = 4;

inline constexpr std::uint8_t kCmdQuery = 0x01;
inline constexpr std::uint8_t kCmdHeader = 0x02;
inline constexpr std::uint8_t kCmdAck = 0x03;
inline constexpr std::uint8_t kCmdData = 0x04;
inline constexpr std::uint8_t kCmdSectionEnd = 0x05;
inline constexpr std::uint8_t kCmdMcuId = 0x07;
inline constexpr std::uint8_t kCmdJump = 0x09;
inline constexpr std::uint8_t kCmdVersionCheck = 0x0B;
inline constexpr std::uint8_t kCmdLocation = 0x7F;

inline constexpr std::uint8_t kAck = 0x7F;
inline constexpr std::uint8_t kNak = 0x7E;
inline constexpr std::uint8_t kSectionEndMark = 0x7B;
inline constexpr std::uint8_t kPadNibble = 0x0F;
inline constexpr std::uint32_t kFrameIndexModulo = 128;

// The device's answer to the query carries its frame data size h in bytes
// 36 (high part) and 37 (low nibble); a usable answer reaches past them.
inline constexpr std::size_t kQueryAnswerSizeHigh = 36;
inline constexpr std::size_t kQueryAnswerSizeLow = 37;
inline constexpr std::size_t kQueryAnswerMinLength = 39;
// Byte 5 of a location reply that refuses the location.
inline constexpr std::size_t kLocationReplyVerdictOffset = 5;

// The four old-protocol section kinds in sending order, and the kind that
// marks "every section is through".
inline constexpr std::uint8_t kSectionKinds[4] = {0, 1, 2, 16};
inline constexpr int kAllSectionsDone = 131;

std::vector<std::uint8_t> deviceQuery();
std::vector<std::uint8_t> location(std::uint8_t kind);
std::vector<std::uint8_t> header(std::uint32_t sectionSize, std::uint32_t frameCount);
// "V" when the image's version mode is 3, else "B"; digits bytes 11, 10, 33.
std::vector<std::uint8_t> versionCheck(const FirmwareHeader& image);
std::vector<std::uint8_t> sectionEnd();
std::vector<std::uint8_t> mcuIdRequest();
std::vector<std::uint8_t> jump();

// Every byte as two nibbles, high first.
std::vector<std::uint8_t> encodeToSysEx(std::span<const std::uint8_t> bytes);

// Number of frames of `frameDataSize` bytes a section of `sectionSize` takes.
std::uint32_t frameCountFor(std::uint32_t sectionSize, std::uint16_t frameDataSize);

// Data frame `frameIndex` of a section's nibble stream: its 2h nibbles, the
// last frame padded with 0x0F, and the sum of those nibble values.
std::vector<std::uint8_t> dataFrame(std::span<const std::uint8_t> nibbles, std::uint32_t frameIndex,
                                    std::uint16_t frameDataSize);

// Readers of what the device sends; each tolerates short messages.
bool isOldProtocolMessage(std::span<const std::uint8_t> message);  // F0 and byte 2 0x48
bool isAcknowledgement(std::span<const std::uint8_t> message);     // 03 7F at bytes 3, 4
// The frame data size of a query answer; 0 when the answer is too short.
std::uint16_t queryAnswerFrameDataSize(std::span<const std::uint8_t> message);

}  // namespace zr::old_protocol
