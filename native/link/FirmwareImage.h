#pragma once
// Firmware image files: the plain "FRMW" image the updaters send, and the
// "ZRFW" container (up to eight sections, body stored or LZO-compressed) that
// is turned into a plain image in memory before anything else looks at it.
//
// Layout of a plain image (numbers little-endian):
//   0   magic "FRMW"
//   4   N: bytes from offset 48 on covered by the checksum
//   8   16-bit version mode (3 sends "V" in the old-protocol version check)
//   10  second version digit, 11 first version digit
//   12  16-bit, 0 in converted images
//   14  checksum: sum mod 256 of the N bytes from 48; 15 is 0
//   16  16-byte identification text
//   32  copied from the container; 33 third version digit
//   34  boot part A mark (3 = versioned), 35..37 its version
//   38  boot part B mark, 39..41 its version; 42..47 zero
//   48  section table: six (offset, size) pairs for slots 0..5, offsets
//       counted from byte 48
//   96  the sections
//
// Every function here is pure (bytes in, bytes or a reason out) except the
// file-level helpers at the end, which read a file of bounded size and log
// rejections to the library's file log. All of them may be called from any
// thread.

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zr {

// Largest firmware file read, largest decompressed container body and
// largest plain image built; real images are a few megabytes.
inline constexpr std::size_t kMaxFirmwareSize = 64u * 1024u * 1024u;

namespace firmware_layout {
// Plain image.
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kCheckedLengthOffset = 4;
inline constexpr std::size_t kVersionModeOffset = 8;
inline constexpr std::size_t kVersionDigit2Offset = 10;
inline constexpr std::size_t kVersionDigit1Offset = 11;
inline constexpr std::size_t kReservedWordOffset = 12;
inline constexpr std::size_t kChecksumOffset = 14;
inline constexpr std::size_t kIdentificationOffset = 16;
inline constexpr std::size_t kIdentificationSize = 16;
inline constexpr std::size_t kExtraOffset = 32;  // bytes 32..47
inline constexpr std::size_t kExtraSize = 16;
inline constexpr std::size_t kSectionTableOffset = 48;
inline constexpr std::size_t kSlotCount = 6;
inline constexpr std::size_t kSectionEntrySize = 8;
inline constexpr std::size_t kHeaderSize = 96;  // fixed header + section table
// Indices into the 16 bytes at kExtraOffset.
inline constexpr std::size_t kExtraCopiedByte = 0;        // image byte 32
inline constexpr std::size_t kExtraVersionDigit3 = 1;     // image byte 33
inline constexpr std::size_t kExtraBootAMark = 2;         // image byte 34
inline constexpr std::size_t kExtraBootBMark = 6;         // image byte 38
inline constexpr std::size_t kBootVersionDigits = 3;      // after each mark
inline constexpr std::uint8_t kBootVersionedMark = 3;

// Container.
inline constexpr std::size_t kContainerHeaderSize = 56;
inline constexpr std::size_t kContainerIdentificationOffset = 12;
inline constexpr std::size_t kContainerDigit1Offset = 28;
inline constexpr std::size_t kContainerDigit2Offset = 29;
inline constexpr std::size_t kContainerVersionModeOffset = 32;
inline constexpr std::size_t kContainerCompressionOffset = 33;
inline constexpr std::size_t kContainerRecordCountOffset = 34;
inline constexpr std::size_t kContainerCopiedByteOffset = 40;
inline constexpr std::size_t kContainerDigit3Offset = 41;
inline constexpr std::uint8_t kContainerCompressionLzo = 1;
inline constexpr std::size_t kContainerMaxRecords = 8;
inline constexpr std::size_t kRecordSize = 16;
inline constexpr std::size_t kRecordTypeOffset = 3;
inline constexpr std::size_t kRecordBodyOffsetOffset = 8;
inline constexpr std::size_t kRecordSizeOffset = 12;
inline constexpr std::size_t kCompressedLengthPrefixSize = 4;

// Version text of a boot part: "V" at byte 48 of the section, digits from 49
// (full stops skipped), scanning no further than byte 63.
inline constexpr std::size_t kBootVersionMinSectionSize = 53;
inline constexpr std::size_t kBootVersionLetterOffset = 48;
inline constexpr std::size_t kBootVersionTextOffset = 49;
inline constexpr std::size_t kBootVersionTextLast = 63;
inline constexpr char kBootVersionLetter = 'V';
}  // namespace firmware_layout

// Four-byte magics read as little-endian numbers.
inline constexpr std::uint32_t kFirmwareMagic = 0x574D5246;   // "FRMW"
inline constexpr std::uint32_t kContainerMagic = 0x5746525A;  // "ZRFW"

// The sections of an image in the order FirmwareHeader keeps them: the four
// old-protocol sections by their kinds 0, 1, 2, 16, then boot parts A and B.
enum class FirmwarePart : std::size_t { Kind0, Kind1, Kind2, Kind16, BootA, BootB };
inline constexpr std::size_t kFirmwarePartCount = 6;

// The image's file slot of each part (slot order 0..5 is the order of the
// section table and of the sections in a converted image).
inline constexpr std::array<std::size_t, kFirmwarePartCount> kFirmwarePartSlot{0, 2, 3, 1, 4, 5};

struct FirmwareSection {
  std::uint64_t offset = 0;  // from the start of the image (table value + 48)
  std::uint32_t size = 0;
};

struct BootVersion {
  std::uint8_t mark = 0;  // 3 when the part carries a version
  std::array<std::uint8_t, firmware_layout::kBootVersionDigits> digits{};
};

// The first 96 bytes of a plain image.
struct FirmwareHeader {
  std::uint32_t magic = 0;
  std::uint32_t checkedLength = 0;  // N
  std::uint16_t versionMode = 0;
  std::uint8_t versionDigit2 = 0;  // byte 10
  std::uint8_t versionDigit1 = 0;  // byte 11
  std::uint16_t reservedWord = 0;  // bytes 12..13
  std::uint16_t checksumWord = 0;  // bytes 14..15; the checksum is the low byte
  std::array<std::uint8_t, firmware_layout::kIdentificationSize> identification{};
  std::array<std::uint8_t, firmware_layout::kExtraSize> extra{};  // bytes 32..47
  std::array<FirmwareSection, kFirmwarePartCount> sections{};     // in FirmwarePart order

  std::uint8_t checksum() const { return static_cast<std::uint8_t>(checksumWord & 0xFF); }
  std::uint8_t versionDigit3() const { return extra[firmware_layout::kExtraVersionDigit3]; }
  const FirmwareSection& section(FirmwarePart part) const { return sections[static_cast<std::size_t>(part)]; }
  BootVersion bootAVersion() const { return bootVersionAt(firmware_layout::kExtraBootAMark); }
  BootVersion bootBVersion() const { return bootVersionAt(firmware_layout::kExtraBootBMark); }

private:
  BootVersion bootVersionAt(std::size_t markIndex) const;
};

// A value, or the reason there is none.
template <typename T>
class FirmwareResult {
public:
  FirmwareResult(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  static FirmwareResult failure(std::string why) { return FirmwareResult(std::move(why), 0); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }
  const std::string& error() const { return error_; }

private:
  FirmwareResult(std::string why, int) : error_(std::move(why)) {}
  std::optional<T> value_;
  std::string error_;
};

enum class FirmwareLayout { Plain, Container };
// The layouts a reader takes: both, or the plain image alone (the Windows
// build's updaters).
enum class FirmwareLayouts { Any, PlainOnly };

// A plain image ready for the updaters: every section of its header lies
// inside `bytes`.
struct FirmwareImage {
  std::vector<std::uint8_t> bytes;
  FirmwareHeader header;
  bool fromContainer = false;
  // Container records that were left out (unknown type, outside the body).
  std::vector<std::string> skippedRecords;

  std::span<const std::uint8_t> section(FirmwarePart part) const;
};

// ---- on bytes ------------------------------------------------------------

// Reads the 96-byte header of a plain image; the magic is not tested. Fails
// only when fewer than 96 bytes are given.
FirmwareResult<FirmwareHeader> streamGetFirmwareHeader(std::span<const std::uint8_t> bytes);

// Which layout the bytes start with, if either.
std::optional<FirmwareLayout> firmwareLayoutOf(std::span<const std::uint8_t> bytes);

// Sum modulo 256 of the bytes.
std::uint8_t firmwareChecksum(std::span<const std::uint8_t> bytes);

// A file starting with the container magic is accepted as it is (it is
// checked when converted). A plain image needs the magic "FRMW", its N bytes
// and every section inside the file, and the checksum of byte 14.
FirmwareResult<FirmwareLayout> checkFirmwareFile(std::span<const std::uint8_t> bytes);
bool isValidFirmwareFile(std::span<const std::uint8_t> bytes);

// The one container conversion: "ZRFW" container -> plain image with the
// same sections.
FirmwareResult<FirmwareImage> convertFirmwareContainer(std::span<const std::uint8_t> container);

// Either layout -> a plain image: a container is converted, a plain image is
// checked with checkFirmwareFile and taken as it is. PlainOnly refuses a
// container.
FirmwareResult<FirmwareImage> parseFirmwareImage(std::vector<std::uint8_t> fileBytes,
                                                 FirmwareLayouts accepted = FirmwareLayouts::Any);

// ---- on files (log rejections) ---------------------------------------------

// The whole file, refused when missing, a folder, unreadable or larger than
// kMaxFirmwareSize.
FirmwareResult<std::vector<std::uint8_t>> readFirmwareFile(const juce::File& file);

bool isValidFirmwareFile(const juce::File& file);

// The file's own header, whatever its layout (a container is not converted).
FirmwareResult<FirmwareHeader> getFirmwareHeader(const juce::File& file);

// The plain image of a firmware file of either layout.
FirmwareResult<FirmwareImage> loadFirmwareImage(const juce::File& file,
                                                FirmwareLayouts accepted = FirmwareLayouts::Any);

}  // namespace zr
