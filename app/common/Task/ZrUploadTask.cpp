/*
 * Runs the shared upload as a table-driven task. start() builds the rows and hands the task to the
 * manager. Each row calls one action, and the actions move input_->index, send through the
 * subclass's beginItem and feed inputs back to the manager through feed(). A generation counter
 * ties every asynchronous answer to the item that began it, so endItem() bumping it turns late
 * answers into no-ops. ended_ stops feed() and the timer callbacks once the task finishes or is
 * abandoned. ZrUploadEventBusRecv turns list notices and disconnects into manager inputs.
 */
#include "common/Task/ZrUploadTask.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <optional>
#include <utility>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "model/ZrBaseDefine.h"
#include "model/ZrModelSender.h"
#include "runtime/Instance.h"

namespace {

// The two dialogs an import opened before it started: its progress sheet and
// the import alert under it.
constexpr int kOwnDialogs = 2;

}  // namespace

// ownDialogs_ is captured here, so whatever two routes are on top at construction are the ones
// closed later; the task must be created before any other dialog opens.
ZrUploadTask::ZrUploadTask(zr::Instance& instance, Texts texts, std::vector<int> idList, QStringList nameList,
                           zr::Observable<double>& progress, zr::Observable<QString>& progressText)
    : instance_(instance),
      texts_(std::move(texts)),
      idList_(std::move(idList)),
      nameList_(std::move(nameList)),
      progress_(progress),
      progressText_(progressText),
      ownDialogs_(zr::ImportDialogs::of(instance).topDialogs(kOwnDialogs)) {}

ZrUploadTask::~ZrUploadTask() = default;

QString ZrUploadTask::now() {
  const QDateTime time = QDateTime::currentDateTime();
  // The "000" pads the milliseconds to six fractional digits, e.g. "2000-01-01 12:00:01.234000".
  return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QStringLiteral("000");
}

void ZrUploadTask::log(const QString& text) const { qInfo().noquote() << texts_.logPrefix + text; }

void ZrUploadTask::startLater() {
  // The callback holds a shared_ptr, so the upload lives until the timer fires even if nothing
  // else keeps it.
  startTimer_ = instance_.timers().oneShot(kStartDelayMs, [self = shared_from_this()] { self->importNow(); });
}

void ZrUploadTask::start() {
  input_ = std::make_shared<ZrUploadTaskInput>();
  // total is the shorter of the two lists: 3 ids and 2 names give 2, so idList_.at never runs past
  // its end.
  input_->total = static_cast<int>(std::min<qsizetype>(static_cast<qsizetype>(idList_.size()), nameList_.size()));
  auto task = std::make_shared<ZrTask>(texts_.kind, input_);
  task_ = task;
  // taskId_ keeps the task's address as its identity for inputTo once the manager owns the task,
  // while task_ only observes it.
  taskId_ = task.get();
  buildTable(*task);
  task->onAbandoned = [self = shared_from_this()] { self->abandon(); };
  ZrTaskMangager& manager = ZrTaskMangager::of(instance_);
  if (manager.AddNewTask(std::move(task)) == 0) manager.InputEvent(FSM_INPUT_START);
}

