#pragma once
// One export batch: the presets read from the device one at a time (each
// under a 15 s step timer, no resend) and written as ".prst" files into
// `savePath`, the job published on the instance's bus after every preset
// and at a time-out.
//
// Each read names the preset the user picked and goes through the list's
// gate: it waits while the list is not in step, then goes to the row that
// preset holds (its timer starts then), or is given up (the job ends, the
// gate has told the user). A reply counts only when it answers that read
// (the row it went to); a late reply of an earlier batch or another index
// changes nothing. The file is named after the preset read, as the list
// shows it when the reply comes. Presets that use the user IR or clone slots are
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
#include "model/ZrPresetListModel.h"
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
  enum State { kRunning = 0, kDone = 1, kTimedOut = -1, kGivenUp = -3 };

  ZrModelExport(zr::Instance& instance, std::vector<ZrPresetPick> presets);
  ~ZrModelExport() override;

  // Subscribes the job to the device's export replies.
  void init();
  // Requests the first preset; nothing once started or ended.
  void startGetPresets();
  // True when every preset has its entry in `results` (state 1).
  bool checkExportAllDone();

  double progressPercent() const;
  bool questionOpen() const { return asking_; }

  // The presets picked, and the rows they were drawn at then.
  std::vector<ZrPresetPick> presets;
  std::vector<int> presetIndexes;
  QString savePath;
  int position = 0;
  std::map<int, QString> results;  // preset index as picked -> its reserved file, skipped ones too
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
  // Reads the preset at `position` through the gate.
  void readNext();
  // That read went out to `row`, or was given up (nothing).
  void readSent(std::optional<int> row);
  void onReply(const ZrPresetExportEvent& event);
  // Writes, skips or asks for the reply under way.
  void checkExportTask();
  void ask(bool irQuestion);
  void exportPresetTask(bool jumpExport);
  void publish();

  zr::Instance& instance_;
  zr::Subscription subscription_;
  std::optional<Reply> reply_;
  // The row the read under way went to, until its reply.
  std::optional<int> reading_;
  zr::DialogSeam::DialogId question_ = 0;
  bool asking_ = false;
  bool started_ = false;
};
