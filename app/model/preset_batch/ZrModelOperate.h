#pragma once
// One import or delete batch: one preset at a time, each step sent, then
// awaited under a 3 s step timer (no resend), the job published on the
// instance's bus after every step, at a time-out and at a rejected file.
// Each step names the preset the user picked, wherever it is by then. A
// step waits while the preset list is not in step with the device's (the
// timer starts when it goes out); a step given up, because the list could
// not be read again or its preset is gone, ends the job (the list's gate
// has told the user).
//
// Only the device's operation acknowledgement (0x17000000 with at least the
// 4-byte code of the acknowledged command) advances a step; the written
// notices of the user IR and clone uploads share the event but are not
// acknowledgements. A job that has ended ignores every later event, so an
// acknowledgement after a time-out changes nothing. The job's bus
// subscription ends with the job.
//
// Made by ZrModelUploadCenter; held by its starter as a shared_ptr, which is
// also the object published (the starter recognises it by identity).
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "common/EventBus/BusEvent.h"
#include "model/ZrPresetListModel.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

class ZrOperateEvent;

namespace zr {
class Instance;
}

class ZrModelOperate final : public BusEvent, public std::enable_shared_from_this<ZrModelOperate> {
 public:
  static constexpr int kImportCmd = 0x10000002;
  static constexpr int kDeleteCmd = 0x05000005;
  static constexpr qint64 kStepTimeoutMs = 3'000;
  // What a cleared preset is called on the device.
  static constexpr const char* kClearedName = "Korvane II PRO";
  static constexpr const char* kClearedStyle = "-";

  enum State { kRunning = 0, kDone = 1, kTimedOut = -1, kRejected = -2, kGivenUp = -3 };

  ZrModelOperate(zr::Instance& instance, std::vector<ZrPresetPick> presets, int cmd);

  // Subscribes the job to the device's acknowledgements.
  void init();
  // Sends the first step and starts its timer; nothing once started or ended.
  void startOperate();
  // True when every step is acknowledged (the job is then done, state 1).
  bool checkAllDone();

  // Share of steps acknowledged, 0 to 100.
  double progressPercent() const;

  // The presets picked, and the rows they were drawn at then.
  std::vector<ZrPresetPick> presets;
  std::vector<int> presetIndexes;
  std::vector<QString> presetFiles;  // an import's file per step
  int cmd = 0;
  int position = 0;
  std::map<int, QString> results;  // step index -> "done"
  zr::Timer timer;
  int state = kRunning;

 private:
  // Sends step `position` (its timer starts when it has gone out); false
  // when the import file was rejected (the job then ended with state -2 and
  // was published).
  bool goNext();
  // Step `position` went out (its row), or was given up (nothing).
  void stepSent(std::optional<int> row);
  void startTimer();
  void onOperate(const ZrOperateEvent& event);
  void publish();

  zr::Instance& instance_;
  zr::Subscription subscription_;
  bool started_ = false;
};