void ZrUploadTask::buildTable(ZrTask& task) {
  // Each row binds one member action; its callback holds a shared_ptr to this upload, which is how
  // the task's rows keep it alive.
  const auto row = [this, &task](int state, unsigned input, void (ZrUploadTask::*action)(), int next) {
    task.AddRunCallBack(state, input, [self = shared_from_this(), action](const ZrTaskData&) { ((*self).*action)(); },
                          next);
  };
  // Trace of a failed item: Items plus kInputItemFailed shows the file warning and moves to
  // Warning. Continue then runs actionNext and returns to Items, while Abort skips the remaining
  // items and still requests the list. RETRY reruns the current index without advancing it.
  row(0, FSM_INPUT_START, &ZrUploadTask::actionNowIndex, kStateItems);
  row(kStateItems, FSM_INPUT_ITEM_DONE, &ZrUploadTask::actionNext, kStateItems);
  row(kStateItems, FSM_INPUT_RETRY, &ZrUploadTask::actionNowIndex, kStateItems);
  row(kStateItems, FSM_INPUT_ALL_DONE, &ZrUploadTask::actionRequestList, kStateList);
  row(kStateItems, kInputItemFailed, &ZrUploadTask::warnFileError, kStateWarning);
  row(kStateItems, kInputTimedOut, &ZrUploadTask::warnTimeout, kStateWarning);
  row(kStateWarning, kInputUserContinue, &ZrUploadTask::actionNext, kStateItems);
  row(kStateWarning, kInputUserAbort, &ZrUploadTask::actionRequestList, kStateList);
  row(kStateList, FSM_INPUT_LIST_RECEIVED, &ZrUploadTask::actionFinish, FSM_STATE_FINISHED);
  row(kStateList, FSM_INPUT_RETRY, &ZrUploadTask::actionRequestList, kStateList);
}

void ZrUploadTask::feed(unsigned input) {
  // Inputs after the end are dropped, so a late timer or confirmation cannot move a finished or
  // abandoned task.
  if (!ended_) ZrTaskMangager::of(instance_).inputTo(taskId_, input);
}

void ZrUploadTask::setProgress(double percent, const QString& text) {
  progress_.set(percent);
  progressText_.set(text);
}

void ZrUploadTask::showIndexProgress() {
  // Index 1 of total 4 gives 25 % and "1/4".
  setProgress(static_cast<double>(input_->index) / input_->total * 100.0,
              QStringLiteral("%1/%2").arg(input_->index).arg(input_->total));
}

void ZrUploadTask::showItemProgress(double fraction) {
  if (input_ == nullptr || input_->total == 0) return;
  // The counter agrees with the bar: an item whose share is full counts,
  // though its upload and the device's confirmation still follow (the last
  // model's would otherwise read "0/1" at 100 %).
  const int counted = fraction >= 1.0 ? input_->index + 1 : input_->index;
  // Index 1, total 4, fraction 0.5 gives 37.5 % and "1/4"; fraction 1.0 gives 50 % and "2/4".
  setProgress((input_->index + fraction) / input_->total * 100.0,
              QStringLiteral("%1/%2").arg(counted).arg(input_->total));
}

void ZrUploadTask::actionNowIndex() {
  // Serves both START and RETRY, so it never advances the index.
  const int i = input_->index;
  log(now() + QStringLiteral(" import now:%1, total:%2, %3name:%4, dest-location:%5")
                  .arg(i)
                  .arg(input_->total)
                  .arg(texts_.lower, nameList_.value(i))
                  .arg(idList_.at(static_cast<std::size_t>(i))));
  showIndexProgress();
  act();
}

void ZrUploadTask::act() {
  const int index = input_->index;
  // The item begins on a later turn, outside the manager's row callback; the weak capture makes a
  // timer that outlives the upload do nothing.
  itemTimer_ = instance_.timers().zeroDelay([weak = weak_from_this(), index] {
    const auto self = weak.lock();
    if (self == nullptr || self->ended_) return;
    // The increment comes before the guard is taken, so this item's guard stays true only until
    // the next endItem.
    ++self->itemGeneration_;
    const auto guard = self->itemGuard();
    self->beginItem(index, [weak, guard](bool sent) {
      const auto owner = weak.lock();
      if (owner == nullptr || !guard()) return;
      if (sent) {
        owner->log(now() + QStringLiteral(" Send %1 data finished.").arg(owner->texts_.upper));
        // Only the count changes here: the item ends when the device confirms it (confirm), not
        // when the send completes.
        ++owner->input_->sentCount;
      } else {
        owner->feed(kInputItemFailed);
      }
    });
  });
}

