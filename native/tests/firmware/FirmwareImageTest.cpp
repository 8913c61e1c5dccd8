/*
 * Tests the firmware library on files made by the test builder. It covers header parsing of plain
 * images, their validity checks (magic, checksum, N and table bounds), parsing, conversion of
 * containers into plain images, and loading from disk. Most tests build a well-formed file, change
 * one field, and check the outcome together with a substring of the error text. Small helpers read
 * table entries and sections back out of a plain image, with offsets counted from byte 48. The
 * file fixture points XDG_CACHE_HOME at a temporary folder so that logged rejections land there.
 */
#include "link/FirmwareImage.h"
#include "link/ZrFileLog.h"

#include "firmware/FirmwareImageBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace zr {
namespace {

using test::ByteVector;
using test::ContainerSpec;
using test::patternBytes;
using test::putLe32;
using ::testing::HasSubstr;

std::uint32_t le32(const ByteVector& b, std::size_t at) {
  // The top byte is widened to uint32 before the 24-bit shift. A promoted int shifted to 0xFF <<
  // 24 would overflow.
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

// (offset from byte 48, size) of table entry `slot` of a plain image.
std::pair<std::uint32_t, std::uint32_t> tableEntry(const ByteVector& image, std::size_t slot) {
  // Entry `slot` sits at 48 + 8 * slot, with the offset first and then the size.
  return {le32(image, 48 + slot * 8), le32(image, 48 + slot * 8 + 4)};
}

ByteVector sectionOf(const ByteVector& image, std::size_t slot) {
  const auto [offset, size] = tableEntry(image, slot);
  // The section starts at 48 + offset. For example, entry (48, 13) covers file bytes 96..108.
  return ByteVector(image.begin() + 48 + offset, image.begin() + 48 + offset + size);
}

// A failed conversion is recorded as a non-fatal failure and returns an empty vector. Callers
// assert non-empty before reading from the result.
ByteVector convertOrFail(const ByteVector& container) {
  auto image = convertFirmwareContainer(container);
  EXPECT_TRUE(image.ok()) << image.error();
  return image ? image->bytes : ByteVector{};
}

// ---- plain image header ---------------------------------------------------------

TEST(FirmwareHeader, KeepsOldProtocolSectionsInKindOrderThenBootParts) {
  test::PlainImageSpec layout;
  layout.slotSections = {patternBytes(11, 0), patternBytes(17, 1), patternBytes(23, 2),
                patternBytes(29, 3), patternBytes(31, 4), patternBytes(37, 5)};
  const ByteVector image = test::buildPlainImage(layout);

  // For this layout, byte 10 is expected as versionDigit2, byte 11 as versionDigit1 and byte 33 as
  // versionDigit3.
  const auto header = streamGetFirmwareHeader(image);
  ASSERT_TRUE(header.ok()) << header.error();
  EXPECT_EQ(header->magic, kFirmwareMagic);
  EXPECT_EQ(header->checkedLength, image.size() - 48);
  EXPECT_EQ(header->versionMode, 3);
  EXPECT_EQ(header->versionDigit2, 4);
  EXPECT_EQ(header->versionDigit1, 2);
  EXPECT_EQ(header->versionDigit3(), 7);
  EXPECT_EQ(header->checksum(), image[14]);

  // Kinds 0, 1, 2, 16 live in slots 0, 2, 3, 1; offsets count from the file start.
  const std::array<std::size_t, 6> slotOfPart{0, 2, 3, 1, 4, 5};
  // `header->sections` is indexed by part (kinds 0, 1, 2, 16, then the two boot parts), while the
  // table is indexed by slot. Its offsets are absolute, so 48 is added to the table offset.
  for (std::size_t part = 0; part < 6; ++part) {
    const auto [offset, size] = tableEntry(image, slotOfPart[part]);
    EXPECT_EQ(header->sections[part].offset, offset + 48u) << "part " << part;
    EXPECT_EQ(header->sections[part].size, size) << "part " << part;
  }
  // Kind16 comes from slot 1, which holds the 17-byte section.
  EXPECT_EQ(header->section(FirmwarePart::Kind16).size, 17u);
}

TEST(FirmwareHeader, TruncatedHeaderIsRefusedWithItsLength) {
  const ByteVector image = test::buildPlainImage({});
  // 95 bytes is one short of the 96 bytes taken by the header and table.
  const auto header = streamGetFirmwareHeader(std::span(image).first(95));
  ASSERT_FALSE(header.ok());
  EXPECT_THAT(header.error(), HasSubstr("95 of 96"));
}

TEST(FirmwareHeader, OffsetsNearTheTopOfTheRangeDoNotWrap) {
  ByteVector image = test::buildPlainImage({});
  // 0xFFFFFFF0 + 48 is 0x100000020, which needs more than 32 bits. The expected absolute offset
  // shows the header keeps it without wrapping.
  putLe32(image, 48, 0xFFFFFFF0);
  const auto header = streamGetFirmwareHeader(image);
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header->section(FirmwarePart::Kind0).offset, 0xFFFFFFF0ull + 48);
}

// ---- plain image validity ---------------------------------------------------

struct PlainCase {
  const char* name;
  // Applied to a fresh twoSectionImage for each case. `errorPart` is only checked when `valid` is
  // false.
  void (*mutate)(ByteVector&);
  bool valid;
  const char* errorPart;
};

// Slot 0 holds 1001 bytes at 96..1096 and slot 4 holds 61 bytes at 1097..1157. The file is 1158
// bytes with N = 1110, and the other slots are empty.
ByteVector twoSectionImage() {
  test::PlainImageSpec layout;
  layout.slotSections[0] = patternBytes(1001, 9);
  layout.slotSections[4] = patternBytes(61, 3);
  return test::buildPlainImage(layout);
}

TEST(PlainFirmwareImage, ValidityFollowsMagicChecksumAndBounds) {
  const PlainCase cases[] = {
      {"well formed", [](ByteVector&) {}, true, ""},
      {"N = 0 and checksum 0",
       [](ByteVector& b) {
         // With N = 0 the checksum covers no bytes, so only a stored checksum of 0 matches.
         putLe32(b, 4, 0);
         b[14] = 0;
       },
       true, ""},
      {"N = 0 and checksum 1",
       [](ByteVector& b) {
         putLe32(b, 4, 0);
         b[14] = 1;
       },
       false, "checksum mismatch"},
      {"a flipped section byte", [](ByteVector& b) { b[500] ^= 0x01; }, false, "checksum mismatch"},
      {"bytes past N do not count", [](ByteVector& b) { b.push_back(0x77); }, true, ""},
      {"wrong magic", [](ByteVector& b) { b[3] = 'X'; }, false, "magic"},
      {"N one past the end",
       [](ByteVector& b) {
         // N claims one byte more than the file holds after byte 48.
         putLe32(b, 4, static_cast<std::uint32_t>(b.size() - 48 + 1));
       },
       false, "N = "},
      {"N = 0xFFFFFFFF", [](ByteVector& b) { putLe32(b, 4, 0xFFFFFFFF); }, false, "N = 4294967295"},
      {"section entry one byte past the end",
       [](ByteVector& b) {
         // Slot 4 is the last section and ends exactly at the file end, so a size of 62 runs one
         // byte past it. The checksum is refreshed so that the bounds check, not the checksum,
         // rejects it.
         putLe32(b, 48 + 4 * 8 + 4, 62);
         test::fixPlainChecksum(b);
       },
       false, "section table entry 4"},
      {"section offset + size wraps in 32 bits",
       [](ByteVector& b) {
         // 0xFFFFFFF0 + 0x20 = 0x100000010, which wraps to 0x10 in 32 bits and would look in
         // range.
         putLe32(b, 48 + 3 * 8, 0xFFFFFFF0);
         putLe32(b, 48 + 3 * 8 + 4, 0x20);
         test::fixPlainChecksum(b);
       },
       false, "section table entry 3"},
      {"empty section with a wild offset",
       [](ByteVector& b) {
         // Slot 5 is empty, so its size of 0 makes the offset irrelevant and the image stays
         // valid.
         putLe32(b, 48 + 5 * 8, 0xFFFFFFF0);
         test::fixPlainChecksum(b);
       },
       true, ""},
  };
  for (const auto& c : cases) {
    ByteVector image = twoSectionImage();
    c.mutate(image);
    // The detailed check and the boolean check must agree on every case.
    const auto result = checkFirmwareFile(image);
    EXPECT_EQ(result.ok(), c.valid) << c.name << ": " << result.error();
    EXPECT_EQ(isValidFirmwareFile(image), c.valid) << c.name;
    if (!c.valid) {
      EXPECT_THAT(result.error(), HasSubstr(c.errorPart)) << c.name;
    }
  }
}

TEST(PlainFirmwareImage, HeaderOnlyFileIsTruncatedUnlessComplete) {
  // An empty spec gives the 96-byte header-and-table file, with byte 14 equal to 32: the 8-bit sum
  // of six table offsets of 48.
  ByteVector image = test::buildPlainImage({});
  EXPECT_TRUE(isValidFirmwareFile(image));
  image.resize(48);
  putLe32(image, 4, 0);
  // Cut to 48 bytes with N = 0, the stale byte 14 (32) also fails to match. The error must still
  // name the truncation.
  EXPECT_THAT(checkFirmwareFile(image).error(), HasSubstr("truncated"));
}

TEST(PlainFirmwareImage, IsTakenAsItIsAndItsSectionsAreSlicesOfTheFile) {
  const ByteVector file = twoSectionImage();
  const auto image = parseFirmwareImage(file);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_FALSE(image->fromContainer);
  EXPECT_EQ(image->bytes, file);
  // Sections are read back as ranges of the parsed bytes. An empty slot yields an empty range.
  const auto kind0 = image->section(FirmwarePart::Kind0);
  EXPECT_EQ(ByteVector(kind0.begin(), kind0.end()), patternBytes(1001, 9));
  EXPECT_TRUE(image->section(FirmwarePart::Kind1).empty());
}

TEST(FirmwareFile, AnythingStartingWithTheContainerMagicIsAcceptedUnseen) {
  const ByteVector justMagic{'Z', 'R', 'F', 'W'};
  // The validity check stops at the four-byte container magic. Three bytes, or none, are not
  // enough.
  EXPECT_TRUE(isValidFirmwareFile(justMagic));
  EXPECT_EQ(checkFirmwareFile(justMagic).value(), FirmwareLayout::Container);
  EXPECT_FALSE(isValidFirmwareFile(ByteVector{'Z', 'R', 'F'}));
  EXPECT_FALSE(isValidFirmwareFile(ByteVector{}));
}

// ---- container conversion ----------------------------------------------------

TEST(FirmwareContainer, OldProtocolSectionsLandInTheirSlotsWithConsecutiveOffsets) {
  const ByteVector s0 = patternBytes(13, 0), s1 = patternBytes(1001, 1), s2 = patternBytes(7, 2),
                   s16 = patternBytes(257, 3);
  // File order deliberately differs from slot order.
  for (bool compressed : {false, true}) {
    // Records come in the order kinds 2, 16, 0, 1. Conversion must place kind 0 in slot 0, kind 16
    // in slot 1, kind 1 in slot 2 and kind 2 in slot 3, packed back to back from offset 48.
    const ByteVector image = convertOrFail(test::buildContainer(
        test::containerOf({{2, s2}, {16, s16}, {0, s0}, {1, s1}}, compressed)));
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(tableEntry(image, 0), std::make_pair(48u, 13u));
    EXPECT_EQ(tableEntry(image, 1), std::make_pair(48u + 13, 257u));
    EXPECT_EQ(tableEntry(image, 2), std::make_pair(48u + 13 + 257, 1001u));
    EXPECT_EQ(tableEntry(image, 3), std::make_pair(48u + 13 + 257 + 1001, 7u));
    // The unused slot 4 gets the running offset just past the last section and size 0.
    EXPECT_EQ(tableEntry(image, 4), std::make_pair(48u + 13 + 257 + 1001 + 7, 0u));
    EXPECT_EQ(sectionOf(image, 0), s0);
    EXPECT_EQ(sectionOf(image, 1), s16);
    EXPECT_EQ(sectionOf(image, 2), s1);
    EXPECT_EQ(sectionOf(image, 3), s2);
    // 96 + 1278 = 1374 bytes, with nothing added between the sections.
    EXPECT_EQ(image.size(), 96u + 13 + 257 + 1001 + 7);
    EXPECT_EQ(le32(image, 4), image.size() - 48);
    EXPECT_TRUE(isValidFirmwareFile(image)) << checkFirmwareFile(image).error();
  }
}

TEST(FirmwareContainer, HeaderFieldsAreCarriedOverIntoTheImage) {
  ContainerSpec layout = test::containerOf({{0, patternBytes(5, 1)}}, false);
  layout.versionMode = 3;
  layout.byte28 = 0x21;
  layout.byte29 = 0x22;
  layout.byte40 = 0x40;
  layout.byte41 = 0x41;
  layout.identification = "VEK-310 ABCDEFGH";
  const ByteVector image = convertOrFail(test::buildContainer(layout));
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(ByteVector(image.begin(), image.begin() + 4), (ByteVector{'F', 'R', 'M', 'W'}));
  // Container byte 32 becomes the little-endian 16-bit field at bytes 8..9. Bytes 28 and 29 swap
  // places into image bytes 11 and 10.
  EXPECT_EQ(image[8], 3);
  EXPECT_EQ(image[9], 0);
  EXPECT_EQ(image[10], 0x22);
  EXPECT_EQ(image[11], 0x21);
  EXPECT_EQ(image[12], 0);
  EXPECT_EQ(image[13], 0);
  EXPECT_EQ(image[15], 0);
  EXPECT_EQ(std::string(image.begin() + 16, image.begin() + 32), "VEK-310 ABCDEFGH");
  // Container bytes 40 and 41 land at image bytes 32 and 33. Bytes 34..47 stay 0 because this
  // container has no boot sections.
  EXPECT_EQ(image[32], 0x40);
  EXPECT_EQ(image[33], 0x41);
  for (std::size_t i = 34; i < 48; ++i)
    EXPECT_EQ(image[i], 0) << "byte " << i;
}

TEST(FirmwareContainer, LaterRecordOfTheSameSlotWins) {
  const ByteVector a = patternBytes(9, 1), b = patternBytes(21, 2);
  // Types 16 and 17 both fill slot 1, and whichever record comes later in the file is used.
  EXPECT_EQ(sectionOf(convertOrFail(test::buildContainer(test::containerOf({{17, a}, {16, b}}, false))), 1), b);
  EXPECT_EQ(sectionOf(convertOrFail(test::buildContainer(test::containerOf({{16, b}, {17, a}}, false))), 1), a);
}

TEST(FirmwareContainer, UnknownTypesAndRecordsOutsideTheBodyAreSkipped) {
  // The body is 43 bytes: 40 bytes of kind 0 at offset 0 and 3 bytes of type 99 at offset 40.
  ContainerSpec layout = test::containerOf({{0, patternBytes(40, 1)}, {99, patternBytes(3, 2)}}, false);
  layout.records.push_back({2, 33, 11});           // one byte past the 43-byte body
  layout.records.push_back({33, 0xFFFFFFFF, 2});   // offset + size wraps in 32 bits
  layout.records.push_back({32, 4, 0xFFFFFFFE});   // size alone past the body
  // An empty record at offset 43 ends exactly at the body's end and is kept, so it is not among
  // the four skipped.
  layout.records.push_back({1, 43, 0});            // empty, at the very end: allowed
  const auto image = convertFirmwareContainer(test::buildContainer(layout));
  ASSERT_TRUE(image.ok()) << image.error();
  // The four skipped records are type 99 and the three out-of-range records, in record order.
  EXPECT_EQ(image->skippedRecords.size(), 4u);
  EXPECT_THAT(image->skippedRecords[0], HasSubstr("section type 99"));
  EXPECT_THAT(image->skippedRecords[1], HasSubstr("runs past the 43-byte body"));
  EXPECT_EQ(image->header.section(FirmwarePart::Kind0).size, 40u);
  for (auto part : {FirmwarePart::Kind1, FirmwarePart::Kind2, FirmwarePart::Kind16, FirmwarePart::BootA,
                    FirmwarePart::BootB})
    EXPECT_EQ(image->header.section(part).size, 0u);
  // Only the 40-byte kind 0 section reaches the image.
  EXPECT_EQ(image->bytes.size(), 96u + 40);
}

TEST(FirmwareContainer, CompressedBodyIsCutAfterDecompressingToItsPrefixLength) {
  const ByteVector body = patternBytes(100, 4);
  ContainerSpec layout;
  layout.body = body;
  // Record type 0 takes body bytes 10..29 and type 32 takes bytes 40..99 into slot 4, so both
  // slices must be cut from the decompressed body.
  layout.records = {{0, 10, 20}, {32, 40, 60}};
  layout.compressed = true;
  const ByteVector file = test::buildContainer(layout);
  // The length prefix follows the 56-byte header and two 16-byte records, at byte 88.
  ASSERT_EQ(le32(file, 56 + 32), 100u);
  const ByteVector image = convertOrFail(file);
  EXPECT_EQ(sectionOf(image, 0), ByteVector(body.begin() + 10, body.begin() + 30));
  EXPECT_EQ(sectionOf(image, 4), ByteVector(body.begin() + 40, body.end()));

  layout.compressed = false;
  // Stored and packed forms of the same body must convert to identical images.
  EXPECT_EQ(convertOrFail(test::buildContainer(layout)), image);
}

struct VersionCase {
  const char* name;
  std::size_t sectionSize;
  // The existing comment on this field is accurate.
  std::string text;  // from byte 48 of the section
  // Written to image bytes 34..37 for type 32 and 38..41 for type 33.
  std::array<std::uint8_t, 4> expected;  // mark, three digits
};

TEST(FirmwareContainer, BootVersionTextsGiveMarksAndDigits) {
  // Per these cases, a 'V' at byte 48 gives mark 3 and any other letter gives 0. Dots are skipped,
  // and up to three single digits are read from bytes 49..63. For example, in "V..............78"
  // the dots fill bytes 49..62, the '7' sits at byte 63 and the '8' at 64 is not read.
  const VersionCase cases[] = {
      {"versioned", 60, "V1.2.3", {3, 1, 2, 3}},
      {"other letter", 60, "B1.2.3", {0, 1, 2, 3}},
      {"52 bytes is too short", 52, "V1.2", {0, 0, 0, 0}},
      {"53 bytes: the text stops at the section end", 53, "V1.2.3", {3, 1, 2, 0}},
      {"a letter ends the digits", 60, "V4x5", {3, 4, 0, 0}},
      {"at most three digits", 60, "V98765", {3, 9, 8, 7}},
      {"byte 63 is the last one read", 70, "V..............78", {3, 7, 0, 0}},
      {"no digits", 60, "V", {3, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (std::uint8_t type : {std::uint8_t{32}, std::uint8_t{33}}) {
      ByteVector section(c.sectionSize, 0);
      // Text is only written inside the section, so the 53-byte case keeps just "V1.2" plus the
      // dot at byte 52.
      for (std::size_t i = 0; i < c.text.size() && 48 + i < section.size(); ++i)
        section[48 + i] = static_cast<std::uint8_t>(c.text[i]);
      const auto image = convertFirmwareContainer(test::buildContainer(test::containerOf({{type, section}}, false)));
      ASSERT_TRUE(image.ok()) << c.name;
      const std::size_t at = type == 32 ? 34 : 38;
      const std::size_t other = type == 32 ? 38 : 34;
      EXPECT_EQ((std::array<std::uint8_t, 4>{image->bytes[at], image->bytes[at + 1], image->bytes[at + 2],
                                             image->bytes[at + 3]}),
                c.expected)
          << c.name << ", type " << int(type);
      // Only the first byte of the other boot part's block is checked to stay 0.
      EXPECT_EQ(image->bytes[other], 0) << c.name;
      const BootVersion parsed = type == 32 ? image->header.bootAVersion() : image->header.bootBVersion();
      EXPECT_EQ(parsed.mark, c.expected[0]) << c.name;
      // Only the mark and the third digit are checked through the header accessors; the raw bytes
      // above cover the rest.
      EXPECT_EQ(parsed.digits[2], c.expected[3]) << c.name;
    }
  }
}

struct MalformedCase {
  const char* name;
  ByteVector file;
  const char* errorPart;
};

ByteVector withByte(ByteVector b, std::size_t at, std::uint8_t value) {
  b[at] = value;
  return b;
}

ByteVector withLe32(ByteVector b, std::size_t at, std::uint32_t value) {
  putLe32(b, at, value);
  return b;
}

TEST(FirmwareContainer, MalformedContainersAreRejectedWithTheReason) {
  // Both hold one 301-byte section. Their body starts at byte 72, after the 56-byte header and one
  // 16-byte record.
  const ByteVector stored = test::buildContainer(test::containerOf({{0, patternBytes(301, 1)}}, false));
  const ByteVector packed = test::buildContainer(test::containerOf({{0, patternBytes(301, 1)}}, true));
  const std::size_t body = 56 + 16;  // one record
  ByteVector headerOnly(stored.begin(), stored.begin() + body);
  ByteVector badLzo = packed;
  // Every byte after the 4-byte length prefix is set to 0xFF.
  std::fill(badLzo.begin() + body + 4, badLzo.end(), 0xFF);
  ByteVector eightRecordsNoRoom(stored.begin(), stored.begin() + body);
  // Eight records need 56 + 128 = 184 bytes, but the file stops at 72.
  eightRecordsNoRoom[34] = 8;

  // Per these cases, record counts 0 and 9 are refused. A declared length of 300 for 301 bytes of
  // data fails as invalid LZO, while 302 is reported as a size mismatch naming the 301 bytes
  // produced.
  const MalformedCase cases[] = {
      {"truncated header", ByteVector(stored.begin(), stored.begin() + 55), "header truncated: 55 of 56"},
      {"record count 0", withByte(stored, 34, 0), "record count 0"},
      {"record count 9", withByte(stored, 34, 9), "record count 9"},
      {"records past the end", eightRecordsNoRoom, "section records run past the end"},
      {"empty body", headerOnly, "body is empty"},
      {"empty compressed body", withByte(headerOnly, 33, 1), "body is empty"},
      {"compressed body of 4 bytes", ByteVector(packed.begin(), packed.begin() + body + 4), "too short"},
      {"bad LZO", badLzo, "not valid LZO"},
      {"truncated LZO", ByteVector(packed.begin(), packed.end() - 3), "not valid LZO"},
      {"length prefix beyond the cap", withLe32(packed, body, 64u * 1024 * 1024 + 1), "more than the limit"},
      {"length prefix too small for the data", withLe32(packed, body, 300), "not valid LZO"},
      {"length prefix larger than the data", withLe32(packed, body, 302), "decompresses to 301 bytes"},
  };
  for (const auto& c : cases) {
    const auto image = convertFirmwareContainer(c.file);
    ASSERT_FALSE(image.ok()) << c.name;
    EXPECT_THAT(image.error(), HasSubstr(c.errorPart)) << c.name;
    // The general parser refuses each malformed container too, not only the conversion.
    const auto viaParse = parseFirmwareImage(c.file);
    EXPECT_FALSE(viaParse.ok()) << c.name;
  }
}

TEST(FirmwareContainer, ConvertingAPlainImageIsRefused) {
  // A plain image does not start with the container magic, so conversion refuses it.
  EXPECT_THAT(convertFirmwareContainer(twoSectionImage()).error(), HasSubstr("not a container"));
}

// ---- files ----------------------------------------------------------------

class FirmwareFiles : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Rejections are logged: keep the log out of the user's cache folder.
    cacheFolder_ = makeFolder("zr-firmware-cache");
    // The last argument 1 overwrites any XDG_CACHE_HOME already set.
    setenv("XDG_CACHE_HOME", cacheFolder_.c_str(), 1);
    // Registered before the log exists, so it runs after the log is closed.
    std::atexit([] { std::filesystem::remove_all(cacheFolder_); });
  }

  // Reads the whole current log file of the shared log instance.
  static juce::String logText() { return ZrFileLog::instance().file().loadFileAsString(); }

  void SetUp() override { folder_ = makeFolder("zr-firmware-files"); }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The process id and a counter make the name unique per run and per call. Permissions are
  // replaced with owner-only access.
  static std::filesystem::path makeFolder(const char* stem) {
    const auto path = std::filesystem::temp_directory_path() /
                      (std::string(stem) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_));
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    return path;
  }

