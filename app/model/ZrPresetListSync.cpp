#include "model/ZrPresetListSync.h"

#include <QDebug>

#include <algorithm>
#include <memory>

#include "common/l10n/localizations.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/AppLog.h"
#include "runtime/Clock.h"
#include "runtime/Instance.h"

namespace {

constexpr const char16_t* kTimeout = u"Data transfer timeout. Please try again.";
constexpr const char16_t* kLeaveEditsQuestion = u"Previous preset has been changed, do you want to save the preset?";

}  // namespace

ZrPresetListSync::ZrPresetListSync(zr::Instance& instance, ZrModelPresetControl& control)
    : instance_(instance), control_(control) {}

ZrPresetListSync::~ZrPresetListSync() {
  // What ends now must not come back here.
  alive_.reset();
  const zr::DialogSeam* dialogs = instance_.singletons().find<zr::DialogSeam>();
  if (dialogs && loading_ != 0) dialogs->dismiss(loading_);
  if (dialogs && question_ != 0) dialogs->dismiss(question_);
  currentRead_.cancel(QStringLiteral("the device's state was dropped"));
  failWaiters(zr::FutureError::Cause::cancelled, QStringLiteral("cancelled: the device's state was dropped"));
}

qint64 ZrPresetListSync::now() const { return instance_.clock().nowMs(); }

std::optional<int32_t> ZrPresetListSync::numberAt(int row) const {
  if (row < 0 || row >= static_cast<int>(control_.presetList.size())) return std::nullopt;
  return control_.presetList[static_cast<std::size_t>(row)].number;
}

std::optional<int> ZrPresetListSync::rowOf(int32_t number) const {
  const auto& list = control_.presetList;
  const auto it = std::find_if(list.begin(), list.end(), [number](const ZrPresetListModel& row) { return row.number == number; });
  if (it == list.end()) return std::nullopt;
  return static_cast<int>(it - list.begin());
}

bool ZrPresetListSync::sure() const {
  return !move_ && !readSentAtMs_ && resync_ == Resync::None && !asking_;
}

ZrPresetListSync::Phase ZrPresetListSync::phase() const {
  switch (resync_) {
    case Resync::Quiet:
      return Phase::Quiet;
    case Resync::ReadingList:
      return Phase::ReadingList;
    case Resync::ReadingCurrent:
      return Phase::ReadingCurrent;
    case Resync::GaveUp:
      return Phase::GaveUp;
    case Resync::None:
      break;
  }
  return move_ || readSentAtMs_ ? Phase::Awaiting : Phase::InStep;
}

zr::Subscription ZrPresetListSync::onAsked(std::function<void(const Asked&)> listener) {
  return askedListeners_.add(std::move(listener));
}

std::vector<QString> ZrPresetListSync::waiting() const {
  std::vector<QString> out;
  for (const Held& held : held_) out.push_back(QString::fromLatin1(held.command.what));
  return out;
}

// ---- the gate ---------------------------------------------------------------------------

void ZrPresetListSync::tellAsked(const ZrPlaceCommand& command) {
  const Asked asked{command.kind, command.what, command.row, numberAt(command.row)};
  askedListeners_.forEach([&asked](const auto& listener) { listener(asked); });
}

bool ZrPresetListSync::send(ZrPlaceCommand command) {
  tellAsked(command);
  if (sure() && held_.empty()) {
    const int row = command.row;
    const bool sent = dispatch(command, row);
    if (sent && command.done) command.done(row);
    return sent;
  }
  hold(std::move(command));
  return true;
}

void ZrPresetListSync::hold(ZrPlaceCommand command) {
  qInfo().noquote() << QStringLiteral("[preset list] the %1 of row %2 waits until the list is in step")
                           .arg(QLatin1String(command.what))
                           .arg(command.row);
  Held held{std::move(command), numberAt(command.row)};
  const auto firstSwitch = std::find_if(held_.begin(), held_.end(), [](const Held& h) {
    return h.command.kind == ZrPlaceCommand::Kind::Switch;
  });
  switch (held.command.kind) {
    case ZrPlaceCommand::Kind::Switch:
      // Only where the device ends up counts: a later switch replaces one
      // that waits last.
      if (!held_.empty() && held_.back().command.kind == ZrPlaceCommand::Kind::Switch) {
        if (held_.back().command.done) held_.back().command.done(std::nullopt);
        held_.back() = std::move(held);
      } else {
        held_.push_back(std::move(held));
      }
      break;
    case ZrPlaceCommand::Kind::Save:
    case ZrPlaceCommand::Kind::SaveEdited:
      // The working copy saved is the preset the device plays now, which a
      // waiting switch would drop.
      held_.insert(firstSwitch, std::move(held));
      break;
    case ZrPlaceCommand::Kind::Move:
    case ZrPlaceCommand::Kind::Overwrite:
      held_.push_back(std::move(held));
      break;
  }
  // After giving up, a new command is what brings the reading back.
  if (resync_ == Resync::GaveUp) startResync();
  updateLoading();
}