std::function<bool()> ZrUploadTask::itemGuard() {
  return [weak = weak_from_this(), generation = itemGeneration_] {
    const auto self = weak.lock();
    return self != nullptr && !self->ended_ && self->itemGeneration_ == generation;
  };
}

void ZrUploadTask::endItem() {
  // Bumping the generation first invalidates every guard still held by this item's answers before
  // its timers, subscription and the subclass's work are stopped.
  ++itemGeneration_;
  itemTimer_.cancel();
  resendTimer_.cancel();
  confirmation_.cancel();
  stopItem();
}

void ZrUploadTask::actionNext() {
  log(now() + QStringLiteral(" import next, now index:%1").arg(input_->index));
  // The item is ended before the index moves, so answers for the finished item are dropped rather
  // than counted against the next.
  endItem();
  ++input_->index;
  // Past the last index the row table takes ALL_DONE to actionRequestList.
  if (input_->index >= input_->total) {
    log(QStringLiteral("import %1 finished. next.....").arg(texts_.lower));
    feed(FSM_INPUT_ALL_DONE);
    return;
  }
  const int i = input_->index;
  log(now() + QStringLiteral(" import next:%1, total:%2, %3name:%4, dest-location:%5")
                  .arg(i)
                  .arg(input_->total)
                  .arg(texts_.lower, nameList_.value(i))
                  .arg(idList_.at(static_cast<std::size_t>(i))));
  act();
  showIndexProgress();
}

void ZrUploadTask::actionRequestList() {
  log(QStringLiteral("request %1 name list.").arg(texts_.lower));
  // The bar is filled before the list arrives; total 3 shows "3/3".
  setProgress(100.0, QStringLiteral("%1/%1").arg(input_->total));
  requestList();
}

void ZrUploadTask::actionFinish() {
  log(QStringLiteral("Import %1 and request %1 list all success.").arg(texts_.upper));
  // ended_ is set first so feed() and every guard go quiet while the dialogs close.
  ended_ = true;
  endItem();
  closeOwnDialogs();
  setProgress(0.0, QString());
  zr::ImportDialogs::of(instance_).successToast(zrTr(instance_.locale().value(), u"Import Success"));
}

bool ZrUploadTask::sendWithResend(uint32_t address, uint32_t confirmedBy, int slot, ZrFieldMap record) {
  // When the first send is refused, no listener or timer is started and the caller gets false.
  if (!zrSendWrite(instance_, address, record)) return false;
  // The subscription captures this by raw pointer; it is a member and is cancelled by endItem and
  // confirm.
  confirmation_ = instance_.eventBus().on<ZrOperateEvent>([this, confirmedBy, slot](const ZrOperateEvent& event) {
    if (event.cmd == confirmedBy) confirm(slot, event.data);
  });
  resendTicks_ = 0;
  resendTimer_ = instance_.timers().periodic(kResendPeriodMs, [this, address, record = std::move(record)] {
    // The check comes before the send, so the tick after the last resend sends nothing and feeds
    // kInputTimedOut, which in the Items state shows the timeout warning.
    if (resendTicks_ >= kResends) {
      resendTimer_.cancel();
      feed(kInputTimedOut);
      return;
    }
    zrSendWrite(instance_, address, record);
    ++resendTicks_;
  });
  return true;
}

void ZrUploadTask::confirm(int slot, const std::vector<uint8_t>& payload) {
  // A payload shorter than 4 bytes names no slot and is accepted for whatever record is in flight.
  const std::optional<int64_t> named =
      payload.size() >= 4 ? std::optional<int64_t>(CoverCharListToInt(payload, 4)) : std::nullopt;
  // A mismatched slot leaves the subscription in place, so the right confirmation can still end
  // the item.
  if (named && *named != slot) {
    log(now() + QStringLiteral(" Recieve %1 write finish rsp. for slot %2 while slot %3 is in flight, dropped.")
                    .arg(texts_.upper)
                    .arg(*named)
                    .arg(slot));
    return;
  }
  log(now() + QStringLiteral(" Recieve %1 write finish rsp.").arg(texts_.upper));
  // Nothing is in flight any more: a second confirmation of this record
  // must not end the next item.
  confirmation_.cancel();
  resendTimer_.cancel();
  feed(FSM_INPUT_ITEM_DONE);
}

