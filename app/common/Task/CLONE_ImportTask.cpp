/*
 * Imports clone captures into device slots one item at a time. For each item it asks the native
 * library to convert a file into a block in memory, waits for the progress events that arrive on
 * the bus, then writes the block with resend. A Capture owns the buffer and length cell whose
 * addresses go to the library, the watchdog, the target slot, the short name and the answer
 * callback. capture_ is non-null only while a conversion runs. endCapture can be reached from a
 * ready or failed event, the watchdog, stopItem or the destructor; taking capture_ first makes it
 * act at most once per capture.
 */
#include "common/Task/CLONE_ImportTask.h"

#include <QDebug>

#include <cstring>

#include "common/EventBus/ZrEvents.h"
#include "common/Task/ImportRecords.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/device_manager.h"
#include "common/wav_path_util/WavPathUtil.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

// Kinds 2 to 4 of ZrMessageProcessEvent: progress, block ready, failed.
constexpr int64_t kProgress = 2;
constexpr int64_t kBlockReady = 3;
constexpr int64_t kFailed = 4;
constexpr std::size_t kLengthCellSize = 8;

// The library receives plain memory addresses as integers rather than pointers.
int64_t addressOf(const uint8_t* memory) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(memory)); }

}  // namespace

// The memory handed to a running capture and how its end is answered.
struct CLONE_ImportTask::Capture {
  // The trailing () zero-fills both allocations.
  std::unique_ptr<uint8_t[]> buffer{new uint8_t[kResultBufferSize]()};
  std::unique_ptr<uint8_t[]> lengthCell{new uint8_t[kLengthCellSize]()};
  zr::Timer watchdog;
  int slot = 0;
  QString shortName;
  Answer answer;
};

std::shared_ptr<CLONE_ImportTask> CLONE_ImportTask::create(zr::Instance& instance, std::vector<int> idList,
                                                           QStringList pathList, QStringList nameList) {
  // Fetching the receiver singleton makes sure it exists before any task of this kind runs.
  instance.singletons().get<CLONEEventBusRecv>();
  return std::shared_ptr<CLONE_ImportTask>(
      new CLONE_ImportTask(instance, std::move(idList), std::move(pathList), std::move(nameList)));
}

CLONE_ImportTask::CLONE_ImportTask(zr::Instance& instance, std::vector<int> idList, QStringList pathList,
                                   QStringList nameList)
    : ZrUploadTask(instance, {QString::fromLatin1(kKind), QStringLiteral("[CLONE]"), QStringLiteral("clone"),
                              QStringLiteral("CLONE"), u"Import Clone"},
                   std::move(idList), std::move(nameList), ZrModelManagerCenter::of(instance).cloneImportProgress,
                   ZrModelManagerCenter::of(instance).cloneImportText),
      pathList_(std::move(pathList)) {}

CLONE_ImportTask::~CLONE_ImportTask() {
  // Stops a capture still running, so the library is told to stop and the item is answered false.
  if (capture_ != nullptr) endCapture(false, true);
}

void CLONE_ImportTask::importCLONE() {
  start();
  // The subscription lives in process_ for the task's lifetime. The weak pointer skips delivery
  // once the task is gone, although the listener captures this.
  process_ = instance_.eventBus().on<ZrMessageProcessEvent>(
      [weak = std::weak_ptr<ZrUploadTask>(shared_from_this()), this](const ZrMessageProcessEvent& event) {
        if (weak.lock() != nullptr) onProcess(event);
      });
}

void CLONE_ImportTask::onProcess(const ZrMessageProcessEvent& event) {
  if (capture_ == nullptr) return;
  switch (event.kind) {
    case kProgress:
      // For example, current 30 of total 120 shows 0.25.
      if (event.total > 0) {
        showItemProgress(static_cast<double>(event.current) / static_cast<double>(event.total));
      } else if (event.current == -1 && event.total == -1) {
        showItemProgress(1.0);  // the block has been copied
      }
      return;
    case kBlockReady:
      endCapture(true, false);
      return;
    case kFailed:
      log(QStringLiteral(" capture failed"));
      endCapture(false, false);
      return;
    // Other kinds, such as firmware transfer progress, are ignored here.
    default:
      return;
  }
}

