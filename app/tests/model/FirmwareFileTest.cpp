// Choosing a firmware file: the tag check and the picker's answers.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "../support/CaseName.h"
#include "../support/ScriptedPicker.h"
#include "common/file_select/file_select.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"

namespace {

// Builds a 32-byte image by default: 16 bytes of 0x7F, then the seven-character tag at offsets 16
// to 22, then nine zero bytes.
QByteArray firmware(QByteArrayView tag = "VEK-310") {
  QByteArray bytes(16, '\x7F');
  bytes += tag.toByteArray();
  bytes += QByteArray(9, '\0');
  return bytes;
}

struct Tagged {
  const char* what;
  QByteArray bytes;
  bool accepted;
};

struct FirmwareTag : ::testing::TestWithParam<Tagged> {};

// Only the tag's place counts. A buffer cut to 23 bytes still passes, 22 bytes fails, letter case
// matters, and three leading bytes move the tag off offset 16.
TEST_P(FirmwareTag, IsVEK310AtBytes16To22) { EXPECT_EQ(isDeviceFirmware(GetParam().bytes), GetParam().accepted); }

INSTANTIATE_TEST_SUITE_P(Cases, FirmwareTag,
                         ::testing::Values(Tagged{"Tagged", firmware(), true},
                                           Tagged{"TaggedAndNothingAfter", firmware().left(23), true},
                                           Tagged{"OneByteShort", firmware().left(22), false},
                                           Tagged{"LowerCase", firmware("vek-310"), false},
                                           Tagged{"Elsewhere", QByteArray(3, 'x') + firmware(), false},
                                           Tagged{"Empty", QByteArray(), false}),
                         zr::test::CaseName());

using zr::test::ScriptedPicker;

struct FirmwareChoice : ::testing::Test {
  QTemporaryDir dir;
  zr::VirtualClock clock;
  // The picker is shared with the instance config, so the test can script its answers and read
  // back what it was asked.
  std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
  // The instance is built in an immediately run lambda so its config can point at the fixture's
  // clock, directory and picker. These members are declared above it, so they exist first.
  std::unique_ptr<zr::Instance> instance = [this] {
    zr::InstanceConfig config;
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    config.preferencesFile = dir.filePath("preferences.ini");
    config.filePicker = picker;
    return std::make_unique<zr::Instance>(std::move(config));
  }();

  // Writes the bytes to a file in the temporary directory and returns that file's full path.
  QString file(const QString& name, const QByteArray& bytes) {
    QFile out(dir.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return out.fileName();
  }
  // Scripts the picker's answer and runs selectFirmware. The scripted picker answers at once, so
  // the future must already be done.
  zr::Future<std::optional<QString>>::Outcome choose(QStringList answer) {
    picker->answer = std::move(answer);
    const auto chosen = selectFirmware(*instance);
    EXPECT_TRUE(chosen.isDone());
    return *chosen.outcome();
  }
};

TEST_F(FirmwareChoice, AsksForOneBinFileAndGivesItsPath) {
  const QString path = file("update.bin", firmware());
  EXPECT_EQ(choose({path}).value, std::optional<QString>(path));
  ASSERT_EQ(picker->asked.size(), 1u);
  EXPECT_EQ(picker->asked[0].extensions, QStringList{"bin"});
  EXPECT_FALSE(picker->asked[0].multiple);
}

TEST_F(FirmwareChoice, GivesNothingForACancelAWrongExtensionOrAnotherDevicesImage) {
  // An outcome that has a value holding no path. This is a choice that succeeded but gave no file,
  // unlike a failed outcome.
  const std::optional<std::optional<QString>> none(std::in_place, std::nullopt);
  EXPECT_EQ(choose({}).value, none);
  // The image is right but the extension is upper case, so the extension check is case-sensitive.
  EXPECT_EQ(choose({file("UPDATE.BIN", firmware())}).value, none);
  // VEK-300 is as long as VEK-310, so only the tag's content differs.
  EXPECT_EQ(choose({file("other.bin", firmware("VEK-300"))}).value, none);
}

TEST_F(FirmwareChoice, AFileThatCannotBeReadFailsNamingIt) {
  // The file was never written. Reading it fails, and that gives an error naming the file rather
  // than an empty choice.
  const auto outcome = choose({dir.filePath("gone.bin")});
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.error->message.contains(QStringLiteral("gone.bin")));
}

}  // namespace
