// ".prst" files through the real library's LZO: export and import give the
// same bytes, file names never overwrite, and an import that cannot be
// trusted sends nothing and renames nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../support/CaseName.h"
#include "../support/RealLibraryHarness.h"
#include "PresetBlockListBuilder.h"
#include "common/file_select/file_select.h"
#include "common/usb_tools/ZrCompressData.h"
#include "common/usb_tools/ZrMIDIMessage.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrPrstDecoder.h"

namespace {

using zr::test::Bytes;
using zr::test::concat;
using zr::test::int32le;
using zr::test::PresetBlockListBuilder;
using Control = ZrModelPresetControl;

// The fixture pairs the real-library harness with a temporary folder for exported and hand-written
// files.
struct PresetFiles : ::testing::Test, zr::test::RealLibraryHarness {
  QTemporaryDir files;
  Control& control() { return instance().singletons().get<Control>(); }
  // Fills each of the kPresetCount rows with name "P<i>", index i and "-", so any row can be
  // renamed or named with its number.
  void fillList() {
    for (int i = 0; i < Control::kPresetCount; ++i) control().presetList.push_back({QStringLiteral("P%1").arg(i), i, "-"});
  }
  QString written(const QString& name, const QByteArray& text) {
    QFile out(files.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return out.fileName();
  }
  // getSaveFileWithSavePath picks the path for name inside the folder, and repeated exports go
  // through it so that none overwrites another.
  QString exported(const Bytes& blockList, const QString& name = QStringLiteral("one")) {
    const QString path = getSaveFileWithSavePath(files.path(), name);
    EXPECT_TRUE(exportPresetToFilePath(instance(), path, blockList));
    return path;
  }
};

TEST_F(PresetFiles, AnExportedFileReadsBackToTheSameBytes) {
  const Bytes blockList = PresetBlockListBuilder::complete();
  const QString path = exported(blockList);
  const auto decoded = ZrPrstDecoder::decodeFile(path, ZrPrstDecoder::instanceDecompressor(instance()));
  ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
  EXPECT_EQ(decoded.blockList, blockList);
  // Base64 of a JSON array without blanks.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file holds base64 of the JSON text, so decoding it gives the bracketed array directly.
  const QByteArray json = QByteArray::fromBase64(file.readAll());
  EXPECT_TRUE(json.startsWith('[') && json.endsWith(']'));
  EXPECT_FALSE(json.contains(' '));
}

TEST_F(PresetFiles, ExportingOneNameThreeTimesNumbersTheLaterFiles) {
  fillList();
  // A slash in the name would split the path; the expected name shows it written as %2F.
  control().presetList[5].name = QStringLiteral("Clean/Lead");
  // Row 5 becomes "02-B": the checks at the end pin row 0 to "01-A" and row 239 to "60-D", which
  // fits four lettered rows per number, so 5 gives number 5 / 4 + 1 = 2 and letter B from 5 % 4 =
  // 1.
  const QString name = control().getPresetNameWithPresetNumber(5);
  EXPECT_EQ(name, "02-B Clean%2FLead");
  for (int i = 0; i < 3; ++i) exported(PresetBlockListBuilder::complete(), name);
  // The first export keeps the plain name and the later ones take " 1" and " 2"; sorted by name,
  // the numbered files come first.
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files, QDir::Name),
            QStringList({"02-B Clean%2FLead 1.prst", "02-B Clean%2FLead 2.prst", "02-B Clean%2FLead.prst"}));
  EXPECT_TRUE(control().getPresetNameWithPresetNumber(0).startsWith("01-A "));
  EXPECT_TRUE(control().getPresetNameWithPresetNumber(239).startsWith("60-D "));
}

