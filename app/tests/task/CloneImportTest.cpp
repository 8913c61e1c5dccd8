// The clone import end to end: the real library and its virtual device,
// with a stand-in capture in the binding's look-up table that records its
// arguments, writes a scripted block into the caller's buffer and posts the
// capture's process messages to the application's port and context.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "ImportHarness.h"
#include "common/Task/CLONE_ImportTask.h"
#include "common/Task/ImportRecords.h"
#include "common/usb_tools/ZrMIDIMessage.h"
#include "common/wav_path_util/WavPathUtil.h"
#include "link/ZrPortMessages.h"
#include "runtime/Instance.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace imp = zr::import;

// The stand-in's state: plain C functions have no context.
struct StandIn {
  // The port the library registered, kept so that report() can post through the same port the
  // application listens on.
  int64_t port = 0;
  // The context the library passed to the process callback; every posted report carries it back.
  int64_t context = 0;
  int startResult = 8840;
  // Counts the captures started and stopped. A capture that ends by itself must leave stops at 0.
  int starts = 0;
  int stops = 0;
  // The device handle as an integer. The tests expect it to be non-zero, and report() posts it
  // back.
  uint64_t device = 0;
  std::string input, output, model;
  qint64 outputSizeAtStart = -1;
  // The caller's block buffer. It is null before a start, after a refused start and after a stop,
  // so a finish() in any of those states fails its assertion.
  uint8_t* buffer = nullptr;
};
// A single global because the C entry points have no context. The CloneImport constructor resets
// it for every test.
StandIn standIn;

extern "C" {
// Records the port, then forwards to the real library so that the device connection still works.
void passRegisterSendPort(ZrDeviceHandle handle, int64_t port) {
  standIn.port = port;
  registerSendPort(handle, port);
}
// Records the context, then forwards to the real library.
int passDeviceProcessCallback(ZrDeviceHandle handle, int64_t context) {
  standIn.context = context;
  return deviceProcessCallback(handle, context);
}
// Replaces the library's capture. It records every argument and receives the block buffer as an
// integer address in `buffer`.
int standInConvert(ZrDeviceHandle device, const char* input, const char* output, const char* model, int64_t buffer,
                   int64_t) {
  ++standIn.starts;
  standIn.device = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(device));
  standIn.input = input;
  standIn.output = output;
  standIn.model = model;
  // Measured before the rendering below is written, so it shows what the task left at the output
  // path. The first test expects 0.
  standIn.outputSizeAtStart = QFileInfo(QString::fromStdString(standIn.output)).size();
  // What a capture renders there.
  QFile rendering(QString::fromStdString(standIn.output));
  // The file this writes is what the ending tests expect the import to delete, next to the test
  // signal.
  if (rendering.open(QIODevice::WriteOnly)) rendering.write("rendering");
  // The buffer is kept only on the success result, so a refused start leaves nothing that finish()
  // could fill.
  standIn.buffer = standIn.startResult == 8840 ? reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(buffer)) : nullptr;
  return standIn.startResult;
}
// Dropping the buffer means reports that arrive after a stop can never write a block.
int standInStop() {
  ++standIn.stops;
  standIn.buffer = nullptr;
  return 1;
}
}

// Entry points looked up by name in the library. The two pass-throughs only record port and
// context; the other two replace the capture and its stop.
std::map<std::string, void*> standInLibrary() {
  return {{"registerSendPort", reinterpret_cast<void*>(&passRegisterSendPort)},
          {"deviceProcessCallback", reinterpret_cast<void*>(&passDeviceProcessCallback)},
          {"namConvertCloData", reinterpret_cast<void*>(&standInConvert)},
          {"namConvertCloStop", reinterpret_cast<void*>(&standInStop)}};
}

