// The IR import end to end: the real library, its virtual device checking
// and storing the records, virtual time; silence, late, lost and doubled
// confirmations, file errors and an unplug; the converted file beside
// another copy of the program, and at every ending.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <semaphore>

#include "../support/CaseName.h"
#include "ImportHarness.h"
#include "WavBuilder.h"
#include "ZrUSBTools.h"
#include "common/EventBus/ZrEvents.h"
#include "common/Task/IR_ImportTask.h"
#include "common/Task/ImportRecords.h"
#include "common/Task/NormalWavWorker.h"
#include "common/usb_tools/ZrMIDIMessage.h"

namespace {

using zr::test::Bytes;
namespace imp = zr::import;

// Runs the IR import against the harness's virtual device and virtual clock, then checks what
// reached the write address, the list request, closed dialogs, toasts, warnings and the progress
// text. Each test starts an import through the catalogue or IR_ImportTask::create, advances
// virtual time and reads the uploads back in arrival order, so each resend counts as another
// upload. Faults scripted on the device withhold or delay confirmations, and some tests fire a
// confirmation event directly. The later fixtures swap getNormalWav through the harness overrides
// to run a second process or to hold the conversion, then inspect the library's cache folder.
Bytes irFile(std::size_t samples, uint8_t seed) {
  // Three bytes per sample because wavFile({}, ...) takes the WavFormat defaults of mono 24-bit at
  // 44100 Hz; the seed shifts every byte, so irFile(10, 1) holds bytes 2 to 31 where irFile(10, 0)
  // holds 1 to 30, and two files never compare equal.
  Bytes data = zr::test::ramp(samples * 3);
  for (auto& b : data) b = static_cast<uint8_t>(b + seed);
  return zr::test::wavFile({}, zr::test::dataChunk(data));
}

struct IrImport : ::testing::Test, zr::test::ImportHarness {
  // The overrides map goes straight to the harness; the fixtures further down use it to replace
  // getNormalWav.
  explicit IrImport(std::map<std::string, void*> overrides = {}) : ImportHarness(std::move(overrides)) {}
  // An ASSERT inside SetUp stops the test before its body runs when no device connects.
  void SetUp() override { ASSERT_NE(connect(), nullptr); }

  // Pads paths to the length of names with "/nowhere/<name>", which exists on no disk, so tests
  // that only pass bytes still hand one path per file.
  void start(std::vector<int> slotList, std::vector<Bytes> files, QStringList names, QStringList paths = {}) {
    while (paths.size() < names.size()) paths.push_back(QStringLiteral("/nowhere/") + names[paths.size()]);
    catalogue().MODELMNAGE_StartIrImport(std::move(slotList), paths, std::move(files), names);
  }

  // Keeps the body of every message at the write address in arrival order, duplicates included.
  std::vector<Bytes> uploads() const {
    std::vector<Bytes> out;
    for (const auto& m : received(imp::kIrWriteAddress)) out.push_back(m.body);
    return out;
  }

  // Idle means the task manager's queue is empty, so the import task has finished or been removed.
  bool idle() { return tasks().taskQueue().empty(); }
};

TEST_F(IrImport, TwoFilesGoToTheirSlotsAndTheImportEndsWithTheListAndAToast) {
  const Bytes a = irFile(100, 0);
  const Bytes b = irFile(2000, 7);
  std::vector<std::pair<double, QString>> progress;
  // Records the progress value at each change of the text, so every pair shows the number that
  // stood beside that text.
  auto watch = catalogue().irImportText.onChanged(
      [&](const QString& text) { progress.emplace_back(catalogue().irImportProgress.value(), text); });
  start({0, 5}, {a, b}, {QStringLiteral("Cab A.wav"), QStringLiteral("Cab B.wav")});
  // Nothing may be uploaded in the first 399 ms.
  advance(399);
  EXPECT_TRUE(uploads().empty());
  advance(2000);

  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  const auto& encoder = ZrMessageManager::sharedInstance();
  // The expected bytes are the encoder's framing of a record built from the slot, the name without
  // ".wav" and the file's WAV data.
  EXPECT_EQ(sent[0], encoder.makeDataList(imp::irRecord(0, QStringLiteral("Cab A"), imp::getWavData(a))));
  EXPECT_EQ(sent[1], encoder.makeDataList(imp::irRecord(5, QStringLiteral("Cab B"), imp::getWavData(b))));
  EXPECT_TRUE(device.snapshot().refusedUploads().empty());
  EXPECT_EQ(received(imp::kIrListAddress).size(), 1u);
  const auto names = catalogue().userIRList;
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(names[0].name, QStringLiteral("Cab A"));
  EXPECT_EQ(names[5].name, QStringLiteral("Cab B"));
  EXPECT_EQ(closed, (std::vector<zr::ImportDialogs::DialogId>{11, 10}));
  EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("Import Success")});
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(idle());
  // Progress is done over total: one of two files gives 50, two of two 100, and the end resets it
  // to 0 with an empty text.
  EXPECT_EQ(progress, (std::vector<std::pair<double, QString>>{
                          {0.0, QStringLiteral("0/2")}, {50.0, QStringLiteral("1/2")}, {100.0, QStringLiteral("2/2")},
                          {0.0, QString()}}));
}

