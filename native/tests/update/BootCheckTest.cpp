/*
 * Checks the boot-firmware version test and the boot messages built from a firmware image.
 * deviceNeedsBootUpdate compares the device's mode and version numbers for parts A and B with
 * eight header bytes. readBootCheckHeader gets that header either from a container's part A text
 * or from a plain file's header bytes. forPart and makeBootJobs turn a boot part into an info
 * message, block records and an end body, and the tests check each of these byte by byte.
 */
#include "link/ZrBoot.h"
#include "update/UpdateTestSupport.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::ByteVector;

struct VersionCase {
  std::array<std::int32_t, 8> device;  // modeA a1 a2 a3 modeB b1 b2 b3
  std::array<std::uint8_t, 8> file;    // header bytes 34..41
  bool newer;
};

// Within a part the numbers are compared left to right and the first difference decides. For
// example, device 1.3.0 against file 1.2.9 means no update, even though the file's third number is
// larger. A newer file part on either side gives true. Device mode 66 forces true where the file's
// first byte for that part is 3, and not where it is 0. File bytes are read as signed, so 200
// counts as -56: it is below a device 0 but above a device -60.
TEST(BootCheck, ComparesEachPartNumberByNumberAndHonoursModeSixtySix) {
  const VersionCase cases[] = {
      {{0, 0, 9, 9, 0, 9, 9, 9}, {3, 1, 0, 0, 3, 1, 0, 0}, true},     // A older
      {{0, 1, 2, 3, 0, 1, 2, 3}, {3, 1, 2, 3, 3, 1, 2, 3}, false},    // both equal
      {{66, 1, 2, 3, 0, 1, 2, 3}, {3, 1, 2, 3, 3, 1, 2, 3}, true},    // mode 66, A versioned
      {{66, 1, 2, 3, 66, 1, 2, 3}, {0, 1, 2, 3, 0, 1, 2, 3}, false},  // mode 66 but no mark
      {{0, 1, 2, 4, 0, 1, 2, 3}, {3, 1, 2, 3, 3, 1, 2, 3}, false},    // device newer
      {{0, 1, 3, 0, 0, 2, 0, 0}, {3, 1, 2, 9, 3, 1, 9, 9}, false},    // left number decides
      {{0, 1, 2, 3, 0, 1, 2, 3}, {3, 1, 2, 3, 3, 1, 2, 4}, true},     // B newer only
      {{0, 1, 2, 3, 66, 1, 2, 3}, {3, 1, 2, 3, 3, 1, 2, 3}, true},    // mode 66 on B
      {{0, 0, 0, 0, 0, 9, 9, 9}, {3, 200, 0, 0, 0, 0, 0, 0}, false},  // 200 is -56 as a signed byte
      {{0, -60, 0, 0, 0, 9, 9, 9}, {3, 200, 0, 0, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    FirmwareHeader header;
    // The file bytes start at index 2 of extra, which matches header bytes 34..41.
    std::copy(c.file.begin(), c.file.end(), header.extra.begin() + 2);
    EXPECT_EQ(deviceNeedsBootUpdate(c.device, header), c.newer)
        << "device " << c.device[1] << "." << c.device[2] << "." << c.device[3] << " mode " << c.device[0];
  }
}

TEST(BootCheck, ReadsTheVersionsOfAContainerAndOfAPlainFile) {
  // A container's part A carries "V1.2.3" at byte 48.
  test::UpdateImage image;
  image.bootParts[0x80] = ByteVector(60, 0);
  const char* text = "V1.2.3";
  std::copy(text, text + 6, image.bootParts[0x80].begin() + 48);
  test::TempFirmwareFile container(image.container(false));
  const auto fromContainer = readBootCheckHeader(container.file());
  ASSERT_TRUE(fromContainer.has_value());
  // The text "V1.2.3" is read as part A version 1.2.3, so a device at 1.2.2 needs the update and
  // one at 1.2.3 does not.
  EXPECT_TRUE(deviceNeedsBootUpdate({0, 1, 2, 2, 0, 0, 0, 0}, *fromContainer));
  EXPECT_FALSE(deviceNeedsBootUpdate({0, 1, 2, 3, 0, 0, 0, 0}, *fromContainer));

  // A plain file gives its own header bytes, checksum or not.
  auto plain = image.plain();
  // Byte 38 marks part B with 3 and byte 39 sets its first number to 4, so a device whose part B
  // is 3.9.9 needs the update.
  plain[38] = 3;
  plain[39] = 4;
  // Flipping byte 14 breaks the checksum, yet the header is still returned.
  plain[14] ^= 0xFF;
  test::TempFirmwareFile plainFile(plain);
  const auto fromPlain = readBootCheckHeader(plainFile.file());
  ASSERT_TRUE(fromPlain.has_value());
  EXPECT_TRUE(deviceNeedsBootUpdate({0, 9, 9, 9, 0, 3, 9, 9}, *fromPlain));

  // A directory gives no header, and neither does a missing file.
  EXPECT_FALSE(readBootCheckHeader(juce::File::getSpecialLocation(juce::File::tempDirectory)).has_value());
  EXPECT_FALSE(readBootCheckHeader(container.file().getSiblingFile("no-such-file.bin")).has_value());
}

TEST(BootMessages, PartInfoCarriesBlockCountSizeAndBothSums) {
  ByteVector part(1024, 0);
  // Bytes summing to 0x1234.
  std::uint32_t left = 0x1234;
  for (auto& b : part) {
    // Each byte takes min(left, 255). That gives 18 bytes of 0xFF (4590), then 0x46 (70), for a
    // total of 4660 = 0x1234; the remaining bytes stay zero.
    b = static_cast<std::uint8_t>(std::min<std::uint32_t>(left, 0xFF));
    left -= b;
  }
  const auto info = MidiUpdateInfoTypeSub_::forPart(boot::kPartTypeA, part).getSendValues();
  // The sum 0x1234 appears low byte first at bytes 12 and 13.
  EXPECT_EQ(info, (std::array<std::uint8_t, 16>{0x80, 0, 1, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0xCB, 0x00}));
}

TEST(BootMessages, PartOfOneBlockAndOneByteGivesTwoBlocksTheLastZeroFilled) {
  test::UpdateImage image;
  image.bootParts[0x80] = test::patternBytes(1025, 3);
  const auto loaded = parseFirmwareImage(image.plain());
  ASSERT_TRUE(loaded.ok());
  const auto jobs = makeBootJobs(loaded.value());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].info.partType, boot::kPartTypeA);
  EXPECT_EQ(jobs[0].info.blockCount, 2);
  EXPECT_EQ(jobs[0].info.size, 1025u);
  ASSERT_EQ(jobs[0].records.size(), 2u);
  const auto last = jobs[0].records[1].getSendValues();
  // Each record is 1024 data bytes plus a 2-byte trailer. The last record's only non-zero data
  // byte is part byte 1024, and the rest is zero padding.
  ASSERT_EQ(last.size(), 1026u);
  EXPECT_EQ(last[0], image.bootParts[0x80][1024]);
  EXPECT_TRUE(std::all_of(last.begin() + 1, last.begin() + 1024, [](auto b) { return b == 0; }));
  // The trailer holds the block's byte sum low byte first. With one non-zero byte, that sum equals
  // last[0].
  EXPECT_EQ(last[1024] | (last[1025] << 8), last[0]);
  // The end body starts with the block count 2, low byte first.
  EXPECT_EQ(jobs[0].endBody(), (ByteVector{2, 0, 0x55, 0x55}));
}

}  // namespace
}  // namespace zr