// Fills a block of kCloneBlockSize bytes with seed + 7·i modulo 256. For seed 1 the bytes run 1,
// 8, 15, … and byte 37 wraps to 4. Different seeds therefore give uploads that can be told apart.
Bytes block(uint8_t seed) {
  Bytes b(imp::kCloneBlockSize);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

struct CloneImport : ::testing::Test, zr::test::ImportHarness {
  // Reset here, before SetUp connects, so that no state from an earlier test reaches this one.
  CloneImport() : ImportHarness(standInLibrary()) { standIn = StandIn{}; }

  void SetUp() override {
    ASSERT_NE(connect(), nullptr);
    // The CLONEEventBusRecv singleton is created before any import starts.
    instance().singletons().get<CLONEEventBusRecv>();
    // The test signal, as if copied from the asset before.
    const QString wavs = instance().folders().applicationSupport() + QStringLiteral("/wavs");
    ASSERT_TRUE(QDir().mkpath(wavs));
    // Only the file's name and survival matter: the capture here never reads it.
    QFile signal(wavs + QStringLiteral("/nam_input_wav.wav"));
    ASSERT_TRUE(signal.open(QIODevice::WriteOnly));
    signal.write("signal");
    // Taken after setup, so the tests can check that an import removes every listener it added.
    baseListeners = instance().eventBus().listenerCount();
  }

  // Each model path is "/models/" plus its name, and the bare names are the display names. The
  // first test checks the model argument against this path.
  void start(std::vector<int> slotList, QStringList names) {
    QStringList paths;
    for (const QString& name : names) paths.push_back(QStringLiteral("/models/") + name);
    catalogue().MODELMNAGE_StartCLONEImport(std::move(slotList), paths, names);
  }

  // The capture reports as the library's capture thread would.
  void report(int kind, int current = 0, int total = 0) {
    zr::postProcessMessage(standIn.port, standIn.context, standIn.device, kind, current, total, 111);
  }
  // Fails its assertion when no capture holds a buffer. The (-1, -1) progress report marks the
  // block as copied, and it must come before the end report.
  void finish(const Bytes& data) {
    ASSERT_NE(standIn.buffer, nullptr);
    std::memcpy(standIn.buffer, data.data(), data.size());
    report(2, -1, -1);
    report(3);
  }

  std::vector<Bytes> uploads() const {
    std::vector<Bytes> out;
    for (const auto& m : received(imp::kCloneWriteAddress)) out.push_back(m.body);
    return out;
  }
  // The expected upload, built through the same record and data-list code as the task.
  Bytes record(int slot, const char* name, const Bytes& data) const {
    return ZrMessageManager::sharedInstance().makeDataList(imp::cloneRecord(slot, QString::fromUtf8(name), data));
  }
  bool idle() { return tasks().taskQueue().empty(); }

  // The files of the capture's folder.
  QStringList wavs() {
    return QDir(instance().folders().applicationSupport() + QStringLiteral("/wavs")).entryList(QDir::Files);
  }

  std::size_t baseListeners = 0;
};

// Slot 7's 25-character name must arrive cut to the clone short name's 20 characters.
TEST_F(CloneImport, EachModelIsCapturedAndItsBlockUploadedThenTheImportEnds) {
  start({0, 7}, {QStringLiteral("Lead.nam"), QStringLiteral("0123456789012345678901234.nam")});
  advance(500);
  ASSERT_EQ(standIn.starts, 1);
  EXPECT_EQ(standIn.model, "/models/Lead.nam");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(standIn.input)).fileName() == QStringLiteral("nam_input_wav.wav"));
  EXPECT_EQ(standIn.outputSizeAtStart, 0);
  EXPECT_NE(standIn.device, 0u);
  // The running capture holds at least one listener of its own.
  EXPECT_GT(instance().eventBus().listenerCount(), baseListeners);

  // With two models each share is 50 %; one of four blocks of the first share gives 12.5 %. The
  // counter stays at 0/2 because no share is full yet.
  report(2, 1, 4);
  advance(10);
  EXPECT_DOUBLE_EQ(catalogue().cloneImportProgress.value(), 12.5);
  EXPECT_EQ(catalogue().cloneImportText.value(), QStringLiteral("0/2"));
  // The first upload's answer must start the second capture, within the 1000 ms advanced below.
  finish(block(1));
  advance(1000);
  EXPECT_EQ(standIn.starts, 2);
  finish(block(2));
  advance(1000);

  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], record(0, "Lead", block(1)));
  EXPECT_EQ(sent[1], record(7, "01234567890123456789", block(2)));
  EXPECT_TRUE(device.snapshot().refusedUploads().empty());
  EXPECT_EQ(device.snapshot().cloneBlock(7), block(2));
  // The clone list is asked for once, after the last upload, not once per model.
  EXPECT_EQ(received(imp::kCloneListAddress).size(), 1u);
  EXPECT_EQ(catalogue().userCloneList.at(0).name, QStringLiteral("Lead"));
  // The progress sheet (11) is closed before the import alert (10).
  EXPECT_EQ(closed, (std::vector<zr::ImportDialogs::DialogId>{11, 10}));
  EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("Import Success")});
  EXPECT_TRUE(idle());
  EXPECT_EQ(standIn.stops, 0);
  EXPECT_EQ(instance().eventBus().listenerCount(), baseListeners);
}