TEST_F(IrImport, ASilentDeviceGetsFourCopiesThenTheTimeoutWarningWhoseOkEndsEverything) {
  // The next ten writes get no confirmation, more than this test ever sends.
  device.addFault(zr::virt::ScriptedFault::silent({imp::kIrWriteAddress, std::nullopt}).repeated(10));
  start({1}, {irFile(10, 0)}, {QStringLiteral("x.wav")});
  // 400 ms before the first send plus 500 ms, so the first copy is out.
  advance(400 + 500);
  // One further copy every 5000 ms; the warning may appear only after the fourth copy's wait has
  // run out.
  for (std::size_t copies = 1; copies <= 4; ++copies) {
    EXPECT_EQ(uploads().size(), copies);
    EXPECT_TRUE(warnings.empty());
    advance(5000);
  }
  EXPECT_EQ(uploads().size(), 4u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].content, QStringLiteral("Data transfer timeout. Please try again."));
  EXPECT_EQ(warnings[0].title, QStringLiteral("Import IR"));
  EXPECT_EQ(warnings[0].confirmTitle, QStringLiteral("OK"));
  // The timeout warning offers no Cancel, only OK.
  EXPECT_FALSE(warnings[0].onCancel);
  // Both dialogs are already closed while the warning is still up.
  EXPECT_EQ(closed, (std::vector<zr::ImportDialogs::DialogId>{11, 10}));

  // OK still asks for the list once and empties the queue; a further minute then brings no copy,
  // no dialog and no toast.
  warnings[0].onConfirm();
  advance(200);
  EXPECT_EQ(received(imp::kIrListAddress).size(), 1u);
  EXPECT_TRUE(idle());
  advance(60000);
  EXPECT_EQ(uploads().size(), 4u);
  EXPECT_EQ(closed.size(), 2u);
  EXPECT_TRUE(toasts.empty());
}

TEST_F(IrImport, OnlyTheThirdCopyAnsweredStillCompletesTheItem) {
  // The first two copies go unanswered and the third is confirmed.
  device.addFault(zr::virt::ScriptedFault::silent({imp::kIrWriteAddress, std::nullopt}).repeated(2));
  start({2}, {irFile(10, 0)}, {QStringLiteral("x.wav")});
  // 400 ms plus two 5000 ms waits and the third send's answer fit in 12400 ms.
  advance(400 + 12000);
  EXPECT_EQ(uploads().size(), 3u);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(toasts.size(), 1u);
  // After the item succeeded no timer sends another copy.
  advance(30000);
  EXPECT_EQ(uploads().size(), 3u);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(IrImport, AConfirmationArrivingUnderTheTimeoutWarningDoesNotStepTheImport) {
  // Added in this order, the first write is answered 22 s late and the next three not at all.
  device.addFault(zr::virt::ScriptedFault::late({imp::kIrWriteAddress, std::nullopt}, 22000));
  device.addFault(zr::virt::ScriptedFault::silent({imp::kIrWriteAddress, std::nullopt}).repeated(3));
  start({1, 2}, {irFile(10, 0), irFile(10, 1)}, {QStringLiteral("a.wav"), QStringLiteral("b.wav")});
  // 20500 ms covers the four copies and their waits, so the timeout warning is up.
  advance(400 + 20100);
  ASSERT_EQ(warnings.size(), 1u);
  advance(5000);  // the late confirmation arrives
  EXPECT_EQ(uploads().size(), 4u);
  advance(30000);
  // The late confirmation reached the task under the warning, yet the second file was never sent.
  EXPECT_EQ(uploads().size(), 4u);
  EXPECT_EQ(closed.size(), 2u);
  // Only OK ends the import, and it still sends nothing more.
  warnings[0].onConfirm();
  advance(200);
  EXPECT_TRUE(idle());
  EXPECT_EQ(uploads().size(), 4u);
}

TEST_F(IrImport, ASlowDeviceThatConfirmsAFileAndItsResendTogetherStillGetsTheNextFile) {
  // Both copies of the first file are on the device before either answer.
  device.addFault(zr::virt::ScriptedFault::late({imp::kIrWriteAddress, std::nullopt}, 9000));
  device.addFault(zr::virt::ScriptedFault::late({imp::kIrWriteAddress, std::nullopt}, 4000));
  start({1, 2}, {irFile(10, 0), irFile(10, 1)}, {QStringLiteral("a.wav"), QStringLiteral("b.wav")});
  // At 8400 ms both the first send and its 5000 ms resend are out, neither answered.
  advance(400 + 8000);
  ASSERT_EQ(uploads().size(), 2u);
  // The two confirmations reach the window in the same turn.
  scheduler.advance(4000);
  midi.flushInput();
  advance(3000);

  const auto sent = uploads();
  // Exactly one upload of file b follows: the second confirmation neither resends b nor skips it.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], ZrMessageManager::sharedInstance().makeDataList(
                         imp::irRecord(2, QStringLiteral("b"), imp::getWavData(irFile(10, 1)))));
  ASSERT_GE(catalogue().userIRList.size(), 3u);
  EXPECT_EQ(catalogue().userIRList[2].name, QStringLiteral("b"));
  EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("Import Success")});
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(idle());
}

