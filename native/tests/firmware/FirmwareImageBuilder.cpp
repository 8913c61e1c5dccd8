/*
 * Writes firmware test files byte by byte. Plain "FRMW" images get a 48-byte header, a six-entry
 * section table and the sections, with a checksum at byte 14. "ZRFW" containers get a 56-byte
 * header, 16-byte records and a stored or LZO-packed body. containerOf turns typed sections into
 * records with consecutive body offsets, and buildContainer serialises them. Tests can then alter
 * fields with putLe16/putLe32 and, for plain images, restore the checksum with fixPlainChecksum.
 */
#include "firmware/FirmwareImageBuilder.h"

#include "link/ZrLzo.h"

#include <algorithm>

namespace zr::test {

// Deterministic filler. For example, i = 1 and seed 1 give 31 + 7 + 0 = 38. The `i >> 5` term adds
// 1 every 32 bytes, so the sequence is not a plain multiple of 31.
ByteVector patternBytes(std::size_t n, std::uint8_t seed) {
  ByteVector out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<std::uint8_t>((i * 31 + seed * 7 + (i >> 5)) & 0xFF);
  return out;
}

// Little-endian, low byte first. Nothing is bounds-checked, so the caller must have already sized
// `out` to hold `at + 1`.
void putLe16(ByteVector& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Little-endian: byte `at + i` gets bits 8i..8i+7 of `value`. Like putLe16, it needs `at + 3` to
// be inside `out`.
void putLe32(ByteVector& out, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads N little-endian from bytes 4..7 and stores the 8-bit sum of bytes 48..48+N-1 in byte 14.
// For example, N = 0 sums nothing and gives 0. The image must hold at least 48 + N bytes.
void fixPlainChecksum(ByteVector& image) {
  const std::uint32_t n = static_cast<std::uint32_t>(image[4] | (image[5] << 8) | (image[6] << 16) | (image[7] << 24));
  std::uint8_t sum = 0;
  for (std::size_t i = 48; i < 48 + std::size_t{n}; ++i)
    sum = static_cast<std::uint8_t>(sum + image[i]);
  image[14] = sum;
}

ByteVector buildPlainImage(const PlainImageSpec& layout) {
  // 96 bytes are the 48-byte header plus the six 8-byte table entries starting at byte 48.
  std::size_t total = 96;
  for (const auto& s : layout.slotSections)
    total += s.size();
  ByteVector out(total, 0);
  out[0] = 'F';
  out[1] = 'R';
  out[2] = 'M';
  out[3] = 'W';
  // N counts everything after the header, table and sections together. It is therefore also the
  // range the checksum covers.
  putLe32(out, 4, static_cast<std::uint32_t>(total - 48));
  putLe16(out, 8, layout.versionMode);
  out[10] = layout.byte10;
  out[11] = layout.byte11;
  // The identification is cut to 16 bytes; a shorter one leaves the rest of bytes 16..31 at 0.
  std::copy_n(layout.identification.begin(), std::min<std::size_t>(16, layout.identification.size()), out.begin() + 16);
  out[33] = layout.byte33;
  std::size_t at = 96;
  for (std::size_t slot = 0; slot < 6; ++slot) {
    // Table offsets count from byte 48, not from the file start. For example, with slot 0 holding
    // 11 bytes, entry 0 is (48, 11) and slot 1 starts at offset 59. An empty slot still gets the
    // running offset.
    putLe32(out, 48 + slot * 8, static_cast<std::uint32_t>(at - 48));
    putLe32(out, 48 + slot * 8 + 4, static_cast<std::uint32_t>(layout.slotSections[slot].size()));
    std::copy(layout.slotSections[slot].begin(), layout.slotSections[slot].end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    at += layout.slotSections[slot].size();
  }
  // The checksum is computed last because it covers the table and the sections written above.
  fixPlainChecksum(out);
  return out;
}

ByteVector buildContainer(const ContainerSpec& layout) {
  // The header is 56 bytes and each record takes 16 bytes after it. The record count is stored in
  // the single byte 34.
  ByteVector out(56 + 16 * layout.records.size(), 0);
  out[0] = 'Z';
  out[1] = 'R';
  out[2] = 'F';
  out[3] = 'W';
  putLe16(out, 4, 0xBEEF);  // fields the reader must not care about
  putLe32(out, 8, 0xDEADBEEF);
  std::copy_n(layout.identification.begin(), std::min<std::size_t>(16, layout.identification.size()), out.begin() + 12);
  out[28] = layout.byte28;
  out[29] = layout.byte29;
  out[32] = layout.versionMode;
  out[33] = layout.compressed ? 1 : 0;
  out[34] = static_cast<std::uint8_t>(layout.records.size());
  out[40] = layout.byte40;
  out[41] = layout.byte41;
  for (std::size_t r = 0; r < layout.records.size(); ++r) {
    const std::size_t at = 56 + 16 * r;
    // Only byte 3 (type), bytes 8..11 (body offset) and bytes 12..15 (size) come from the spec.
    // The other record bytes get fixed values.
    putLe16(out, at, 0x1234);
    out[at + 2] = 0x99;
    out[at + 3] = layout.records[r].type;
    putLe32(out, at + 4, 0xCAFEF00D);
    putLe32(out, at + 8, layout.records[r].offset);
    putLe32(out, at + 12, layout.records[r].size);
  }
  // A packed body is stored as the uncompressed length, 4 bytes little-endian, followed by the LZO
  // output. A stored body is appended unchanged.
  if (layout.compressed) {
    ByteVector prefix(4);
    putLe32(prefix, 0, static_cast<std::uint32_t>(layout.body.size()));
    out.insert(out.end(), prefix.begin(), prefix.end());
    const auto packed = lzoCompress(layout.body);
    out.insert(out.end(), packed.begin(), packed.end());
  } else {
    out.insert(out.end(), layout.body.begin(), layout.body.end());
  }
  return out;
}

ContainerSpec containerOf(const std::vector<TypedSection>& sections, bool compressed) {
  ContainerSpec layout;
  layout.compressed = compressed;
  for (const auto& s : sections) {
    // Offsets accumulate in the given order. For example, sections of 13 and 1001 bytes get
    // records at offsets 0 and 13, and the body grows to 1014 bytes.
    layout.records.push_back({s.type, static_cast<std::uint32_t>(layout.body.size()), static_cast<std::uint32_t>(s.bytes.size())});
    layout.body.insert(layout.body.end(), s.bytes.begin(), s.bytes.end());
  }
  return layout;
}

}  // namespace zr::test