bool ZrPresetListSync::dispatch(ZrPlaceCommand& command, int row) {
  if (!command.send(row)) return false;
  if (command.kind == ZrPlaceCommand::Kind::Move) {
    move_ = Move{row, command.to, now()};
    moveTimer_ = instance_.timers().oneShot(kEchoTimeoutMs, [this] {
      if (!move_) return;
      const qint64 sentAt = move_->sentAtMs;
      move_.reset();
      lost(sentAt, "A preset move's echo is overdue");
    });
  }
  return true;
}

void ZrPresetListSync::flush() {
  if (flushing_) return;
  flushing_ = true;
  while (sure() && !held_.empty()) {
    Held& front = held_.front();
    const bool edited = control_.currentPreset && control_.currentPreset->edited == 1;
    if (front.command.kind == ZrPlaceCommand::Kind::Switch && !front.leaveEdits && edited) {
      // Edited while the switch waited: the switch would drop the edits.
      askBeforeLeavingEdits();
      continue;
    }
    Held held = std::move(front);
    held_.pop_front();
    sendHeld(held);
  }
  flushing_ = false;
  if (dropped_) {
    dropped_ = false;
    instance_.singletons().get<zr::DialogSeam>().warn(zrTr(instance_.locale().value(), kTimeout));
  }
  updateLoading();
}

void ZrPresetListSync::sendHeld(Held& held) {
  ZrPlaceCommand& command = held.command;
  std::optional<int> row;
  switch (command.kind) {
    case ZrPlaceCommand::Kind::Switch:
    case ZrPlaceCommand::Kind::Move:
      // Goes to the preset the user chose, wherever it is now.
      row = held.number ? rowOf(*held.number) : std::optional<int>(command.row);
      break;
    case ZrPlaceCommand::Kind::Save:
    case ZrPlaceCommand::Kind::Overwrite:
      // Overwrites only the preset the user saw in that row.
      if (numberAt(command.row) == held.number) row = command.row;
      break;
    case ZrPlaceCommand::Kind::SaveEdited: {
      const int playing = control_.playingIndex();
      if (numberAt(playing) == held.number) row = playing;
      break;
    }
  }
  if (!row) {
    const bool overwrites = command.kind != ZrPlaceCommand::Kind::Switch && command.kind != ZrPlaceCommand::Kind::Move;
    qCWarning(zrLog).noquote() << QStringLiteral("The waiting %1 of row %2 (preset %3) is not sent: %4")
                                      .arg(QLatin1String(command.what))
                                      .arg(command.row)
                                      .arg(held.number.value_or(-1))
                                      .arg(overwrites ? QStringLiteral("the row holds another preset now")
                                                      : QStringLiteral("that preset is no longer listed"));
    dropped_ = dropped_ || overwrites;
    if (command.done) command.done(std::nullopt);
    return;
  }
  if (command.kind == ZrPlaceCommand::Kind::Move && *row == command.to) {
    if (command.done) command.done(row);
    return;
  }
  const bool sent = dispatch(command, *row);
  if (command.done) command.done(sent ? row : std::nullopt);
}

void ZrPresetListSync::askBeforeLeavingEdits() {
  qInfo() << "[preset list] the preset was edited while a switch away from it waited: asking first";
  asking_ = true;
  std::weak_ptr<int> alive = alive_;
  const QString locale = instance_.locale().value();
  const auto answered = [this, alive](bool save) {
    if (alive.expired() || !asking_) return;
    asking_ = false;
    question_ = 0;
    if (!held_.empty()) held_.front().leaveEdits = true;
    if (save) {
      ZrPlaceCommand command = control_.saveEditedCommand();
      tellAsked(command);
      Held held{std::move(command), numberAt(control_.playingIndex())};
      held_.push_front(std::move(held));
    } else if (control_.currentPreset) {
      // The user let the switch drop the edits, as the device will.
      control_.currentPreset->edited = 0;
    }
    if (resync_ == Resync::GaveUp && !held_.empty()) startResync();
    flush();
  };
  question_ = instance_.singletons().get<zr::DialogSeam>().ask(
      zrTr(locale, u"Save"), zrTr(locale, kLeaveEditsQuestion), [answered] { answered(true); },
      [answered] { answered(false); });
}

// ---- what the device says ---------------------------------------------------------------

