// Pictures decoded on a worker thread come out as the GUI thread would make
// them, and a bad asset gives a null pixmap instead of a failure.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "QtTestApp.h"
#include "runtime/AssetLoader.h"
#include "runtime/ui/AssetPixmap.h"

namespace {

struct AssetPixmapCase {
  const char* name;
  int height;
  QSize expected;  // invalid: a null pixmap
};

class AssetPixmapInBackgroundTest : public ::testing::TestWithParam<AssetPixmapCase> {
 protected:
  QTemporaryDir root;

  void SetUp() override {
    qtTestApp();
    ASSERT_TRUE(root.isValid());
    QImage wide(40, 20, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(root.filePath("wide.png"), "PNG"));
    // Without a suffix the format is found from the data.
    ASSERT_TRUE(wide.save(root.filePath("wide"), "PNG"));
    QFile text(root.filePath("text.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
  }
};

void expectScaledOrNull(const QPixmap& pixmap, const AssetPixmapCase& c) {
  if (!c.expected.isValid()) {
    EXPECT_TRUE(pixmap.isNull());
    return;
  }
  EXPECT_EQ(pixmap.size(), c.expected);
  EXPECT_EQ(pixmap.toImage().pixelColor(c.expected.width() / 2, c.expected.height() / 2), QColor(Qt::red));
}

TEST_P(AssetPixmapInBackgroundTest, GivesTheScaledPictureOrNull) {
  const AssetPixmapCase& c = GetParam();
  zr::AssetPixmapInBackground pending(zr::AssetLoader({root.path()}), QString::fromLatin1(c.name), c.height);
  expectScaledOrNull(pending.take(), c);
}

TEST_P(AssetPixmapInBackgroundTest, OnTheCallingThreadGivesTheSame) {
  const AssetPixmapCase& c = GetParam();
  expectScaledOrNull(zr::assetPixmapOfHeight(zr::AssetLoader({root.path()}), QString::fromLatin1(c.name), c.height), c);
}

INSTANTIATE_TEST_SUITE_P(Assets, AssetPixmapInBackgroundTest,
                         ::testing::Values(AssetPixmapCase{"wide.png", 10, QSize(20, 10)},
                                           AssetPixmapCase{"wide.png", 40, QSize(80, 40)},
                                           AssetPixmapCase{"wide", 10, QSize(20, 10)},
                                           AssetPixmapCase{"missing.png", 10, QSize()},
                                           AssetPixmapCase{"text.png", 10, QSize()}));

}  // namespace
