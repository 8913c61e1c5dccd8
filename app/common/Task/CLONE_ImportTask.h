#pragma once
// The upload of user clones: each ".nam" model is turned into the device's
// 8840-byte clone block by the native library's capture (namConvertCloData,
// reporting through process messages: 2 progress, 3 block ready, 4 failed),
// then sent as one record to 0x18000001; the device confirms with
// 0x18000003 (the record in flight). The flow is ZrUploadTask's.
//
// One capture is awaited at a time. It ends once: kind 3 (the block is
// read), kind 4 or the 180 s watchdog (the model fails as a file error).
// At the watchdog, or when the task ends while a capture runs, the capture
// is stopped (namConvertCloStop returns once it can no longer post or write)
// before its buffer is released, and only then may the next start. Process
// messages that arrive while no capture is awaited are dropped: they carry
// no request id. However an item ends, its rendering is removed. A library without the stop keeps the buffer for the rest
// of the process rather than free memory a capture may still write.
//
// Threads: GUI thread of the owning instance only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/Task/ZrUploadTask.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

class ZrMessageProcessEvent;

class CLONE_ImportTask final : public ZrUploadTask {
 public:
  static constexpr const char* kKind = "CLONE";
  static constexpr qint64 kWatchdogMs = 180000;
  static constexpr std::size_t kResultBufferSize = 50000;
  static constexpr int kCaptureStarted = 8840;

  // One entry per model: target slot, ".nam" path, name shown (with ".nam").
  static std::shared_ptr<CLONE_ImportTask> create(zr::Instance& instance, std::vector<int> idList,
                                                  QStringList pathList, QStringList nameList);
  ~CLONE_ImportTask() override;

  // Queues the upload now and listens to the capture's reports until it ends.
  void importCLONE();

  // Is a capture awaited (tests)?
  bool awaitsCapture() const { return capture_ != nullptr; }

 private:
  struct Capture;

  CLONE_ImportTask(zr::Instance& instance, std::vector<int> idList, QStringList pathList, QStringList nameList);

  void importNow() override { importCLONE(); }
  void beginItem(int index, Answer answer) override;
  void stopItem() override;
  void requestList() override;
  void onProcess(const ZrMessageProcessEvent& event);
  // Ends the awaited capture once; `stop` stops it first (watchdog, abandon).
  void endCapture(bool ok, bool stop);

  QStringList pathList_;
  std::unique_ptr<Capture> capture_;
  zr::Subscription process_;
};

// The instance's listener of the clone name list (created on first use).
class CLONEEventBusRecv : public ZrUploadEventBusRecv {
 public:
  explicit CLONEEventBusRecv(zr::Instance& instance);
};