void CLONE_ImportTask::beginItem(int index, Answer answer) {
  const QString name = nameList_.value(index);
  // Every exit before the capture exists takes this path: log, remove the output rendering, answer
  // false.
  const auto fail = [&](const QString& why) {
    log(QStringLiteral("convert clone[%1] failed: %2").arg(name, why));
    WavPathUtil::removeNamOutputWav(instance_);
    answer(false);
  };
  QString error;
  const QString input = WavPathUtil::getNamInputWavPath(instance_, &error);
  if (input.isEmpty()) return fail(error);
  const QString output = WavPathUtil::getNamOutputWavPath(instance_, &error);
  if (output.isEmpty()) return fail(error);
  const auto device = ZrDeviceManager::of(instance_).getCurrentDevice();
  if (device == nullptr) return fail(QStringLiteral("no device"));

  // The Capture is built before the call so its buffer addresses can be handed to the library.
  auto capture = std::make_unique<Capture>();
  int started = 0;
  try {
    started = instance_.singletons().get<DeviceManager>().namConvertCloData(
        device->pointer(), input, output, pathList_.value(index), addressOf(capture->buffer.get()),
        addressOf(capture->lengthCell.get()));
  } catch (const std::exception& e) {
    // A throwing library call becomes an ordinary item failure.
    return fail(QString::fromUtf8(e.what()));
  }
  if (started != kCaptureStarted) return fail(QStringLiteral("the capture did not start (%1)").arg(started));

  // idList_.at throws for an index out of range, while nameList_ and pathList_ use value() and
  // yield empty strings.
  capture->slot = idList_.at(static_cast<std::size_t>(index));
  capture->shortName = zr::import::cloneShortName(name);
  capture->answer = std::move(answer);
  // The seconds in the log come from integer division, so any fraction of a second is dropped.
  capture->watchdog = instance_.timers().oneShot(kWatchdogMs, [this] {
    log(QStringLiteral(" capture took longer than %1 s").arg(kWatchdogMs / 1000));
    endCapture(false, true);
  });
  // capture_ is set last, so onProcess ignores events until every field is in place. Each early
  // return leaves it null.
  capture_ = std::move(capture);
}

void CLONE_ImportTask::endCapture(bool ok, bool stop) {
  // Moving capture_ out first turns any second call, including one re-entered from the answer,
  // into a no-op.
  std::unique_ptr<Capture> capture = std::move(capture_);
  if (capture == nullptr) return;
  // Cancelled first so the watchdog cannot end this capture a second time.
  capture->watchdog.cancel();
  if (stop) {
    QString why = QStringLiteral("the library is gone");
    try {
      // With no DeviceManager singleton present, find yields null and the reason stays "the
      // library is gone".
      if (DeviceManager* library = instance_.singletons().find<DeviceManager>()) {
        library->namConvertCloStop();
        why.clear();
      }
    } catch (const std::exception& e) {
      why = QString::fromUtf8(e.what());
    }
    if (!why.isEmpty()) {
      // The capture may still write into them: never free them.
      qCWarning(zrLog).noquote() << QStringLiteral("[CLONE] capture left running, its buffer kept: ") + why;
      static_cast<void>(capture->buffer.release());
      static_cast<void>(capture->lengthCell.release());
    }
  }
  // The capture is done with the rendering, or stopped and no longer writes it.
  WavPathUtil::removeNamOutputWav(instance_);
  // Taken out before the capture is freed so it can still be called afterwards.
  Answer answer = std::move(capture->answer);
  if (!ok) {
    // The buffers are freed before the item is answered false.
    capture.reset();
    if (answer) answer(false);
    return;
  }
  // Only the first kCloneBlockSize bytes are copied, and the length cell is not read. The copy
  // must happen before capture.reset() frees the buffer.
  const std::vector<uint8_t> block(capture->buffer.get(), capture->buffer.get() + zr::import::kCloneBlockSize);
  const int slot = capture->slot;
  const QString shortName = capture->shortName;
  capture.reset();
  // The item's answer is whatever sendWithResend returns for the write to this slot.
  answer(sendWithResend(zr::import::kCloneWriteAddress, zr::import::kCloneWrittenAddress, slot,
                        zr::import::cloneRecord(slot, shortName, block)));
}

void CLONE_ImportTask::stopItem() {
  // Only acts while a capture is running; otherwise there is nothing to stop.
  if (capture_ != nullptr) endCapture(false, true);
}

void CLONE_ImportTask::requestList() {
  // The request's result is discarded on purpose.
  static_cast<void>(instance_.singletons().get<ZrModelPresetControl>().requestUserCloneList());
}

// The receiver is keyed by the task kind and listens on the clone list address.
CLONEEventBusRecv::CLONEEventBusRecv(zr::Instance& instance)
    : ZrUploadEventBusRecv(instance, QString::fromLatin1(CLONE_ImportTask::kKind), zr::import::kCloneListAddress) {}
