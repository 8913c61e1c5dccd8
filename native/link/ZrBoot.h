#pragma once
// The boot parts of a firmware image (image slots 4 and 5, parts A and B)
// as the device's boot-update messages, and the boot check that compares an
// image's boot versions with the device's. Pure functions on bytes, except
// the file readers at the end. Callable from any thread.
//
// Messages (kind 0x12, bodies never compressed, numbers little-endian):
//   0x500000A  part info, 16 bytes: type (0x80 A, 0x81 B), block count,
//              size (32-bit), 0 (32-bit), sum of the part's bytes, sum of
//              info bytes 0..13
//   0x500000C  one block: 1024 bytes of the part (the last zero-filled),
//              then the 16-bit sum of those 1024 bytes
//   0x500000B  end of a part: block count (16-bit), 0x55, 0x55
// The device answers each with an acknowledgement: code 10 info, 12 block,
// 11 end; status 1 accepted, anything else refused.

#include "link/FirmwareImage.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace zr::boot {

inline constexpr std::uint32_t kInfoAddress = 0x500000A;
inline constexpr std::uint32_t kEndAddress = 0x500000B;
inline constexpr std::uint32_t kBlockAddress = 0x500000C;
inline constexpr std::uint8_t kMessageType = 0x12;
inline constexpr std::size_t kBlockSize = 1024;
inline constexpr std::size_t kBlockBodySize = kBlockSize + 2;
inline constexpr std::size_t kInfoSize = 16;
inline constexpr std::size_t kEndSize = 4;
inline constexpr std::uint8_t kEndMark = 0x55;
inline constexpr std::uint16_t kPartTypeA = 0x80;
inline constexpr std::uint16_t kPartTypeB = 0x81;

inline constexpr std::uint16_t kAckInfo = 10;
inline constexpr std::uint16_t kAckEnd = 11;
inline constexpr std::uint16_t kAckBlock = 12;
inline constexpr std::uint16_t kStatusAccepted = 1;

// Fourth value of every boot progress report.
inline constexpr int kProgressKind = 1;

}  // namespace zr::boot

namespace zr {

// The info of one part.
struct MidiUpdateInfoTypeSub_ {
  std::uint16_t partType = 0;
  std::uint16_t blockCount = 0;
  std::uint32_t size = 0;
  std::uint16_t partSum = 0;

  static MidiUpdateInfoTypeSub_ forPart(std::uint16_t partType, std::span<const std::uint8_t> part);
  // The 16 bytes sent, the info sum in the last two.
  std::array<std::uint8_t, boot::kInfoSize> getSendValues() const;
};

// One block of a part.
struct MidiUpdateDataSub_ {
  std::array<std::uint8_t, boot::kBlockSize> data{};

  // The 1026 bytes sent: the block, then its 16-bit sum.
  std::vector<std::uint8_t> getSendValues() const;
};

// One part to send: its info, then its blocks, then its end.
struct BootJob {
  MidiUpdateInfoTypeSub_ info;
  std::deque<MidiUpdateDataSub_> records;

  std::vector<std::uint8_t> endBody() const;
};

// The jobs of an image's boot parts, part A first; parts of size 0 give no
// job.
std::vector<BootJob> makeBootJobs(const FirmwareImage& image);

// True when the file's boot part is newer than the device's: the device's
// mode is 66 and the part carries a version, or the device's three numbers
// are smaller than the part's (each read as a signed byte), left first.
bool bootPartIsNewer(int deviceMode, const std::array<int, 3>& deviceVersion, const BootVersion& fileVersion);

// The header the boot check compares against: a container converted (an
// all-zero header when that fails), any other file's own header without a
// magic test (all zero when shorter than a header). Nothing for a missing
// file or a folder. Runs on a thread with a 16 MB stack and waits for it.
std::optional<FirmwareHeader> readBootCheckHeader(const juce::File& file);

// The comparison of checkDeviceNeedUpdateBoot for an already read header;
// `versions` are modeA, a1, a2, a3, modeB, b1, b2, b3.
bool deviceNeedsBootUpdate(const std::array<std::int32_t, 8>& versions, const FirmwareHeader& header);

}  // namespace zr