// Four models give shares of 25 %. After the first block the second share starts at 25 %.
TEST_F(CloneImport, ProgressMovesWithinTheModelsShareAndTheCounterCountsAFullShare) {
  start({0, 1, 2, 3}, {QStringLiteral("a.nam"), QStringLiteral("b.nam"), QStringLiteral("c.nam"), QStringLiteral("d.nam")});
  advance(500);
  finish(block(1));
  advance(1000);
  ASSERT_EQ(standIn.starts, 2);
  struct Case {
    int current, total;
    double percent;
    const char* counter;
  };
  // The counter counts a model once its share is full, the block copied
  // (-1, -1) or its last block rendered, as the bar does: a one-model import
  // reads "1/1" at 100 %, not "0/1".
  for (const Case& c : {Case{5, 10, 37.5, "1/4"}, Case{0, 0, 37.5, "1/4"}, Case{3, -1, 37.5, "1/4"},
                        Case{-1, -1, 50.0, "2/4"}, Case{2, 2, 50.0, "2/4"}}) {
    // Worked case: 5 of 10 gives 25 + 12.5 = 37.5. The cases (0, 0) and (3, -1) leave the bar
    // there. (-1, -1) and (2, 2) each fill the share to 50 % and count it, giving 2/4.
    report(2, c.current, c.total);
    advance(10);
    EXPECT_DOUBLE_EQ(catalogue().cloneImportProgress.value(), c.percent) << c.current << "/" << c.total;
    EXPECT_EQ(catalogue().cloneImportText.value(), QString::fromLatin1(c.counter)) << c.current << "/" << c.total;
  }
}

TEST_F(CloneImport, AFailedCaptureIsAFileErrorAndConfirmGoesOnWithTheNext) {
  start({0, 1}, {QStringLiteral("bad.nam"), QStringLiteral("good.nam")});
  advance(500);
  // The failure comes from the first model, so the warning must name bad.nam and no upload may
  // happen.
  report(4);
  advance(10);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].content, QStringLiteral("bad.nam file error, will it continue?"));
  EXPECT_EQ(warnings[0].title, QStringLiteral("Import Clone"));
  EXPECT_TRUE(uploads().empty());
  // Confirming skips the failed model and starts the next capture, in slot 1.
  warnings[0].onConfirm();
  advance(100);
  ASSERT_EQ(standIn.starts, 2);
  // The one warning checked below shows that the failed capture raised nothing more while the next
  // one ran.
  advance(CLONE_ImportTask::kWatchdogMs - 1000);  // the first model's watchdog is gone with it
  EXPECT_EQ(warnings.size(), 1u);
  finish(block(3));
  advance(1000);
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0], record(1, "good", block(3)));
  EXPECT_TRUE(idle());
  EXPECT_EQ(standIn.stops, 0);
}

// At 500 + kWatchdogMs - 300 ms the capture still runs; 400 ms later the watchdog has stopped it
// once and warned.
TEST_F(CloneImport, TheWatchdogStopsTheCaptureAndItsLateEndUploadsNothing) {
  start({0, 1}, {QStringLiteral("slow.nam"), QStringLiteral("next.nam")});
  advance(500);
  advance(CLONE_ImportTask::kWatchdogMs - 300);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(standIn.stops, 0);
  advance(400);
  EXPECT_EQ(standIn.stops, 1);
  ASSERT_EQ(warnings.size(), 1u);
  // These reports are posted directly because finish() needs a buffer, which the stop dropped.
  // They must still upload nothing.
  report(2, -1, -1);  // reports already on their way when the stop returned
  report(3);
  advance(100);
  EXPECT_TRUE(uploads().empty());
  warnings[0].onConfirm();
  advance(100);
  ASSERT_EQ(standIn.starts, 2);
  // The next capture has started but not finished, so nothing may be uploaded yet.
  advance(1000);
  EXPECT_TRUE(uploads().empty());
  finish(block(4));
  advance(1000);
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0], record(1, "next", block(4)));
}

TEST_F(CloneImport, ASlowDeviceThatConfirmsAModelAndItsResendLeavesTheNextCaptureRunning) {
  // The first copy's answer comes after the resend's.
  device.addFault(zr::virt::ScriptedFault::late({imp::kCloneWriteAddress, std::nullopt}, 5500));
  start({0, 1}, {QStringLiteral("a.nam"), QStringLiteral("b.nam")});
  advance(500);
  finish(block(1));
  advance(10000);
  // Both copies of the first block went out. Only one further capture started, with no stop and no
  // warning.
  EXPECT_EQ(uploads().size(), 2u);
  ASSERT_EQ(standIn.starts, 2);
  EXPECT_EQ(standIn.stops, 0);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(toasts.empty());

  finish(block(2));
  advance(1000);
  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], record(1, "b", block(2)));
  EXPECT_EQ(device.snapshot().cloneBlock(1), block(2));
  EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("Import Success")});
  EXPECT_TRUE(idle());
}

