/*
 * Checks and loads firmware images. The byte-level functions read the 96-byte header, check a
 * plain image's bounds and checksum, and rebuild a container as a plain image. To rebuild, they
 * map the container's records to six slots and decompress the body when needed. They then pack the
 * slots one after another behind a newly written header and section table, and compute the
 * checksum last. parseFirmwareImage either takes a plain image as it is or converts a container.
 * The file-level wrappers read a bounded number of bytes and pass each reason for rejection to the
 * file log through logged.
 */
#include "link/FirmwareImage.h"

#include "link/Utf8Text.h"
#include "link/ZrFileLog.h"
#include "link/ZrLzo.h"
#include "common/ByteOrder.h"

#include <algorithm>
#include <numeric>

namespace zr {

namespace L = firmware_layout;
using byte_order::readLe16;
using byte_order::readLe32;
using byte_order::writeLe16;
using byte_order::writeLe32;

namespace {

using Bytes = std::span<const std::uint8_t>;

// True when [offset, offset + size) lies inside a buffer of `total` bytes;
// 64-bit arithmetic, so a 32-bit offset + size cannot wrap.
bool fitsInside(std::uint64_t offset, std::uint64_t size, std::uint64_t total) {
  // Testing offset <= total first means total - offset cannot underflow. For example, offset 100,
  // size 20, total 110 compares 20 <= 10 and fails. An empty range that ends exactly at the end
  // (offset == total, size 0) fits.
  return offset <= total && size <= total - offset;
}

std::string hex(std::uint64_t value) { return juce::String::toHexString(static_cast<juce::int64>(value)).toStdString(); }

// Container section type -> image slot; nothing for types the image has no
// slot for.
std::optional<std::size_t> slotOfSectionType(std::uint8_t type) {
  // Types 16 and 17 both map to slot 1. The conversion loop keeps whichever of them comes later in
  // the container.
  switch (type) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 3;
    case 16:
    case 17: return 1;
    case 32: return 4;
    case 33: return 5;
    default: return std::nullopt;
  }
}

// Mark and digits of a boot part's version text, read only inside the
// section and no further than its byte 63.
BootVersion readBootVersion(Bytes section) {
  BootVersion version;
  // A section shorter than the minimum, including an empty slot, gives mark 0 and digits 0, 0, 0.
  if (section.size() < L::kBootVersionMinSectionSize)
    return version;
  // The mark depends only on the letter; the digits after it are still scanned when the letter is
  // missing.
  version.mark = section[L::kBootVersionLetterOffset] == static_cast<std::uint8_t>(L::kBootVersionLetter)
                     ? L::kBootVersionedMark
                     : 0;
  // The scan stops at byte 63 inclusive or at the section's end. For a 53-byte section, end is 53,
  // so only bytes 49..52 are scanned.
  const std::size_t end = std::min(section.size(), L::kBootVersionTextLast + 1);
  std::size_t count = 0;
  // The scan stops after three digits, at the first byte that is neither a digit nor a full stop,
  // or at end. Unfilled digits stay 0, so "1.2.3" gives 1,2,3 and "1.x" gives 1,0,0.
  for (std::size_t i = L::kBootVersionTextOffset; i < end && count < L::kBootVersionDigits; ++i) {
    const auto c = section[i];
    if (c == '.')
      continue;
    if (c < '0' || c > '9')
      break;
    version.digits[count++] = static_cast<std::uint8_t>(c - '0');
  }
  return version;
}

// Writes the mark at byte 32 + markIndex and the three digits right after it: bytes 34..37 for
// boot part A (index 2) and 38..41 for boot part B (index 6).
void writeBootVersion(std::vector<std::uint8_t>& image, std::size_t markIndex, const BootVersion& version) {
  const std::size_t at = L::kExtraOffset + markIndex;
  image[at] = version.mark;
  std::copy(version.digits.begin(), version.digits.end(), image.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// The container body, decompressed when the container says so.
FirmwareResult<std::vector<std::uint8_t>> containerBody(Bytes container, std::size_t bodyStart) {
  // The caller has already checked that bodyStart <= container.size(), so the subspan is valid.
  // The body is empty when the records end exactly at the end of the file.
  const Bytes body = container.subspan(bodyStart);
  if (body.empty())
    return FirmwareResult<std::vector<std::uint8_t>>::failure("container body is empty");
  // Any compression byte other than the LZO value means the body is stored as it is.
  if (container[L::kContainerCompressionOffset] != L::kContainerCompressionLzo)
    return std::vector<std::uint8_t>(body.begin(), body.end());

  // The body must be longer than its 4-byte length prefix; a body of exactly 4 bytes has no
  // compressed data and is rejected.
  if (body.size() <= L::kCompressedLengthPrefixSize)
    return FirmwareResult<std::vector<std::uint8_t>>::failure(
        "compressed container body is " + std::to_string(body.size()) + " bytes, too short for its length prefix");
  // The announced length is capped before it reaches lzoDecompress, and the output must then match
  // it exactly rather than only stay under it.
  const std::uint32_t length = readLe32(body, 0);
  if (length > kMaxFirmwareSize)
    return FirmwareResult<std::vector<std::uint8_t>>::failure(
        "compressed container body announces " + std::to_string(length) + " bytes, more than the limit of " +
        std::to_string(kMaxFirmwareSize));
  auto decompressed = lzoDecompress(body.subspan(L::kCompressedLengthPrefixSize), length);
  if (!decompressed)
    return FirmwareResult<std::vector<std::uint8_t>>::failure("container body at offset " + std::to_string(bodyStart) +
                                                              " is not valid LZO data of at most " +
                                                              std::to_string(length) + " bytes");
  if (decompressed->size() != length)
    return FirmwareResult<std::vector<std::uint8_t>>::failure(
        "container body decompresses to " + std::to_string(decompressed->size()) + " bytes, its prefix announces " +
        std::to_string(length));
  return std::move(*decompressed);
}

}  // namespace

// The public accessors pass mark index 2 or 6, so this reads at most extra[9], well inside the 16
// extra bytes.
BootVersion FirmwareHeader::bootVersionAt(std::size_t markIndex) const {
  BootVersion version;
  version.mark = extra[markIndex];
  for (std::size_t i = 0; i < version.digits.size(); ++i)
    version.digits[i] = extra[markIndex + 1 + i];
  return version;
}

// Gives an empty span for a zero-size section or one that would run past bytes, so callers never
// get an out-of-range view even when header and bytes disagree.
std::span<const std::uint8_t> FirmwareImage::section(FirmwarePart part) const {
  const FirmwareSection& s = header.section(part);
  if (s.size == 0 || !fitsInside(s.offset, s.size, bytes.size()))
    return {};
  return std::span<const std::uint8_t>(bytes).subspan(static_cast<std::size_t>(s.offset), s.size);
}

// The table is stored by slot, but sections is filled in FirmwarePart order through
// kFirmwarePartSlot. For example, Kind16 (part 3) reads slot 1's entry at 48 + 8 = 56.
FirmwareResult<FirmwareHeader> streamGetFirmwareHeader(Bytes bytes) {
  if (bytes.size() < L::kHeaderSize)
    return FirmwareResult<FirmwareHeader>::failure("firmware header truncated: " + std::to_string(bytes.size()) +
                                                   " of " + std::to_string(L::kHeaderSize) + " bytes");
  FirmwareHeader header;
  header.magic = readLe32(bytes, L::kMagicOffset);
  header.checkedLength = readLe32(bytes, L::kCheckedLengthOffset);
  header.versionMode = readLe16(bytes, L::kVersionModeOffset);
  header.versionDigit2 = bytes[L::kVersionDigit2Offset];
  header.versionDigit1 = bytes[L::kVersionDigit1Offset];
  header.reservedWord = readLe16(bytes, L::kReservedWordOffset);
  header.checksumWord = readLe16(bytes, L::kChecksumOffset);
  std::copy_n(bytes.begin() + L::kIdentificationOffset, L::kIdentificationSize, header.identification.begin());
  std::copy_n(bytes.begin() + L::kExtraOffset, L::kExtraSize, header.extra.begin());
  for (std::size_t part = 0; part < kFirmwarePartCount; ++part) {
    const std::size_t entry = L::kSectionTableOffset + kFirmwarePartSlot[part] * L::kSectionEntrySize;
    // Table offsets count from byte 48, so 48 is added. Widening to 64 bits first means an offset
    // near 2^32 cannot wrap.
    header.sections[part].offset = std::uint64_t{readLe32(bytes, entry)} + L::kSectionTableOffset;
    header.sections[part].size = readLe32(bytes, entry + 4);
  }
  return header;
}

// Only the first four bytes are read, so a file shorter than the 96-byte header can still count as
// either layout.
std::optional<FirmwareLayout> firmwareLayoutOf(Bytes bytes) {
  if (bytes.size() < 4)
    return std::nullopt;
  const std::uint32_t magic = readLe32(bytes, L::kMagicOffset);
  if (magic == kContainerMagic)
    return FirmwareLayout::Container;
  if (magic == kFirmwareMagic)
    return FirmwareLayout::Plain;
  return std::nullopt;
}

// Masking at each step keeps the sum in 0..255; for example, bytes 0xF0 and 0x20 sum to 0x10.
std::uint8_t firmwareChecksum(Bytes bytes) {
  return static_cast<std::uint8_t>(
      std::accumulate(bytes.begin(), bytes.end(), 0u, [](unsigned sum, std::uint8_t b) { return (sum + b) & 0xFFu; }));
}

// A container passes here with no further checks; convertFirmwareContainer does its checks when it
// converts.
FirmwareResult<FirmwareLayout> checkFirmwareFile(Bytes bytes) {
  using R = FirmwareResult<FirmwareLayout>;
  const auto layout = firmwareLayoutOf(bytes);
  if (layout == FirmwareLayout::Container)
    return FirmwareLayout::Container;
  if (!layout)
    return R::failure("not a firmware file: no \"FRMW\" or \"ZRFW\" magic");

  const auto header = streamGetFirmwareHeader(bytes);
  if (!header)
    return R::failure(header.error());
  // N counts from byte 48, so a 1000-byte file allows N up to 952.
  if (!fitsInside(L::kSectionTableOffset, header->checkedLength, bytes.size()))
    return R::failure("checked length N = " + std::to_string(header->checkedLength) + " runs past the end of the " +
                      std::to_string(bytes.size()) + "-byte file");
  for (std::size_t part = 0; part < kFirmwarePartCount; ++part) {
    const FirmwareSection& s = header->sections[part];
    // Zero-size sections are not bounds-checked; their offsets may hold anything, and
    // FirmwareImage::section returns empty for them.
    if (s.size != 0 && !fitsInside(s.offset, s.size, bytes.size()))
      return R::failure("section table entry " + std::to_string(kFirmwarePartSlot[part]) + " (offset 0x" +
                        hex(s.offset) + ", size " +
                        std::to_string(s.size) + ") runs past the end of the " + std::to_string(bytes.size()) +
                        "-byte file");
  }
  // The subspan is in range because the N check above passed.
  const std::uint8_t sum = firmwareChecksum(bytes.subspan(L::kSectionTableOffset, header->checkedLength));
  // Only the low byte of bytes 14..15 is compared; byte 15 plays no part here.
  if (sum != header->checksum())
    return R::failure("checksum mismatch: byte 14 holds 0x" + hex(header->checksum()) + ", the " +
                      std::to_string(header->checkedLength) + " bytes from offset 48 sum to 0x" + hex(sum));
  return FirmwareLayout::Plain;
}

bool isValidFirmwareFile(Bytes bytes) { return checkFirmwareFile(bytes).ok(); }

FirmwareResult<FirmwareImage> convertFirmwareContainer(Bytes container) {
  using R = FirmwareResult<FirmwareImage>;
  if (container.size() < L::kContainerHeaderSize)
    return R::failure("container header truncated: " + std::to_string(container.size()) + " of " +
                      std::to_string(L::kContainerHeaderSize) + " bytes");
  if (firmwareLayoutOf(container) != FirmwareLayout::Container)
    return R::failure("not a container: no \"ZRFW\" magic");
  // The count is a single byte, so values 9..255 are rejected as well as 0.
  const std::size_t recordCount = container[L::kContainerRecordCountOffset];
  if (recordCount == 0 || recordCount > L::kContainerMaxRecords)
    return R::failure("container record count " + std::to_string(recordCount) + " is outside 1 to " +
                      std::to_string(L::kContainerMaxRecords));
  // Records follow the 56-byte header at 16 bytes each; with 3 records, the body starts at 56 + 48
  // = 104.
  const std::size_t bodyStart = L::kContainerHeaderSize + recordCount * L::kRecordSize;
  if (bodyStart > container.size())
    return R::failure("container's " + std::to_string(recordCount) + " section records run past the end of the " +
                      std::to_string(container.size()) + "-byte file");

  auto body = containerBody(container, bodyStart);
  if (!body)
    return R::failure(body.error());

  FirmwareImage image;
  image.fromContainer = true;
  // Slots default to empty spans, so a slot no record fills gets a zero-size table entry.
  std::array<Bytes, L::kSlotCount> slots{};
  for (std::size_t r = 0; r < recordCount; ++r) {
    const Bytes record = container.subspan(L::kContainerHeaderSize + r * L::kRecordSize, L::kRecordSize);
    const std::uint8_t type = record[L::kRecordTypeOffset];
    // Record offsets and sizes count from the start of the body, after decompression, not from the
    // container.
    const std::uint32_t offset = readLe32(record, L::kRecordBodyOffsetOffset);
    const std::uint32_t size = readLe32(record, L::kRecordSizeOffset);
    const auto slot = slotOfSectionType(type);
    // Records with an unknown type or outside the body are skipped and noted, not treated as a
    // failure; loadFirmwareImage logs these notes.
    if (!slot) {
      image.skippedRecords.push_back("record " + std::to_string(r) + ": section type " + std::to_string(type) +
                                     " has no image slot");
      continue;
    }
    if (!fitsInside(offset, size, body->size())) {
      image.skippedRecords.push_back("record " + std::to_string(r) + ": offset 0x" + hex(offset) + " + size " +
                                     std::to_string(size) + " runs past the " + std::to_string(body->size()) +
                                     "-byte body");
      continue;
    }
    // These spans point into body, a local that outlives the copy below. A later record for the
    // same slot replaces an earlier one.
    slots[*slot] = Bytes(body.value()).subspan(offset, size);
  }

  std::uint64_t sectionBytes = 0;
  for (const auto& s : slots)
    sectionBytes += s.size();
  // Checked before the allocation. At most eight spans, each bounded by a body of at most
  // kMaxFirmwareSize, are summed in 64 bits.
  if (L::kHeaderSize + sectionBytes > kMaxFirmwareSize)
    return R::failure("converted image would be " + std::to_string(L::kHeaderSize + sectionBytes) +
                      " bytes, more than the limit of " + std::to_string(kMaxFirmwareSize));

  auto& out = image.bytes;
  // The buffer starts zero-filled, so bytes 12..13, byte 15 and the extra bytes not written below
  // stay 0.
  out.assign(L::kHeaderSize + static_cast<std::size_t>(sectionBytes), 0);
  // N covers the 48-byte table plus every section. For sections of 100 and 200 bytes, N is 348 and
  // the image is 48 + 348 = 396 bytes.
  const std::uint32_t checkedLength = static_cast<std::uint32_t>(L::kSectionTableOffset + sectionBytes);
  writeLe32(out, L::kMagicOffset, kFirmwareMagic);
  writeLe32(out, L::kCheckedLengthOffset, checkedLength);
  // The container holds the version mode as one byte, widened here to 16 bits.
  writeLe16(out, L::kVersionModeOffset, container[L::kContainerVersionModeOffset]);
  out[L::kVersionDigit2Offset] = container[L::kContainerDigit2Offset];
  out[L::kVersionDigit1Offset] = container[L::kContainerDigit1Offset];
  std::copy_n(container.begin() + L::kContainerIdentificationOffset, L::kIdentificationSize,
              out.begin() + L::kIdentificationOffset);
  out[L::kExtraOffset + L::kExtraCopiedByte] = container[L::kContainerCopiedByteOffset];
  out[L::kExtraOffset + L::kExtraVersionDigit3] = container[L::kContainerDigit3Offset];
  // The boot versions come from the section text in slots 4 and 5, not from container fields.
  writeBootVersion(out, L::kExtraBootAMark, readBootVersion(slots[4]));
  writeBootVersion(out, L::kExtraBootBMark, readBootVersion(slots[5]));

  // Offsets start at 48 because the first section sits at byte 96, which is 96 - 48. With sizes
  // 100, 0, 200, the entries read 48, 148 and 148, and the next offset is 348.
  std::uint32_t tableOffset = L::kSectionTableOffset;
  std::size_t at = L::kHeaderSize;
  for (std::size_t slot = 0; slot < L::kSlotCount; ++slot) {
    const auto size = static_cast<std::uint32_t>(slots[slot].size());
    const std::size_t entry = L::kSectionTableOffset + slot * L::kSectionEntrySize;
    writeLe32(out, entry, tableOffset);
    writeLe32(out, entry + 4, size);
    std::copy(slots[slot].begin(), slots[slot].end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    tableOffset += size;
    at += size;
  }
  // The checksum is computed last, once every covered byte is written.
  out[L::kChecksumOffset] = firmwareChecksum(Bytes(out).subspan(L::kSectionTableOffset, checkedLength));

  // The header is parsed back from the bytes just built, so image.header matches them exactly.
  // value() cannot fail because out holds at least 96 bytes.
  image.header = streamGetFirmwareHeader(out).value();
  return image;
}

// fileBytes is taken by value so a plain image can be moved into the result without a copy.
FirmwareResult<FirmwareImage> parseFirmwareImage(std::vector<std::uint8_t> fileBytes, FirmwareLayouts accepted) {
  using R = FirmwareResult<FirmwareImage>;
  const auto layout = checkFirmwareFile(fileBytes);
  if (!layout)
    return R::failure(layout.error());
  if (layout.value() == FirmwareLayout::Container) {
    if (accepted == FirmwareLayouts::PlainOnly)
      return R::failure("a ZRFW container, and only a plain FRMW image is taken here");
    return convertFirmwareContainer(fileBytes);
  }

  FirmwareImage image;
  // value() cannot fail here: checkFirmwareFile already read this header from at least 96 bytes.
  image.header = streamGetFirmwareHeader(fileBytes).value();
  image.bytes = std::move(fileBytes);
  return image;
}

// ---- on files ----------------------------------------------------------------

namespace {

// Passes the result through unchanged and logs only a failure.
template <typename T>
FirmwareResult<T> logged(const juce::File& file, FirmwareResult<T> result) {
  if (!result)
    ZrFileLog::instance().Log("firmware file " + file.getFullPathName() +
                              " rejected: " + textFromOutside(result.error()));
  return result;
}

// wanted caps the bytes read. Only wholeFile refuses oversized files, so a header read of 96 bytes
// takes the start of a larger file, and a shorter file gives fewer bytes.
FirmwareResult<std::vector<std::uint8_t>> readFileBytes(const juce::File& file, std::size_t wanted,
                                                        bool wholeFile) {
  using R = FirmwareResult<std::vector<std::uint8_t>>;
  if (!file.existsAsFile())
    return R::failure(file.isDirectory() ? "it is a folder" : "no such file");
  const juce::int64 fileSize = file.getSize();
  if (wholeFile && fileSize > static_cast<juce::int64>(kMaxFirmwareSize))
    return R::failure("it is " + std::to_string(fileSize) + " bytes, more than the limit of " +
                      std::to_string(kMaxFirmwareSize));
  juce::FileInputStream in(file);
  if (!in.openedOk())
    return R::failure("it cannot be opened: " + in.getStatus().getErrorMessage().toStdString());
  // A negative size reported by getSize is treated as 0.
  const auto size = std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(std::max<juce::int64>(fileSize, 0)));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    // Reads in chunks of at most 1 MiB so the count passed as int cannot overflow.
    const int n = in.read(bytes.data() + got, static_cast<int>(std::min<std::size_t>(bytes.size() - got, 1u << 20)));
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  // The read fails if the file gives fewer bytes than its size promised, for example after
  // shrinking.
  if (got != bytes.size())
    return R::failure("read " + std::to_string(got) + " of its " + std::to_string(bytes.size()) + " bytes");
  return bytes;
}

}  // namespace

FirmwareResult<std::vector<std::uint8_t>> readFirmwareFile(const juce::File& file) {
  return logged(file, readFileBytes(file, kMaxFirmwareSize, true));
}

bool isValidFirmwareFile(const juce::File& file) {
  const auto bytes = readFirmwareFile(file);
  // A read failure is already logged inside readFirmwareFile; only a failed check is logged here.
  return bytes && logged(file, checkFirmwareFile(bytes.value())).ok();
}

FirmwareResult<FirmwareHeader> getFirmwareHeader(const juce::File& file) {
  // The magic is not checked, so a container's first 96 bytes are read as plain header fields.
  const auto bytes = readFileBytes(file, L::kHeaderSize, false);
  if (!bytes)
    return logged(file, FirmwareResult<FirmwareHeader>::failure(bytes.error()));
  return logged(file, streamGetFirmwareHeader(bytes.value()));
}

FirmwareResult<FirmwareImage> loadFirmwareImage(const juce::File& file, FirmwareLayouts accepted) {
  auto bytes = readFirmwareFile(file);
  if (!bytes)
    return FirmwareResult<FirmwareImage>::failure(bytes.error());
  // Read failures are already logged, so only the parse is wrapped. Skipped records are logged
  // only when the image was built.
  auto image = logged(file, parseFirmwareImage(std::move(bytes.value()), accepted));
  if (image)
    for (const auto& skipped : image->skippedRecords)
      ZrFileLog::instance().Log("firmware file " + file.getFullPathName() +
                                ": container " + textFromOutside(skipped) + ", ignored");
  return image;
}

}  // namespace zr
