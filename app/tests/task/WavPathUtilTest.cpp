// The capture's working files in the application support folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "common/wav_path_util/WavPathUtil.h"
#include "common/wav_path_util/WorkFiles.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"

namespace {

// Checks WavPathUtil against a zr::Instance whose support, temp, assets and preferences locations
// all lie in a temporary directory, with a virtual clock. The tests cover the test signal copied
// once from the assets, the output file that carries this process's id and is recreated empty on
// each request, and removeLeftWavs, which may delete only renderings of ended processes and old
// files.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  // Creates the parent folders first, so nested paths such as support/deep/wavs can be written
  // directly.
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
    // Planted where the asset loader, rooted at the assets folder, finds the test signal.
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
  // A changed copy is kept: the second call neither copies again nor changes the path.
  writeFile(path, "kept");
  EXPECT_EQ(WavPathUtil::getNamInputWavPath(*instance), path);
  EXPECT_EQ(readAll(path), "kept");
}

TEST_F(WavPaths, AMissingAssetGivesNoPathAndSaysWhy) {
  QFile::remove(dir.filePath("assets/assets/wavs/nam_input_wav.wav"));
  QString error;
  // With the asset gone the path is empty, the error is filled and no copy is made.
  EXPECT_TRUE(WavPathUtil::getNamInputWavPath(*instance, &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("support/deep/wavs/nam_input_wav.wav")));
}

TEST_F(WavPaths, TheOutputFileIsThisProcesssRecreatedEmptyEachTimeAndRemovedAtTheEnd) {
  const QString path = WavPathUtil::getNamOutputWavPath(*instance);
  // The name carries this process's id, so copies running side by side do not share a file.
  EXPECT_EQ(path, dir.filePath(QStringLiteral("support/deep/wavs/work-%1-outputFile.wav")
                                   .arg(QCoreApplication::applicationPid())));
  writeFile(path, "rendered");
  EXPECT_EQ(WavPathUtil::getNamOutputWavPath(*instance), path);
  EXPECT_TRUE(QFileInfo::exists(path));
  // Each request truncates what was rendered before.
  EXPECT_EQ(QFileInfo(path).size(), 0);
  const QString signal = WavPathUtil::getNamInputWavPath(*instance);
  WavPathUtil::removeNamOutputWav(*instance);
  EXPECT_FALSE(QFileInfo::exists(path));
  // Removing the output file leaves the test signal alone.
  EXPECT_TRUE(QFileInfo::exists(signal));
}

// An id no system hands out now (Linux stops at 2^22).
constexpr qint64 kEnded = 1'073'741'800;

TEST_F(WavPaths, TheStartRemovesTheRenderingsOfEndedRunsAndNothingElse) {
  struct Case {
    QString name;
    int hoursAgo;
    bool removed;
  };
  const QString own = QStringLiteral("work-%1-").arg(QCoreApplication::applicationPid());
  const QString ended = QStringLiteral("work-%1-").arg(kEnded);
  // One hour past the age limit.
  const int old = zr::WorkFiles::kLeftAgeHours + 1;
  // Each case is a file name, its age in hours and whether it should go: own ids and fresh files
  // stay unless old, other names and malformed ids are never touched.
  const std::vector<Case> cases = {
      {ended + QStringLiteral("outputFile.wav"), 0, true},  // a crashed run's
      {own + QStringLiteral("outputFile.wav"), 0, false},   // a running copy's
      {own + QStringLiteral("other.wav"), old, true},       // its id taken again since
      {QStringLiteral("outputFile.wav"), old, true},        // from before the ids
      {QStringLiteral("nam_input_wav.wav"), old, false},    // the test signal, kept
      {QStringLiteral("work-1x-outputFile.wav"), old, false},
      {QStringLiteral("my-") + ended + QStringLiteral("outputFile.wav"), old, false},
  };
  const QString wavs = dir.filePath("support/deep/wavs/");
  for (const Case& c : cases) {
    writeFile(wavs + c.name, "samples");
    QFile file(wavs + c.name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Backdates the modification time, which the age check reads.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600LL * c.hoursAgo),
                                 QFileDevice::FileModificationTime));
  }
  WavPathUtil::removeLeftWavs(*instance);
  for (const Case& c : cases) EXPECT_EQ(QFileInfo::exists(wavs + c.name), !c.removed) << c.name.toStdString();

  // A fresh one from before the ids stays: an older copy may be capturing.
  writeFile(wavs + QStringLiteral("outputFile.wav"), "samples");
  WavPathUtil::removeLeftWavs(*instance);
  EXPECT_TRUE(QFileInfo::exists(wavs + QStringLiteral("outputFile.wav")));
}

TEST_F(WavPaths, ASymlinkWithARenderingsNameIsLeftAndSoIsWhatItNames) {
  const QString target = dir.filePath("elsewhere.wav");
  writeFile(target, "not ours");
  const QString link = dir.filePath(QStringLiteral("support/deep/wavs/work-%1-outputFile.wav").arg(kEnded));
  QDir().mkpath(QFileInfo(link).absolutePath());
  ASSERT_TRUE(QFile::link(target, link));
  // Neither the link nor its target is removed, although the name matches an ended process.
  WavPathUtil::removeLeftWavs(*instance);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readAll(target), "not ours");
}

}  // namespace