  // Writes the bytes in binary mode into the per-test folder and returns the path as a juce::File.
  juce::File write(const char* name, const ByteVector& bytes) {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return juce::File(juce::String(path.c_str()));
  }

  std::filesystem::path folder_;
  // Static, so it is shared by all tests of the suite and set once in SetUpTestSuite.
  static inline std::filesystem::path cacheFolder_;
  // Incremented on every makeFolder call, so folders made in one process never collide.
  static inline int counter_ = 0;
};

TEST_F(FirmwareFiles, BothLayoutsLoadAsTheSamePlainImage) {
  test::PlainImageSpec layout;
  layout.slotSections[0] = patternBytes(77, 1);
  layout.slotSections[1] = patternBytes(5, 2);
  layout.slotSections[5] = patternBytes(50, 3);  // too short for a version text
  layout.versionMode = 3;
  layout.byte10 = 4;
  layout.byte11 = 2;
  layout.byte33 = 7;
  layout.identification = "VEK-310 cont";
  ByteVector plain = test::buildPlainImage(layout);
  // Conversion copies container byte 40 (0x5A by default) into image byte 32, so the plain image
  // sets it to match. The other spec defaults already correspond: container bytes 28 and 29 (2, 4)
  // go to image bytes 11 and 10, and byte 41 (7) goes to byte 33.
  plain[32] = 0x5A;  // the container's byte 40
  // Type 33 goes to slot 5, type 0 to slot 0 and type 17 to slot 1. The 50-byte boot section
  // leaves image bytes 38..41 at 0, as in the plain image.
  ContainerSpec cont = test::containerOf({{33, layout.slotSections[5]}, {0, layout.slotSections[0]}, {17, layout.slotSections[1]}}, true);

  const auto fromPlain = loadFirmwareImage(write("plain.bin", plain));
  const auto fromContainer = loadFirmwareImage(write("container.bin", test::buildContainer(cont)));
  ASSERT_TRUE(fromPlain.ok()) << fromPlain.error();
  ASSERT_TRUE(fromContainer.ok()) << fromContainer.error();
  EXPECT_FALSE(fromPlain->fromContainer);
  EXPECT_TRUE(fromContainer->fromContainer);
  // After conversion the container yields byte-for-byte the same image as the plain file.
  EXPECT_EQ(fromContainer->bytes, fromPlain->bytes);
  const auto bootB = fromContainer->section(FirmwarePart::BootB);
  EXPECT_EQ(ByteVector(bootB.begin(), bootB.end()), layout.slotSections[5]);
}