TEST_F(CloneImport, ACaptureThatDoesNotStartIsAFileError) {
  // Any result other than 8840 is a refused start.
  standIn.startResult = -1;
  start({0}, {QStringLiteral("busy.nam")});
  advance(500);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].content, QStringLiteral("busy.nam file error, will it continue?"));
  warnings[0].onCancel();
  advance(100);
  EXPECT_TRUE(idle());
  // Even a cancelled import with nothing uploaded asks for the clone list once.
  EXPECT_EQ(received(imp::kCloneListAddress).size(), 1u);
}

TEST_F(CloneImport, ReportsWhileNoCaptureIsAwaitedAreDropped) {
  start({0}, {QStringLiteral("a.nam")});
  report(3);  // before the capture started
  advance(500);
  ASSERT_EQ(standIn.starts, 1);
  advance(100);
  EXPECT_TRUE(uploads().empty());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(CloneImport, AnUnplugStopsTheCaptureAndEndsTheImport) {
  start({0}, {QStringLiteral("a.nam")});
  advance(500);
  ASSERT_EQ(standIn.starts, 1);
  // The unplug must stop the capture and close both dialogs.
  midi.unplugDevice();
  advance(1000);
  EXPECT_EQ(standIn.stops, 1);
  EXPECT_TRUE(idle());
  EXPECT_EQ(closed, (std::vector<zr::ImportDialogs::DialogId>{11, 10}));
  EXPECT_EQ(instance().eventBus().listenerCount(), baseListeners);
  // A full watchdog period after the unplug brings no warning, so the watchdog went with the
  // import.
  advance(CLONE_ImportTask::kWatchdogMs);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace

namespace {

// However an import ends, the capture's rendering goes with it; the test
// signal stays for the next import.
struct Ending {
  // Shown as the case's name in test output and in the generated test names.
  const char* name;
  bool startRefused;
  // Drives the import to its end after the capture has been started.
  std::function<void(CloneImport&)> end;
};
// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

struct CloneImportEnding : CloneImport, ::testing::WithParamInterface<Ending> {};

TEST_P(CloneImportEnding, LeavesTheTestSignalAndNoRendering) {
  const Ending& ending = GetParam();
  if (ending.startRefused) standIn.startResult = -1;
  start({0}, {QStringLiteral("a.nam")});
  advance(500);
  ASSERT_EQ(standIn.starts, 1);
  if (!ending.startRefused) {
    ASSERT_EQ(wavs().size(), 2) << wavs().join(QLatin1Char(' ')).toStdString();
  }
  ending.end(*this);
  EXPECT_TRUE(idle());
  // Whatever the ending, only the test signal remains for the next import.
  EXPECT_EQ(wavs(), QStringList{QStringLiteral("nam_input_wav.wav")});
}

// The empty prefix leaves each test named by its Ending alone.
INSTANTIATE_TEST_SUITE_P(
    , CloneImportEnding,
    ::testing::Values(
        Ending{"Uploaded", false,
               [](CloneImport& t) {
                 t.finish(block(1));
                 t.advance(1000);
               }},
        Ending{"CaptureFailedThenContinue", false,
               [](CloneImport& t) {
                 t.report(4);
                 t.advance(10);
                 ASSERT_EQ(t.warnings.size(), 1u);
                 t.warnings[0].onConfirm();
                 t.advance(1000);
               }},
        Ending{"CaptureFailedThenCancel", false,
               [](CloneImport& t) {
                 t.report(4);
                 t.advance(10);
                 ASSERT_EQ(t.warnings.size(), 1u);
                 t.warnings[0].onCancel();
                 t.advance(1000);
               }},
        Ending{"Watchdog", false,
               [](CloneImport& t) {
                 // Advancing 100 ms past kWatchdogMs after the start ensures the watchdog has
                 // fired and warned.
                 t.advance(CLONE_ImportTask::kWatchdogMs + 100);
                 ASSERT_EQ(t.warnings.size(), 1u);
                 t.warnings[0].onCancel();
                 t.advance(1000);
               }},
        Ending{"Unplug", false,
               [](CloneImport& t) {
                 t.midi.unplugDevice();
                 t.advance(1000);
               }},
        Ending{"StartRefused", true,
               [](CloneImport& t) {
                 // The refused start already warned during the advance in the test body.
                 ASSERT_EQ(t.warnings.size(), 1u);
                 t.warnings[0].onCancel();
                 t.advance(1000);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