// One hand-fired confirmation case: its name, the event's payload, and whether the test expects it
// to end the item.
struct Confirmation {
  const char* what;
  Bytes payload;
  bool endsTheItem;
};

// Each parameter runs the whole import fixture, with SetUp connecting the device.
class IrConfirmation : public IrImport, public ::testing::WithParamInterface<Confirmation> {};

// Confirmations fired by hand while slot 1's record is in flight and the
// device itself stays silent.
TEST_P(IrConfirmation, EndsTheItemOnlyForTheRecordInFlight) {
  // The device answers no write here, so only the fired event can confirm.
  device.addFault(zr::virt::ScriptedFault::silent({imp::kIrWriteAddress, std::nullopt}).repeated(10));
  start({1}, {irFile(10, 0)}, {QStringLiteral("a.wav")});
  advance(400 + 100);
  ASSERT_EQ(uploads().size(), 1u);
  // A confirmation arriving on the written address while slot 1's record waits.
  instance().eventBus().fire(ZrOperateEvent(imp::kIrWrittenAddress, GetParam().payload));
  advance(1000);
  // An ended item brings the toast, an empty queue and one list request; otherwise none of the
  // three.
  EXPECT_EQ(toasts.size(), GetParam().endsTheItem ? 1u : 0u);
  EXPECT_EQ(idle(), GetParam().endsTheItem);
  EXPECT_EQ(received(imp::kIrListAddress).size(), GetParam().endsTheItem ? 1u : 0u);
}

// The first payload byte names a slot: 1 is the slot in flight, 2 another slot, and an empty
// payload names none.
INSTANTIATE_TEST_SUITE_P(Cases, IrConfirmation,
                         ::testing::Values(Confirmation{"NamingItsSlot", {1, 0, 0, 0}, true},
                                           Confirmation{"NamingNoSlot", {}, true},
                                           Confirmation{"NamingAnotherSlot", {2, 0, 0, 0}, false}),
                         zr::test::CaseName());

TEST_F(IrImport, AFileErrorContinuedWithConfirmUploadsTheNextFile) {
  // A RIFF file with only a "fmt " chunk and no data chunk.
  const Bytes bad = zr::test::wavFile({}, {});
  start({1, 2}, {bad, irFile(10, 0)}, {QStringLiteral("bad.wav"), QStringLiteral("good.wav")});
  advance(400 + 100);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].content, QStringLiteral("bad.wav file error, will it continue?"));
  EXPECT_EQ(warnings[0].title, QStringLiteral("Import IR"));
  // This question can be cancelled, unlike the timeout warning.
  EXPECT_TRUE(warnings[0].onCancel);
  EXPECT_TRUE(uploads().empty());
  // Confirm skips the bad file and the good one is uploaded, toasted and ends the import.
  warnings[0].onConfirm();
  advance(1000);
  EXPECT_EQ(uploads().size(), 1u);
  EXPECT_EQ(toasts.size(), 1u);
  EXPECT_TRUE(idle());
}

