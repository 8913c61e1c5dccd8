#pragma once
// What the IR and clone imports share: one upload of several items (files
// or models) to the device's user slots as one task of the instance's task
// manager, with its state table, the record's resends, the warnings, the
// progress pair, the closing of its own dialogs and the event listener that
// feeds it.
//
// States: 0 created, 1 items in flight, 2 waiting for the slot name list,
// 3 a warning is shown (the device's confirmations have no row there), and
// FSM_STATE_FINISHED. The subclasses say how one item becomes a record
// (beginItem) and which list they request.
//
// An item is done when the device confirms the record in flight: the task
// listens for the confirmation only while a record is in flight, and where a
// confirmation names a slot (the int32 at its payload's start) only that
// record's slot counts. A slow device confirms the first copy and a resent
// one; the second confirmation then finds nothing in flight (or the next
// record's slot) and is dropped instead of ending the next item.
//
// The task remembers, when it is created, the two dialogs it closes (the
// progress sheet on top, the import alert under it) and closes exactly
// those. A task removed unfinished (cancelalltask, replaced, an unplug)
// stops every timer it owns, drops the answers still on their way and
// closes its warning and its dialogs.
//
// Threads: GUI thread of the owning instance only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/Task/ImportDialogs.h"
#include "common/Task/ZrTaskManager.h"
#include "common/usb_tools/ZrMapDataEle.h"
#include "runtime/Observable.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

namespace zr {
class Instance;
}

// The running upload's position (the task's data).
struct ZrUploadTaskInput {
  int total = 0;
  int index = 0;
  int sentCount = 0;
};

class ZrUploadTask : public std::enable_shared_from_this<ZrUploadTask> {
 public:
  // The item's record went out, or the item failed.
  using Answer = std::function<void(bool sent)>;

  static constexpr qint64 kStartDelayMs = 400;
  static constexpr qint64 kResendPeriodMs = 5000;
  // Resends after the first send before the time-out (at 5, 10, 15 s; 20 s).
  static constexpr int kResends = 3;
  // Inputs of the warning's buttons.
  static constexpr unsigned kInputItemFailed = 0x81;
  static constexpr unsigned kInputTimedOut = 0x82;
  static constexpr unsigned kInputUserContinue = 0x83;
  static constexpr unsigned kInputUserAbort = 0x84;
  static constexpr int kStateItems = 1;
  static constexpr int kStateList = 2;
  static constexpr int kStateWarning = 3;

  virtual ~ZrUploadTask();
  ZrUploadTask(const ZrUploadTask&) = delete;
  ZrUploadTask& operator=(const ZrUploadTask&) = delete;

  // Starts the upload (importIR / importCLONE) after kStartDelayMs.
  void startLater();
  // Queues the task and starts it when the queue was empty.
  void start();

  std::shared_ptr<ZrTask> task() const { return task_.lock(); }
  const std::shared_ptr<ZrUploadTaskInput>& input() const { return input_; }
  bool hasEnded() const { return ended_; }

  // The console line's time: local date and time with microseconds.
  static QString now();

 protected:
  struct Texts {
    QString kind;        // the task kind its listener feeds: "IR", "CLONE"
    QString logPrefix;   // "[IR]", "[CLONE]"
    QString lower;       // "ir", "clone"
    QString upper;       // "IR", "CLONE"
    const char16_t* title;  // "Import IR", "Import Clone" (translation key)
  };

  ZrUploadTask(zr::Instance& instance, Texts texts, std::vector<int> idList, QStringList nameList,
               zr::Observable<double>& progress, zr::Observable<QString>& progressText);

  // What the starter calls after kStartDelayMs (importIR, importCLONE).
  virtual void importNow() { start(); }
  // Turns item `index` into its record and sends it with sendWithResend;
  // answers on the GUI thread, possibly later. An answer that arrives after
  // the item or the task has ended is dropped.
  virtual void beginItem(int index, Answer answer) = 0;
  // Stops what beginItem started (the task ends or the item is done).
  virtual void stopItem() {}
  virtual void requestList() = 0;

  // Sends the record for user slot `slot` now and every kResendPeriodMs
  // until the device confirms it at `confirmedBy`; after kResends resends
  // the next tick times the item out. False, nothing sent, when the device
  // link did not take it.
  bool sendWithResend(uint32_t address, uint32_t confirmedBy, int slot, ZrFieldMap record);
  // Is this answer still for the item in flight?
  std::function<bool()> itemGuard();
  void log(const QString& text) const;
  // Fraction of the current item done (the clone capture's progress).
  void showItemProgress(double fraction);

  zr::Instance& instance_;
  const Texts texts_;
  std::vector<int> idList_;
  QStringList nameList_;

 private:
  void buildTable(ZrTask& task);
  void feed(unsigned input);
  void setProgress(double percent, const QString& text);
  void showIndexProgress();
  void actionNowIndex();
  void actionNext();
  void actionRequestList();
  void actionFinish();
  void act();
  void confirm(int slot, const std::vector<uint8_t>& payload);
  void warnFileError();
  void warnTimeout();
  void closeOwnDialogs();
  void endItem();
  void abandon();

  zr::Observable<double>& progress_;
  zr::Observable<QString>& progressText_;
  std::shared_ptr<ZrUploadTaskInput> input_;
  // The manager owns the task and the task's rows own this upload.
  std::weak_ptr<ZrTask> task_;
  const ZrTask* taskId_ = nullptr;
  std::vector<zr::ImportDialogs::DialogId> ownDialogs_;
  zr::ImportDialogs::DialogId warning_ = 0;
  zr::Timer startTimer_;
  zr::Timer itemTimer_;
  zr::Timer resendTimer_;
  int resendTicks_ = 0;
  // Active while a record is in flight.
  zr::Subscription confirmation_;
  // Counts items begun; an answer carries the count of its item.
  std::uint64_t itemGeneration_ = 0;
  bool ended_ = false;
};

// Feeds the head task of its kind from the device's name list
// (LIST_RECEIVED); cancels every task when the device goes. The write
// confirmations go to the task whose record is in flight (see above).
class ZrUploadEventBusRecv {
 public:
  ZrUploadEventBusRecv(zr::Instance& instance, QString kind, uint32_t listAddress);

 private:
  zr::Subscription list_;
  zr::Subscription state_;
};
