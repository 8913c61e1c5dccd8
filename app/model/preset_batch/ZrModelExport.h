#pragma once
// One export batch: the presets read from the device one at a time (each
// under a 15 s step timer, no resend) and written as ".prst" files into
// `savePath`, the job published on the instance's bus after every preset
// and at a time-out.
//
// A reply counts only when it answers the preset under way
// (presetIndexes[position]); a late reply of an earlier batch or another
// index changes nothing. Presets that use the user IR or clone slots are
// written or skipped as the user decides, asked once per kind and batch
// through the instance's DialogSeam; while a question is open no timer runs
// and no request is outstanding. Each file write is awaited: `failedWrites`
// counts the presets whose file could not be written (a reply that does not
// read as a preset counts too) and those take no file.
//
// The job's subscription ends with the job; a job dropped while its question
// is open closes that question.
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "common/EventBus/BusEvent.h"
#include "model/preset_batch/PsExportIrOperate.h"
#include "runtime/DialogSeam.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

class ZrPresetExportEvent;

namespace zr {
class Instance;
}

class ZrModelExport final : public BusEvent, public std::enable_shared_from_this<ZrModelExport> {
 public:
  static constexpr qint64 kStepTimeoutMs = 15'000;
  enum State { kRunning = 0, kDone = 1, kTimedOut = -1 };

  ZrModelExport(zr::Instance& instance, std::vector<int> presetIndexes);
  ~ZrModelExport() override;

  // Subscribes the job to the device's export replies.
  void init();
  // Requests the first preset; nothing once started or ended.
  void startGetPresets();
  // True when every preset has its entry in `results` (state 1).
  bool checkExportAllDone();

  double progressPercent() const;
  bool questionOpen() const { return asking_; }

  std::vector<int> presetIndexes;
  QString savePath;
  int position = 0;
  std::map<int, QString> results;  // preset index -> its reserved file, skipped ones too
  zr::Timer timer;
  bool noFileWritten = true;
  int failedWrites = 0;
  int state = kRunning;
  PsExportIrOperate irOperate = PsExportIrOperate::psExportIrNone;
  PsExportIrOperate cloneOperate = PsExportIrOperate::psExportIrNone;

 private:
  struct Reply {
    int index = -1;
    QString name;
    std::vector<uint8_t> bytes;
    bool readable = false;
    UserSlotUse use;
  };

  void startTimer();
  void onReply(const ZrPresetExportEvent& event);
  // Writes, skips or asks for the reply under way.
  void checkExportTask();
  void ask(bool irQuestion);
  void exportPresetTask(bool jumpExport);
  void publish();

  zr::Instance& instance_;
  zr::Subscription subscription_;
  std::optional<Reply> reply_;
  zr::DialogSeam::DialogId question_ = 0;
  bool asking_ = false;
  bool started_ = false;
};