void ZrPresetListSync::moveEchoed(int from, int to) {
  if (move_ && move_->from == from && move_->to == to) {
    move_.reset();
    moveTimer_.cancel();
    flush();
    return;
  }
  // The late echo of a move a list answer already showed made.
  const qint64 t = now();
  std::erase_if(endedMoves_, [t](const Move& move) { return move.sentAtMs + kLongestAnswerMs < t; });
  const auto ended = std::find_if(endedMoves_.begin(), endedMoves_.end(),
                                  [&](const Move& move) { return move.from == from && move.to == to; });
  if (ended != endedMoves_.end()) {
    endedMoves_.erase(ended);
    return;
  }
  // While the list is read again every echo is that of a move given up.
  if (resync_ != Resync::None) return;
  lost(std::nullopt, "The echo of a move this window did not send");
}

void ZrPresetListSync::listAnswered(std::vector<ZrPresetListModel> list) {
  if (!readSentAtMs_) {
    // Unasked. In step, nothing of this window's can have moved the
    // device's list since it was sent; otherwise it may tell of a list the
    // device no longer holds.
    if (resync_ == Resync::None && !move_) {
      take(std::move(list));
      flush();
    } else {
      qCWarning(zrLog) << "A preset list nobody waits for while the list is not in step: left unread";
    }
    return;
  }
  const bool resyncing = resync_ == Resync::Quiet || resync_ == Resync::ReadingList;
  take(std::move(list));
  if (!resyncing) {
    flush();
    return;
  }
  quietTimer_.cancel();
  resync_ = Resync::ReadingCurrent;
  readCurrent();
}

void ZrPresetListSync::listAnswerCut() {
  if (!readSentAtMs_) return;
  readTimer_.cancel();
  readSentAtMs_.reset();
  failWaiters(zr::FutureError::Cause::failed, QStringLiteral("came cut short"));
  // Answered, if badly: nothing more can come of that read.
  if (readIsResync_) {
    readIsResync_ = false;
    readFailed();
  } else {
    lost(std::nullopt, "A preset list answer came cut short");
  }
}

std::optional<int> ZrPresetListSync::rowNow(int deviceIndex) const {
  if (resync_ == Resync::Quiet || resync_ == Resync::ReadingList) return std::nullopt;
  if (deviceIndex < 0 || deviceIndex >= static_cast<int>(control_.presetList.size())) return deviceIndex;
  if (move_) return ZrModelPresetControl::positionAfterMove(deviceIndex, move_->from, move_->to);
  return deviceIndex;
}

// ---- reads ------------------------------------------------------------------------------

zr::Future<zr::Done> ZrPresetListSync::readList() {
  zr::Promise<zr::Done> promise(QStringLiteral("The reply %1").arg(zrHexNumber(ZrModelPresetControl::kPresetList)));
  zr::Future<zr::Done> future = promise.future();
  listWaiters_.push_back(std::move(promise));
  // A disconnect ends it with the device's other waits.
  instance_.singletons().get<ZrDeviceWaits>().track(future.handle());
  if (readSentAtMs_ || resync_ == Resync::Quiet || resync_ == Resync::ReadingList) return future;
  if (resync_ == Resync::GaveUp) {
    startResync();
    return future;
  }
  if (!sendRead()) {
    failWaiters(zr::FutureError::Cause::failed, QStringLiteral("not sent: no device"));
    return future;
  }
  readIsResync_ = false;
  return future;
}

bool ZrPresetListSync::sendRead() {
  if (!control_.sendListRequest()) return false;
  readSentAtMs_ = now();
  readTimer_ = instance_.timers().oneShot(kLongestAnswerMs, [this] { readTimedOut(); });
  return true;
}

void ZrPresetListSync::readTimedOut() {
  if (!readSentAtMs_) return;
  const qint64 sentAt = *readSentAtMs_;
  readSentAtMs_.reset();
  failWaiters(zr::FutureError::Cause::timedOut, QStringLiteral("timed out after %1 ms").arg(kLongestAnswerMs));
  lostSentAtMs_ = std::max(lostSentAtMs_.value_or(sentAt), sentAt);
  if (readIsResync_) {
    readIsResync_ = false;
    readFailed();
  } else {
    lost(sentAt, "A preset list answer is overdue");
  }
}

void ZrPresetListSync::take(std::vector<ZrPresetListModel> list) {
  readTimer_.cancel();
  readSentAtMs_.reset();
  readIsResync_ = false;
  if (move_) {
    // Sent before the read: the device made it before it answered.
    endedMoves_.push_back(*move_);
    move_.reset();
    moveTimer_.cancel();
  }
  control_.replaceList(std::move(list));
  listShown_ = true;
  std::vector<zr::Promise<zr::Done>> waiters = std::move(listWaiters_);
  listWaiters_.clear();
  for (zr::Promise<zr::Done>& waiter : waiters) waiter.complete(zr::Done{});
}

void ZrPresetListSync::failWaiters(zr::FutureError::Cause cause, const QString& why) {
  std::vector<zr::Promise<zr::Done>> waiters = std::move(listWaiters_);
  listWaiters_.clear();
  for (zr::Promise<zr::Done>& waiter : waiters) waiter.fail(cause, why);
}