TEST_F(FirmwareFiles, HeaderOfAFileIsItsOwnWhateverItsLayout) {
  const juce::File container =
      write("container.bin", test::buildContainer(test::containerOf({{0, patternBytes(200, 1)}}, false)));
  // The file's own header is read without conversion, so the container magic comes back.
  const auto header = getFirmwareHeader(container);
  ASSERT_TRUE(header.ok()) << header.error();
  EXPECT_EQ(header->magic, kContainerMagic);
  // 40 bytes fall short of the 96 bytes the header and table need.
  EXPECT_THAT(getFirmwareHeader(write("short.bin", ByteVector(40, 1))).error(), HasSubstr("40 of 96"));
}

TEST_F(FirmwareFiles, UnusableFilesAreRefusedWithTheReason) {
  ByteVector corrupt = twoSectionImage();
  // Byte 200 lies in slot 0's section, so only the checksum reveals the flip.
  corrupt[200] ^= 0xFF;
  ByteVector container = test::buildContainer(test::containerOf({{0, patternBytes(30, 1)}}, false));
  container[34] = 0;

  struct Case {
    const char* name;
    juce::File file;
    const char* errorPart;
  };
  const Case cases[] = {
      {"missing", juce::File(juce::String((folder_ / "none.bin").c_str())), "no such file"},
      {"folder", juce::File(juce::String(folder_.c_str())), "folder"},
      {"checksum", write("corrupt.bin", corrupt), "checksum mismatch"},
      {"container record count", write("c.bin", container), "record count 0"},
      {"text file", write("t.bin", ByteVector{'h', 'e', 'l', 'l', 'o'}), "not a firmware file"},
  };
  for (const auto& c : cases) {
    const auto image = loadFirmwareImage(c.file);
    ASSERT_FALSE(image.ok()) << c.name;
    EXPECT_THAT(image.error(), HasSubstr(c.errorPart)) << c.name;
  }
  EXPECT_FALSE(isValidFirmwareFile(cases[2].file));
  // The rejection is logged under the file name together with the reason.
  EXPECT_TRUE(logText().contains("corrupt.bin rejected: checksum mismatch")) << logText();
  // The container magic alone passes the validity check; the conversion refuses it.
  EXPECT_TRUE(isValidFirmwareFile(cases[3].file));
}

TEST_F(FirmwareFiles, FileAboveTheSizeLimitIsNotRead) {
  const juce::File big = write("big.bin", test::buildPlainImage({}));
  // The file grows past the limit without writing data. The error must name the size limit rather
  // than anything about the contents.
  std::filesystem::resize_file(big.getFullPathName().toStdString(), kMaxFirmwareSize + 1);  // sparse
  const auto image = loadFirmwareImage(big);
  ASSERT_FALSE(image.ok());
  EXPECT_THAT(image.error(), HasSubstr("more than the limit"));
}

}  // namespace
}  // namespace zr