void ZrUploadTask::closeOwnDialogs() {
  const zr::ImportDialogs& dialogs = zr::ImportDialogs::of(instance_);
  // exchange empties the list before closing, so a second call from actionFinish, warnTimeout or
  // abandon closes nothing.
  for (const auto dialog : std::exchange(ownDialogs_, {})) dialogs.close(dialog);
}

void ZrUploadTask::warnFileError() {
  // Ending the item first stops the resends while the user decides.
  endItem();
  const QString locale = instance_.locale().value();
  // Cancel and dismissal both abort: the dialogs close, Abort leads to the list request, then
  // every task of the manager is cancelled. warning_ is reset because that dialog is already
  // going.
  const auto abort = [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (self == nullptr || self->ended_) return;
    self->warning_ = 0;
    self->closeOwnDialogs();
    self->feed(kInputUserAbort);
    ZrTaskMangager::of(self->instance_).cancelalltask();
  };
  zr::ImportWarning warning;
  // QStringList::value gives an empty name for an index out of range.
  warning.content = nameList_.value(input_->index) + zrTr(locale, u" file error, will it continue?");
  warning.title = zrTr(locale, texts_.title);
  warning.onConfirm = [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (self == nullptr) return;
    self->warning_ = 0;
    self->feed(kInputUserContinue);
  };
  warning.onCancel = abort;
  warning.onDismissed = abort;
  warning_ = zr::ImportDialogs::of(instance_).warn(std::move(warning));
}

void ZrUploadTask::warnTimeout() {
  endItem();
  // Unlike the file warning, the own dialogs close before this one opens, so only the timeout
  // warning remains; OK and dismissal both abort.
  closeOwnDialogs();
  const QString locale = instance_.locale().value();
  const auto ok = [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (self == nullptr || self->ended_) return;
    self->warning_ = 0;
    self->feed(kInputUserAbort);
    ZrTaskMangager::of(self->instance_).cancelalltask();
  };
  zr::ImportWarning warning;
  warning.content = zrTr(locale, u"Data transfer timeout. Please try again.");
  warning.title = zrTr(locale, texts_.title);
  warning.confirmTitle = zrTr(locale, u"OK");
  warning.onConfirm = ok;
  warning.onDismissed = ok;
  warning_ = zr::ImportDialogs::of(instance_).warn(std::move(warning));
}

void ZrUploadTask::abandon() {
  // Does nothing after actionFinish or a second call.
  if (ended_) return;
  ended_ = true;
  log(QStringLiteral("import ended before it finished."));
  startTimer_.cancel();
  endItem();
  const zr::ImportDialogs& dialogs = zr::ImportDialogs::of(instance_);
  // The warning still shown is closed and its id reset.
  dialogs.close(std::exchange(warning_, 0));
  closeOwnDialogs();
  setProgress(0.0, QString());
}

ZrUploadEventBusRecv::ZrUploadEventBusRecv(zr::Instance& instance, QString kind, uint32_t listAddress) {
  GlobalEventBus& bus = instance.eventBus();
  zr::Instance* window = &instance;
  // kind and the instance pointer are captured by copy, so the listener does not refer to its
  // constructor's arguments.
  list_ = bus.on<ZrMessageNoticeEvent>([=](const ZrMessageNoticeEvent& event) {
    if (event.cmd == listAddress) ZrTaskMangager::of(*window).inputFor(kind, FSM_INPUT_LIST_RECEIVED);
  });
  state_ = bus.on<ZrDeviceStateChangeEvent>([window](const ZrDeviceStateChangeEvent& event) {
    if (event.status == ConnectionStatus::notConnected) ZrTaskMangager::of(*window).cancelalltask();
  });
}
