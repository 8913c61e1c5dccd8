// The capture's working files in the application support folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "common/wav_path_util/WavPathUtil.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

struct WavPaths : ::testing::Test {
  QTemporaryDir dir;
  zr::VirtualClock clock;
  std::unique_ptr<zr::Instance> instance;

  void SetUp() override {
    writeFile(dir.filePath("assets/assets/wavs/nam_input_wav.wav"), "asset");
    zr::InstanceConfig config;
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support/deep"), dir.filePath("tmp"));
    config.assets = zr::AssetLoader({dir.filePath("assets")});
    config.preferencesFile = dir.filePath("preferences.ini");
    instance = std::make_unique<zr::Instance>(std::move(config));
  }
};

TEST_F(WavPaths, TheTestSignalIsCopiedOnceAndThenUsedAsItIs) {
  const QString path = WavPathUtil::getNamInputWavPath(*instance);
  EXPECT_EQ(path, dir.filePath("support/deep/wavs/nam_input_wav.wav"));
  EXPECT_EQ(readAll(path), "asset");
  writeFile(path, "kept");
  EXPECT_EQ(WavPathUtil::getNamInputWavPath(*instance), path);
  EXPECT_EQ(readAll(path), "kept");
}

TEST_F(WavPaths, AMissingAssetGivesNoPathAndSaysWhy) {
  QFile::remove(dir.filePath("assets/assets/wavs/nam_input_wav.wav"));
  QString error;
  EXPECT_TRUE(WavPathUtil::getNamInputWavPath(*instance, &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("support/deep/wavs/nam_input_wav.wav")));
}

TEST_F(WavPaths, TheOutputFileIsRecreatedEmptyEachTime) {
  const QString path = WavPathUtil::getNamOutputWavPath(*instance);
  EXPECT_EQ(path, dir.filePath("support/deep/wavs/outputFile.wav"));
  writeFile(path, "rendered");
  EXPECT_EQ(WavPathUtil::getNamOutputWavPath(*instance), path);
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(QFileInfo(path).size(), 0);
}

}  // namespace
