#pragma once
// Builds firmware files for tests, byte by byte from the written-down layout
// (independently of the library's own layout constants).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zr::test {

using ByteVector = std::vector<std::uint8_t>;

// n bytes of a repeating, seed-dependent pattern.
ByteVector patternBytes(std::size_t n, std::uint8_t seed);

void putLe16(ByteVector& out, std::size_t at, std::uint16_t value);
void putLe32(ByteVector& out, std::size_t at, std::uint32_t value);

// A plain "FRMW" image with the given sections in slots 0..5, laid out one
// after the other from byte 96, N covering table and sections, and a correct
// checksum. Tests corrupt fields afterwards.
struct PlainImageSpec {
  std::array<ByteVector, 6> slotSections;
  std::uint16_t versionMode = 3;
  std::uint8_t byte10 = 4, byte11 = 2, byte33 = 7;
  std::string identification = "VEK-310 test";
};
ByteVector buildPlainImage(const PlainImageSpec& layout);

// Recomputes byte 14 of a plain image from its N.
void fixPlainChecksum(ByteVector& image);

struct ContainerRecord {
  std::uint8_t type = 0;
  std::uint32_t offset = 0;  // within the (decompressed) body
  std::uint32_t size = 0;
};

struct ContainerSpec {
  std::vector<ContainerRecord> records;
  ByteVector body;  // uncompressed
  bool compressed = false;
  std::uint8_t versionMode = 3;  // container byte 32
  std::uint8_t byte28 = 2, byte29 = 4, byte40 = 0x5A, byte41 = 7;
  std::string identification = "VEK-310 cont";
};

// Header, records and body; an LZO body gets its 32-bit length prefix.
ByteVector buildContainer(const ContainerSpec& layout);

// One record per (type, bytes) pair, the sections stored one after the other
// in the body in the given order.
struct TypedSection {
  std::uint8_t type;
  ByteVector bytes;
};
ContainerSpec containerOf(const std::vector<TypedSection>& sections, bool compressed);

}  // namespace zr::test
