// ".prst" files decoded through the real library's LZO: a file checks
// whole, and checking one laid out for other firmware never moves the
// current preset's addressing.

#include <gtest/gtest.h>

#include <QFile>

#include "../support/RealLibraryHarness.h"
#include "PresetBlockListBuilder.h"
#include "common/usb_tools/ZrCompressData.h"
#include "model/ZrModelPreset.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrPrstDecoder.h"

namespace {

using zr::test::PresetBlockListBuilder;

// The harness supplies instance() backed by the real library, so compression and decompression run
// the real LZO.
struct PresetFileLzo : ::testing::Test, zr::test::RealLibraryHarness {
  // The file's four layers around `blockList`.
  QString writePrst(const std::vector<uint8_t>& blockList, const QString& name) {
    // The layers go from block list to LZO bytes, then to a JSON array of their decimal values,
    // then to base64 text in the file.
    const std::vector<uint8_t> compressed = startCompressData(instance(), blockList);
    EXPECT_FALSE(compressed.empty());
    QByteArray json = "[";
    // A comma precedes every value but the first and no blanks are written, so the bytes 1 and 200
    // become "[1,200]".
    for (std::size_t i = 0; i < compressed.size(); ++i) json += (i == 0 ? "" : ",") + QByteArray::number(compressed[i]);
    json += "]";
    const QString path = files.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile closes when it goes out of scope on return, so the file is complete before the
    // caller reads it.
    file.write(json.toBase64());
    return path;
  }
  QTemporaryDir files;
};

TEST_F(PresetFileLzo, AFileDecodesToItsBlockListAndChecks) {
  const auto blockList = PresetBlockListBuilder::complete();
  const QString path = writePrst(blockList, "one.prst");
  // decodeFile peels the layers off with the instance's decompressor and should give back exactly
  // the bytes handed in.
  const auto decoded = ZrPrstDecoder::decodeFile(path, ZrPrstDecoder::instanceDecompressor(instance()));
  ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
  EXPECT_EQ(decoded.blockList, blockList);
  EXPECT_TRUE(ZrModelPreset::checkData(instance(), path));
}

TEST_F(PresetFileLzo, AFileWhoseListDoesNotReadFailsTheCheck) {
  auto blockList = PresetBlockListBuilder::complete();
  blockList.pop_back();
  // Only the last layer fails: the base64, the JSON and the LZO are sound, but the shortened block
  // list does not read.
  EXPECT_FALSE(ZrModelPreset::checkData(instance(), writePrst(blockList, "cut.prst")));
}

TEST_F(PresetFileLzo, AByteListThatIsNotLzoFailsTheCheck) {
  const QString path = files.filePath("junk.prst");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The text is valid base64 and JSON, but the ten byte values are not LZO output.
  file.write(QByteArray("[0,1,2,3,4,5,6,7,8,9]").toBase64());
  file.close();
  EXPECT_FALSE(ZrModelPreset::checkData(instance(), path));
}

// checkData reads the file's list, yet the preset made current at index 4 and the controller's
// default dimensions must stay unchanged.
TEST_F(PresetFileLzo, CheckingAFileOfOtherDimensionsLeavesTheCurrentAddressingAlone) {
  ZrModelPresetControl& control = instance().singletons().get<ZrModelPresetControl>();
  auto current = ZrModelPreset::read(instance(), PresetBlockListBuilder::complete(), 4, true);
  const ZrPresetDimensions other{4, 2, 8, 3, 1, 10};
  EXPECT_TRUE(ZrModelPreset::checkData(instance(), writePrst(PresetBlockListBuilder::complete(other), "other.prst")));
  EXPECT_EQ(control.presetDimensions(), ZrPresetDimensions{});
  EXPECT_EQ(control.currentPreset, current);
  EXPECT_EQ(current->dimensions, ZrPresetDimensions{});
}

}  // namespace
