// The clone import end to end on the library's own capture: ".nam" models
// of the model fixtures (a small one and two of the current format's
// layouts) captured on the library's capture thread,
// its progress reported through the application's port, the block it wrote
// into the task's buffer uploaded to the virtual device, which checks the
// record and stores it in the clone slot.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

#include "ImportHarness.h"
#include "ThreadSanitizer.h"
#include "WavBuilder.h"
#include "audio/USBNamConvertThread.h"
#include "common/Task/CLONE_ImportTask.h"
#include "common/Task/ImportRecords.h"
#include "common/usb_tools/ZrMIDIMessage.h"
#include "runtime/Instance.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace imp = zr::import;

struct CloneImportOnTheCapture : ::testing::TestWithParam<const char*>, zr::test::ImportHarness {
  void SetUp() override {
    ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
    ASSERT_NE(connect(), nullptr);
    instance().singletons().get<CLONEEventBusRecv>();
    // The test signal where the asset's copy goes, as after an earlier import.
    const QString wavs = instance().folders().applicationSupport() + QStringLiteral("/wavs");
    ASSERT_TRUE(QDir().mkpath(wavs));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_CAPTURE_SIGNAL_FILE), wavs + QStringLiteral("/nam_input_wav.wav")));
    progressRecord = catalogue().cloneImportProgress.onChanged([this](const double& p) { progress.push_back(p); });
    baseListeners = instance().eventBus().listenerCount();
  }
  void TearDown() override { zr::USBNamConvertThread::instance().waitUntilIdle(); }

  // Runs the capture to its end in real time, virtual time standing still,
  // then delivers what it posted.
  void captureToTheEnd() {
    zr::USBNamConvertThread::instance().waitUntilIdle();
    midi.flushInput();
    window.clock.runPending();
  }

  // The files of the application's capture folder, and the WAV files of the
  // library's cache folder.
  QStringList wavs() {
    return QDir(instance().folders().applicationSupport() + QStringLiteral("/wavs")).entryList(QDir::Files);
  }
  QStringList cachedWavs() {
    return QDir(cache.path() + QStringLiteral("/ZrCache")).entryList({QStringLiteral("*.wav")}, QDir::Files);
  }
  void expectOnlyTheTestSignal() {
    EXPECT_EQ(wavs(), QStringList{QStringLiteral("nam_input_wav.wav")});
    EXPECT_EQ(cachedWavs(), QStringList{});
  }

  std::vector<double> progress;
  zr::Subscription progressRecord;
  std::size_t baseListeners = 0;
};

TEST_P(CloneImportOnTheCapture, AFixtureModelIsCapturedAndItsBlockStoredInTheSlotWithItsProgress) {
  const QString name = QString::fromUtf8(GetParam());
  const QString model = QStringLiteral(ZR_NAM_FIXTURES "/") + name + QStringLiteral(".nam");
  ASSERT_TRUE(QFile::exists(model)) << "no model fixture at " << model.toStdString();
  catalogue().MODELMNAGE_StartCLONEImport({4}, {model}, {name + QStringLiteral(".nam")});
  advance(500);
  captureToTheEnd();
  ASSERT_TRUE(warnings.empty()) << warnings.front().content.toStdString();
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(progress.size(), 100u);  // a report per rendered block
  EXPECT_DOUBLE_EQ(progress.back(), 100.0);
  // The counter agrees with the full bar while the block goes out.
  EXPECT_EQ(catalogue().cloneImportText.value(), QStringLiteral("1/1"));
  // A captured block hardly compresses: its record takes a few seconds of frames.
  for (int t = 0; t < 30'000 && received(imp::kCloneListAddress).empty(); t += 100) advance(100);

  const auto uploads = received(imp::kCloneWriteAddress);
  ASSERT_EQ(uploads.size(), 1u);
  const auto state = device.snapshot();
  EXPECT_TRUE(state.refusedUploads().empty());
  const Bytes& stored = state.cloneBlock(4);
  ASSERT_EQ(stored.size(), imp::kCloneBlockSize);
  EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](uint8_t b) { return b != 0; }));
  EXPECT_EQ(uploads[0].body,
            ZrMessageManager::sharedInstance().makeDataList(imp::cloneRecord(4, name, stored)));
  EXPECT_EQ(received(imp::kCloneListAddress).size(), 1u);
  EXPECT_EQ(catalogue().userCloneList.at(4).name, name);
  EXPECT_EQ(closed, (std::vector<zr::ImportDialogs::DialogId>{11, 10}));
  EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("Import Success")});
  EXPECT_TRUE(tasks().taskQueue().empty());
  EXPECT_EQ(instance().eventBus().listenerCount(), baseListeners);
  expectOnlyTheTestSignal();
}

INSTANTIATE_TEST_SUITE_P(Models, CloneImportOnTheCapture, ::testing::Values("linear", "a2_like", "wavenet_film"),
                         [](const auto& info) { return std::string(info.param); });

struct CloneImportEndingOnTheCapture : CloneImportOnTheCapture {
  QString model() const { return QStringLiteral(ZR_NAM_FIXTURES "/linear.nam"); }
};

// The capture fails after it has written its files: a test signal too short
// for the clone engine. Whatever the user answers, the files are gone.
TEST_F(CloneImportEndingOnTheCapture, AFailedCaptureLeavesNoWorkingFileWhetherTheUserContinuesOrCancels) {
  QFile signal(instance().folders().applicationSupport() + QStringLiteral("/wavs/nam_input_wav.wav"));
  ASSERT_TRUE(signal.open(QIODevice::WriteOnly | QIODevice::Truncate));
  const Bytes twoSeconds = zr::test::wavFile({1, 48000, 24}, zr::test::dataChunk(zr::test::ramp(2 * 48000 * 3)));
  signal.write(reinterpret_cast<const char*>(twoSeconds.data()), static_cast<qint64>(twoSeconds.size()));
  signal.close();
  for (const bool cancel : {false, true}) {
    catalogue().MODELMNAGE_StartCLONEImport({4}, {model()}, {QStringLiteral("linear.nam")});
    advance(500);
    captureToTheEnd();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].content, QStringLiteral("linear.nam file error, will it continue?"));
    expectOnlyTheTestSignal();
    if (cancel)
      warnings[0].onCancel();
    else
      warnings[0].onConfirm();
    advance(1000);
    EXPECT_TRUE(tasks().taskQueue().empty()) << cancel;
    EXPECT_TRUE(received(imp::kCloneWriteAddress).empty());
    expectOnlyTheTestSignal();
    warnings.clear();
  }
}

TEST_F(CloneImportEndingOnTheCapture, AnUnplugMidCaptureLeavesNoWorkingFile) {
  catalogue().MODELMNAGE_StartCLONEImport({4}, {model()}, {QStringLiteral("linear.nam")});
  advance(500);
  ASSERT_FALSE(zr::USBNamConvertThread::instance().idle()) << "a capture renders for seconds";
  midi.unplugDevice();
  advance(1000);
  EXPECT_TRUE(tasks().taskQueue().empty());
  zr::USBNamConvertThread::instance().waitUntilIdle();
  expectOnlyTheTestSignal();
}

}  // namespace