// ---- reading again ----------------------------------------------------------------------

void ZrPresetListSync::lost(std::optional<qint64> sentAtMs, const char* why) {
  qCWarning(zrLog).noquote() << QLatin1String(why) << QStringLiteral("- the list is read again");
  if (sentAtMs) lostSentAtMs_ = std::max(lostSentAtMs_.value_or(*sentAtMs), *sentAtMs);
  if (!lossStartedAtMs_) lossStartedAtMs_ = sentAtMs.value_or(now());
  ++lossesSinceInStep_;
  startResync();
}

void ZrPresetListSync::startResync() {
  if (resync_ == Resync::ReadingList || resync_ == Resync::ReadingCurrent) return;
  if (resync_ != Resync::Quiet) attempts_ = 0;
  if (!lossStartedAtMs_) lossStartedAtMs_ = now();
  if (move_) {
    // Its echo may still come: wait it out like the lost ones.
    lostSentAtMs_ = std::max(lostSentAtMs_.value_or(move_->sentAtMs), move_->sentAtMs);
    move_.reset();
    moveTimer_.cancel();
  }
  resync_ = Resync::Quiet;
  waitThenRead();
  updateLoading();
}

void ZrPresetListSync::waitThenRead() {
  // No answer to what was sent before can come once it is this old.
  const qint64 until = lostSentAtMs_ ? *lostSentAtMs_ + kLongestAnswerMs : now();
  quietTimer_ = instance_.timers().oneShot(std::max<qint64>(0, until - now()), [this] { readAgain(); });
}

void ZrPresetListSync::readAgain() {
  ++attempts_;
  resync_ = Resync::ReadingList;
  // A read sent before the loss and still awaited serves: its answer is
  // the device's list, and a second read could be taken for it.
  if (readSentAtMs_) {
    readIsResync_ = true;
    return;
  }
  if (!sendRead()) {
    failWaiters(zr::FutureError::Cause::failed, QStringLiteral("not sent: no device"));
    giveUp(false);
    return;
  }
  readIsResync_ = true;
  updateLoading();
}

void ZrPresetListSync::readCurrent() {
  std::weak_ptr<int> alive = alive_;
  currentRead_ = control_.requestCurretPerset(true);
  currentRead_.then([this, alive](const zr::Future<zr::Done>::Outcome& outcome) {
    if (alive.expired() || resync_ != Resync::ReadingCurrent) return;
    if (outcome.ok()) {
      resynced();
    } else if (outcome.error->cause == zr::FutureError::Cause::timedOut) {
      qCWarning(zrLog).noquote() << outcome.error->message;
      readFailed();
    } else {
      giveUp(false);
    }
  });
}

void ZrPresetListSync::readFailed() {
  ++lossesSinceInStep_;
  if (attempts_ >= kReadAttempts) {
    giveUp(true);
    return;
  }
  resync_ = Resync::Quiet;
  waitThenRead();
  updateLoading();
}

void ZrPresetListSync::resynced() {
  resync_ = Resync::None;
  attempts_ = 0;
  if (lossStartedAtMs_) {
    lastRecoveryMs_ = now() - *lossStartedAtMs_;
    qInfo().noquote() << QStringLiteral("[preset list] in step again %1 ms after the first of %2 lost answers")
                             .arg(lastRecoveryMs_)
                             .arg(lossesSinceInStep_);
    lossStartedAtMs_.reset();
  }
  lossesSinceInStep_ = 0;
  flush();
}

void ZrPresetListSync::giveUp(bool tellTheUser) {
  qCWarning(zrLog) << "The preset list could not be read again: the commands waiting are dropped";
  resync_ = Resync::GaveUp;
  quietTimer_.cancel();
  lossStartedAtMs_.reset();
  lossesSinceInStep_ = 0;
  std::deque<Held> held = std::move(held_);
  held_.clear();
  for (Held& h : held)
    if (h.command.done) h.command.done(std::nullopt);
  if (tellTheUser) instance_.singletons().get<zr::DialogSeam>().warn(zrTr(instance_.locale().value(), kTimeout));
  updateLoading();
}

void ZrPresetListSync::updateLoading() {
  const bool reading = resync_ == Resync::Quiet || resync_ == Resync::ReadingList || resync_ == Resync::ReadingCurrent;
  const bool wanted = !held_.empty() || (reading && listShown_);
  const zr::DialogSeam& dialogs = instance_.singletons().get<zr::DialogSeam>();
  if (wanted && loading_ == 0) {
    loading_ = dialogs.showCover(zrTr(instance_.locale().value(), u"Loading data..."));
  } else if (!wanted && loading_ != 0) {
    dialogs.dismiss(loading_);
    loading_ = 0;
  }
}