TEST_F(IrImport, AFileErrorCancelledOrClosedEndsTheImportAfterAskingForTheNames) {
  // The same fixture runs twice, so the recorded warnings, closed dialogs and received messages
  // are cleared at the start of each round.
  for (const bool byCloseIcon : {false, true}) {
    SCOPED_TRACE(byCloseIcon ? "close icon" : "Cancel");
    warnings.clear();
    closed.clear();
    midi.clearReceived();
    // Three bytes are not even a RIFF header.
    start({1, 2}, {Bytes{1, 2, 3}, irFile(10, 0)}, {QStringLiteral("bad.wav"), QStringLiteral("good.wav")});
    advance(500);
    ASSERT_EQ(warnings.size(), 1u);
    if (byCloseIcon) {
      warnings[0].onDismissed();
    } else {
      warnings[0].onCancel();
    }
    advance(1000);
    // Declining either way still closes both dialogs and asks for the list once, with no upload
    // and no toast.
    EXPECT_EQ(closed, (std::vector<zr::ImportDialogs::DialogId>{11, 10}));
    EXPECT_EQ(received(imp::kIrListAddress).size(), 1u);
    EXPECT_TRUE(uploads().empty());
    EXPECT_TRUE(idle());
    EXPECT_TRUE(toasts.empty());
  }
}

TEST_F(IrImport, AnUnplugEndsTheImportAndANewImportRunsAfterTheReplug) {
  device.addFault(zr::virt::ScriptedFault::silent({imp::kIrWriteAddress, std::nullopt}).repeated(10));
  start({1}, {irFile(10, 0)}, {QStringLiteral("a.wav")});
  // The device stays silent, so the first copy waits unanswered.
  advance(2000);
  EXPECT_EQ(uploads().size(), 1u);
  // The unplug alone ends the import, closes both dialogs and clears the progress text.
  midi.unplugDevice();
  advance(1000);
  EXPECT_TRUE(idle());
  EXPECT_EQ(closed, (std::vector<zr::ImportDialogs::DialogId>{11, 10}));
  EXPECT_EQ(catalogue().irImportText.value(), QString());

  // Without clearing, the leftover silent faults would swallow the new import's write.
  device.clearFaults();
  midi.plugDevice();
  ASSERT_NE(connect(), nullptr);
  midi.clearReceived();
  // Thirty quiet seconds show that no timer from the ended import still resends or warns.
  advance(30000);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(uploads().empty());

  // A fresh import on slot 3 runs to its toast on the reconnected device.
  start({3}, {irFile(10, 0)}, {QStringLiteral("b.wav")});
  advance(2000);
  EXPECT_EQ(uploads().size(), 1u);
  EXPECT_EQ(toasts.size(), 1u);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(idle());
}

TEST_F(IrImport, AFileInAnotherFormatIsNormalisedByTheLibraryFirst) {
  QTemporaryDir dir;
  zr::test::WavFormat format;
  // Stereo 16-bit at 48 kHz; 4800 * 4 bytes is 4800 frames of four bytes.
  format.channels = 2;
  format.rate = 48000;
  format.bits = 16;
  const Bytes stereo = zr::test::wavFile(format, zr::test::dataChunk(zr::test::ramp(4800 * 4)));
  const QString path = dir.filePath(QStringLiteral("stereo.wav"));
  // Written to disk because the conversion reads the file by path, not from the bytes passed to
  // the task.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(stereo.data()), static_cast<qint64>(stereo.size()));
  file.close();

  auto task = IR_ImportTask::create(instance(), {4}, {path}, {stereo}, {QStringLiteral("stereo.wav")});
  task->importIR();
  advance(10);
  // Conversion runs on the worker's thread, outside virtual time, so the test waits for it and
  // then advances the clock.
  instance().singletons().get<NormalWavWorker>().waitForIdle();
  advance(1000);

  const auto& normalised = task->fileDataList().at(0);
  // 44 bytes is the length of a RIFF header with a 16-byte "fmt " chunk and a data chunk header.
  ASSERT_GE(normalised.size(), 44u);
  const auto header = imp::getFileWavHdr(normalised);
  ASSERT_TRUE(header.has_value());
  EXPECT_TRUE(imp::isDeviceIrFormat(*header));
  // Bytes 12 to 15 name the first chunk after "RIFF", size and "WAVE"; it must be "fmt ".
  EXPECT_EQ(std::string(normalised.begin() + 12, normalised.begin() + 16), "fmt ");
  EXPECT_EQ(task->readErrorCount.value(), 0);
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0], ZrMessageManager::sharedInstance().makeDataList(
                              imp::irRecord(4, QStringLiteral("stereo"), imp::getWavData(normalised))));
  EXPECT_TRUE(idle());
}