// The parent folders do not exist, so the write fails.
TEST_F(PresetFiles, AnExportThatCannotBeWrittenFailsAndLeavesNoFile) {
  const QString path = files.filePath("missing/folder/one.prst");
  EXPECT_FALSE(exportPresetToFilePath(instance(), path, PresetBlockListBuilder::complete()));
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PresetFiles, AnImportSendsThePlainBlockListAndThenRenamesTheRow) {
  // connect() must return a device for the import to send anything; the test without it expects a
  // refusal.
  ASSERT_NE(connect(), nullptr);
  fillList();
  const Bytes blockList = PresetBlockListBuilder::complete();
  // A good import returns true and renames row 12 from the preset's own info, to "Clean Tone" with
  // "Rock", keeping the index.
  EXPECT_TRUE(control().importPreset(exported(blockList), 12));
  EXPECT_EQ(control().presetList[12], (ZrPresetListModel{"Clean Tone", 12, "Rock"}));
  // Sending is not immediate: 500 of harness time pass before the device messages are read.
  advance(500);
  const auto received = midi.deviceMessages();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].address, Control::kPresetExportAddress);
  EXPECT_EQ(received[0].type, MSG_KIND_WRITE);
  // The body is row 12 as a little-endian 32-bit integer followed by the uncompressed block list,
  // not the file's LZO bytes.
  EXPECT_EQ(received[0].body, concat({int32le(12), blockList}));
}

struct Refused {
  const char* what;
  // A function rather than fixed bytes, because the case with an unreadable list needs the
  // instance to compress.
  QByteArray (*file)(zr::Instance&);
};

QByteArray base64(QByteArrayView text) { return text.toByteArray().toBase64(); }
QByteArray emptyArray(zr::Instance&) { return base64("[]"); }
QByteArray notJson(zr::Instance&) { return base64("not json"); }
QByteArray notBase64(zr::Instance&) { return "@@@@"; }
QByteArray notLzo(zr::Instance&) { return base64("[1,2,3,4,5]"); }
QByteArray olderFormat(zr::Instance&) {
  // These bytes are written raw rather than as base64 text.
  const Bytes head = concat({int32le(0x50525354), Bytes(13, 0), Bytes(64, 7)});
  return QByteArray(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size()));
}
// Everything but the list is sound: the last byte is dropped before compressing, so only reading
// the list fails.
QByteArray brokenList(zr::Instance& instance) {
  Bytes blockList = PresetBlockListBuilder::complete();
  blockList.pop_back();
  const std::vector<uint8_t> compressed = startCompressData(instance, blockList);
  QByteArray json = "[";
  for (std::size_t i = 0; i < compressed.size(); ++i) json += (i == 0 ? "" : ",") + QByteArray::number(compressed[i]);
  return base64(json + "]");
}

struct RefusedImports : PresetFiles, ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedImports, SendNothingAndRenameNothing) {
  ASSERT_NE(connect(), nullptr);
  fillList();
  // A copy of the rows, compared after the refusal to show that no row was renamed.
  const auto list = control().presetList;
  EXPECT_FALSE(control().importPreset(written(QStringLiteral("bad.prst"), GetParam().file(instance())), 12));
  EXPECT_EQ(control().presetList, list);
  // Time is advanced so that any queued message would have reached the device.
  advance(500);
  EXPECT_TRUE(midi.deviceMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedImports,
                         ::testing::Values(Refused{"AnEmptyArray", emptyArray}, Refused{"NotJson", notJson},
                                           Refused{"NotBase64", notBase64}, Refused{"NotLzoData", notLzo},
                                           Refused{"AnOlderFormatFile", olderFormat},
                                           Refused{"ABlockListThatDoesNotRead", brokenList}),
                         zr::test::CaseName());

// There is no connect(), so even a good file is refused and the rows stay as they were.
TEST_F(PresetFiles, AnImportWithoutADeviceSendsNothingAndRenamesNothing) {
  fillList();
  const auto list = control().presetList;
  EXPECT_FALSE(control().importPreset(exported(PresetBlockListBuilder::complete()), 12));
  EXPECT_EQ(control().presetList, list);
}

}  // namespace
