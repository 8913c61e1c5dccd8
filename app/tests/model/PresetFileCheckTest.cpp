// The preset file checks that need no decompression: the older binary
// format and files that fail before their last layer.

#include <gtest/gtest.h>

#include <QFile>

#include <numeric>
#include <string>

#include "../support/CaseName.h"
#include "../support/TestInstance.h"
#include "model/ZrModelPreset.h"

namespace {

using Bytes = QByteArray;

// An older-format file: "TSRP", `kind` at byte 8, the checksum switch at
// 13-14, the checksum nibbles at 15-16, then `body`.
Bytes oldPresetFile(uint8_t kind, bool checksummed, const Bytes& body, int checksumOffset = 0) {
  // Bytes 4-7 and 9-12 are left zero; only the tag, the kind, the switch and the nibbles are set.
  Bytes file("TSRP");
  file += Bytes(4, '\0');
  file += static_cast<char>(kind);
  file += Bytes(4, '\0');
  // Checksummed files put 0x00, 0x01 at bytes 13-14, and unchecked ones put 0x01, 0x00.
  file += checksummed ? Bytes("\x00\x01", 2) : Bytes("\x01\x00", 2);
  // The checksum is the byte sum of body plus checksumOffset, kept to 8 bits: "abc" sums to 294
  // and is stored as 38 (0x26), so the nibbles 2 and 6 follow; 300 bytes of 0xab sum to 51300,
  // kept as 100 (0x64).
  const auto sum = static_cast<uint8_t>(
      std::accumulate(body.begin(), body.end(), 0, [](int total, char c) { return total + static_cast<uint8_t>(c); }) +
      checksumOffset);
  // The high nibble comes first, then the low one, each in a byte of its own.
  file += static_cast<char>(sum >> 4);
  file += static_cast<char>(sum & 0x0F);
  return file + body;
}

// One case holds a name for the test, the file's bytes and the value
// checkFilePathisOldPresetVersion should return.
struct OldFormat {
  const char* what;
  Bytes file;
  int result;
};

class OldPresetFile : public ::testing::TestWithParam<OldFormat> {};

// Both checks run on the same file, and checkData is expected to pass exactly when the
// older-format check returns something other than -1.
TEST_P(OldPresetFile, IsToldApart) {
  QTemporaryDir dir;
  const QString path = dir.filePath("preset.bin");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().file);
  file.close();
  EXPECT_EQ(ZrModelPreset::checkFilePathisOldPresetVersion(path), GetParam().result);
  zr::test::TestInstance instance;
  EXPECT_EQ(ZrModelPreset::checkData(*instance, path), GetParam().result != -1);
}

// The cases expect kind 1 to report 2 and kinds 0 and 3 to report 1; a checksumOffset of 1 turns
// the stored 100 into 101, so that file is refused, and cutting to 16 bytes drops the low checksum
// nibble.
INSTANTIATE_TEST_SUITE_P(Cases, OldPresetFile,
                         ::testing::Values(OldFormat{"NotTsrp", Bytes("PRST") + Bytes(40, 'x'), -1},
                                           OldFormat{"KindTwoUnchecked", oldPresetFile(1, false, Bytes(30, '\x7f')), 2},
                                           OldFormat{"KindOneUnchecked", oldPresetFile(3, false, {}), 1},
                                           OldFormat{"ChecksumMatches", oldPresetFile(0, true, Bytes(300, '\xab')), 1},
                                           OldFormat{"ChecksumMatchesKindTwo", oldPresetFile(1, true, Bytes("abc")), 2},
                                           OldFormat{"ChecksumWrong", oldPresetFile(1, true, Bytes(300, '\xab'), 1),
                                                     -1},
                                           OldFormat{"ShorterThanItsHead", oldPresetFile(1, false, {}).first(16), -1},
                                           OldFormat{"TagAlone", Bytes("TSRP"), -1}, OldFormat{"Empty", Bytes(), -1}),
                         zr::test::CaseName());

// A missing path, a folder and text that is not base64 must each come back as false or -1 instead
// of throwing.
TEST(PresetFileCheck, AnUnreadableOrUndecodableFileIsRefusedWithoutAnException) {
  QTemporaryDir dir;
  zr::test::TestInstance instance;
  EXPECT_EQ(ZrModelPreset::checkFilePathisOldPresetVersion(dir.filePath("missing")), -1);
  EXPECT_FALSE(ZrModelPreset::checkData(*instance, dir.filePath("missing")));
  EXPECT_FALSE(ZrModelPreset::checkData(*instance, dir.path()));  // a folder
  const QString text = dir.filePath("text.prst");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("this is not base64");
  file.close();
  EXPECT_FALSE(ZrModelPreset::checkData(*instance, text));
}

}  // namespace