TEST_F(IrImport, AFileTheLibraryCannotNormaliseIsAFileError) {
  zr::test::WavFormat format;
  format.rate = 48000;
  // At 48 kHz the file needs conversion, and its path does not exist, so the library has nothing
  // to read.
  auto task = IR_ImportTask::create(instance(), {4}, {QStringLiteral("/no/such/file.wav")},
                                    {zr::test::wavFile(format, zr::test::dataChunk(zr::test::ramp(30)))},
                                    {QStringLiteral("file.wav")});
  task->importIR();
  advance(10);
  instance().singletons().get<NormalWavWorker>().waitForIdle();
  advance(100);
  // The failed conversion counts as one read error and asks the continue question.
  EXPECT_EQ(task->readErrorCount.value(), 1);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].content, QStringLiteral("file.wav file error, will it continue?"));
}

// ---- the converted file ---------------------------------------------------------------------

Bytes readAll(const QString& path) {
  QFile file(path);
  // An unreadable file gives empty bytes, which the caller then compares.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return Bytes(bytes.begin(), bytes.end());
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const Bytes& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  // An empty path means the file could not be created; QFile closes, and so flushes, at the end of
  // the function.
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return path;
}

// A mono 16-bit file of `samples` ramp samples at `rate`: the import
// converts it first.
Bytes fileToConvert(int rate, std::size_t samples) {
  // Two bytes per sample because the bits are 16, so 48000 samples are 96000 bytes.
  zr::test::WavFormat format;
  format.rate = rate;
  format.bits = 16;
  return zr::test::wavFile(format, zr::test::dataChunk(zr::test::ramp(samples * 2)));
}

// The WAV files in the library's cache folder.
QStringList convertedFilesLeft() {
  // Only .wav files count in the ZrCache folder of the private cache folder.
  return QDir(zr::test::privateCacheFolder().filePath(QStringLiteral("ZrCache")))
      .entryList({QStringLiteral("*.wav")}, QDir::Files);
}

// Another copy of the program, a process of its own, converts its IR file
// between this copy's conversion and this copy's reading back.
QString otherCopysFile;
// Stays empty unless the other program exits with code 0 within 60 s; the test asserts on that.
QString otherCopysConversion;
// Converts this copy's file first, then lets the other program convert its own before returning,
// so both converted files exist before this copy reads its result.
const char* convertWhileAnotherCopyConverts(const char* path) {
  const char* converted = getNormalWav(path);
  QProcess other;
  other.start(QStringLiteral(ZR_OTHER_COPY_CONVERTS), {otherCopysFile});
  if (other.waitForFinished(60'000) && other.exitCode() == 0)
    otherCopysConversion = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
  return converted;
}

struct IrImportBesideAnotherCopy : IrImport {
  IrImportBesideAnotherCopy()
      : IrImport({{"getNormalWav", reinterpret_cast<void*>(&convertWhileAnotherCopyConverts)}}) {}
};

TEST_F(IrImportBesideAnotherCopy, SendsItsOwnConvertedFileAndLeavesTheOthersAlone) {
  QTemporaryDir dir;
  // One second at 48 kHz, which the library resamples to 44100 samples.
  const QString mine = writeFile(dir, QStringLiteral("mine.wav"), fileToConvert(48000, 48000));
  otherCopysFile = writeFile(dir, QStringLiteral("other.wav"), fileToConvert(44100, 441));
  // What the library makes of this copy's file alone: 44,100 samples.
  const QString alone = QString::fromUtf8(getNormalWav(mine.toUtf8().constData()));
  const Bytes expected = imp::stripToFmtChunk(readAll(alone));
  // Removed so that this trial conversion is not counted among the files left in the cache.
  QFile::remove(alone);
  // More than three bytes for each of the 44100 samples.
  ASSERT_GT(expected.size(), 44100u * 3);

  auto task = IR_ImportTask::create(instance(), {4}, {mine}, {readAll(mine)}, {QStringLiteral("mine.wav")});
  task->importIR();
  advance(10);
  instance().singletons().get<NormalWavWorker>().waitForIdle();
  advance(1000);

  ASSERT_FALSE(otherCopysConversion.isEmpty()) << "the other copy converted its file";
  // Sizes are compared first, so a wrong file shows as a length before a byte dump.
  EXPECT_EQ(task->fileDataList().at(0).size(), expected.size());
  EXPECT_EQ(task->fileDataList().at(0), expected);
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0], ZrMessageManager::sharedInstance().makeDataList(
                              imp::irRecord(4, QStringLiteral("mine"), imp::getWavData(expected))));
  // This copy's converted file is gone while the other copy's remains.
  EXPECT_EQ(convertedFilesLeft(), QStringList{QFileInfo(otherCopysConversion).fileName()})
      << "the other copy's file is still there for it to read";
  // Removed so that later tests start with an empty cache folder.
  QFile::remove(otherCopysConversion);
}

// The conversion held at its end, so that the import can end while it runs.
std::binary_semaphore conversionDone{0};
// Both semaphores start at zero: the worker blocks on this one until the test releases it, while
// conversionDone tells the test the conversion has run.
std::binary_semaphore conversionMayReturn{0};
// Runs on the worker's thread; the import can only end while it sits in acquire.
const char* convertAndHold(const char* path) {
  const char* converted = getNormalWav(path);
  conversionDone.release();
  conversionMayReturn.acquire();
  return converted;
}

// However the import ends, the converted file is gone: the user's file
// taken whole, refused by the library, the import cancelled or unplugged
// while the conversion runs.
struct IrEnding {
  const char* name;
  // Decides the bytes written at the path, while the dialog's copy is always convertible.
  bool convertible;  // else the library refuses the file
  // Empty for cases with nothing to do during the conversion.
  std::function<void(IrImport&)> whileConverting;
  // Uploads expected at the end: 1 only when the file is convertible and the import left alone.
  std::size_t uploads;
};
// gtest prints the parameter by name alone.
void PrintTo(const IrEnding& e, std::ostream* os) { *os << e.name; }

class IrImportEnding : public IrImport, public ::testing::WithParamInterface<IrEnding> {
 protected:
  IrImportEnding() : IrImport({{"getNormalWav", reinterpret_cast<void*>(&convertAndHold)}}) {}
};

TEST_P(IrImportEnding, LeavesNoConvertedFile) {
  QTemporaryDir dir;
  const Bytes bytes = fileToConvert(48000, 4800);
  // A file the library refuses: it changed on the disk since the dialog read it.
  const QString path = writeFile(dir, QStringLiteral("cab.wav"), GetParam().convertible ? bytes : Bytes{'n', 'o'});
  start({4}, {bytes}, {QStringLiteral("cab.wav")}, {path});
  advance(500);
  // Real time, since the conversion runs on the worker's thread; 60 s bounds a hang.
  ASSERT_TRUE(conversionDone.try_acquire_for(std::chrono::seconds(60))) << "the conversion began";
  if (GetParam().whileConverting) GetParam().whileConverting(*this);
  // Lets the held conversion return after the import has been cancelled or unplugged.
  conversionMayReturn.release();
  instance().singletons().get<NormalWavWorker>().waitForIdle();
  advance(3000);
  // The refused file's question, answered as the user ends the import.
  for (auto& warning : warnings) {
    if (warning.onCancel) warning.onCancel();
  }
  advance(1000);
  EXPECT_TRUE(idle());
  EXPECT_EQ(uploads().size(), GetParam().uploads);
  // Whichever way the import ended, the cache holds no converted WAV.
  EXPECT_EQ(convertedFilesLeft(), QStringList());
}

// The empty prefix and the lambda give test names such as LeavesNoConvertedFile/Unplugged.
INSTANTIATE_TEST_SUITE_P(, IrImportEnding,
                         ::testing::Values(IrEnding{"Uploaded", true, {}, 1u}, IrEnding{"RefusedFile", false, {}, 0u},
                                           IrEnding{"Cancelled", true,
                                                    [](IrImport& t) { t.tasks().cancelalltask(); }, 0u},
                                           IrEnding{"Unplugged", true,
                                                    [](IrImport& t) {
                                                      t.midi.unplugDevice();
                                                      // Advancing lets the harness handle the unplug while
                                                      // the conversion is still held.
                                                      t.advance(1000);
                                                    },
                                                    0u}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
