#include "model/ZrPresetListSync.h"

#include <QDebug>

#include <algorithm>
#include <memory>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/AppLog.h"
#include "runtime/Clock.h"
#include "runtime/Instance.h"

namespace {

constexpr const char16_t* kTimeout = u"Data transfer timeout. Please try again.";
constexpr const char16_t* kLeaveEditsQuestion = u"Previous preset has been changed, do you want to save the preset?";
constexpr const char16_t* kCopyLeft = u"The edits were not saved: the device now plays another preset.";

bool isSave(ZrPlaceCommand::Kind kind) {
  return kind == ZrPlaceCommand::Kind::Save || kind == ZrPlaceCommand::Kind::SaveEdited;
}

}  // namespace

ZrPresetListSync::ZrPresetListSync(zr::Instance& instance, ZrModelPresetControl& control)
    : instance_(instance), control_(control) {}

ZrPresetListSync::~ZrPresetListSync() {
  // What ends now must not come back here.
  alive_.reset();
  const zr::DialogSeam* dialogs = instance_.singletons().find<zr::DialogSeam>();
  if (dialogs && cover_ != 0) dialogs->dismiss(cover_);
  if (dialogs && question_ != 0) dialogs->dismiss(question_);
  currentRead_.cancel(QStringLiteral("the device's state was dropped"));
  flagRead_.cancel(QStringLiteral("the device's state was dropped"));
  failWaiters(zr::FutureError::Cause::cancelled, QStringLiteral("cancelled: the device's state was dropped"));
}

qint64 ZrPresetListSync::now() const { return instance_.clock().nowMs(); }

bool ZrPresetListSync::sure() const {
  return !move_ && !awaited_ && !readSentAtMs_ && resync_ == Resync::None && !asking_;
}

ZrPresetListSync::Phase ZrPresetListSync::phase() const {
  switch (resync_) {
    case Resync::ReadingList:
      return Phase::ReadingList;
    case Resync::ReadingCurrent:
      return Phase::ReadingCurrent;
    case Resync::GaveUp:
      return Phase::GaveUp;
    case Resync::None:
      break;
  }
  return move_ || awaited_ || readSentAtMs_ ? Phase::Awaiting : Phase::InStep;
}

zr::Subscription ZrPresetListSync::onAsked(std::function<void(const Asked&)> listener) {
  return askedListeners_.add(std::move(listener));
}

std::vector<QString> ZrPresetListSync::waiting() const {
  std::vector<QString> out;
  for (const ZrPlaceCommand& held : held_) out.push_back(QString::fromLatin1(held.what));
  return out;
}

// ---- the gate ---------------------------------------------------------------------------

void ZrPresetListSync::tellAsked(const ZrPlaceCommand& command) {
  const Asked asked{command.kind, command.what, control_.rowOf({command.number}).value_or(-1), command.number,
                    command.played};
  askedListeners_.forEach([&asked](const auto& listener) { listener(asked); });
}

bool ZrPresetListSync::listIsDevices() const {
  return !move_ && !readSentAtMs_ && (resync_ == Resync::None || resync_ == Resync::ReadingCurrent);
}

bool ZrPresetListSync::send(ZrPlaceCommand command) {
  tellAsked(command);
  // A read changes nothing on the device: it goes whenever the window's
  // list is the device's, ahead of the commands that wait (the read of the
  // current preset is the last step of reading the list again).
  const bool now = command.kind == ZrPlaceCommand::Kind::Read ? listIsDevices() : sure() && held_.empty();
  if (now && leavesEditsUnasked(command)) {
    // Asked first, as for a switch that waited.
    hold(std::move(command));
    flush();
    return true;
  }
  if (!now) {
    hold(std::move(command));
    return true;
  }
  const bool dropped = dropped_;
  const bool copyLeft = copyLeft_;
  const std::optional<int> row = go(command);
  if (row) {
    wentOut(std::move(command), *row);
    return true;
  }
  // Given up on the spot (its preset gone, another preset or working copy
  // played): the user hears of it as of a command that waited.
  if (dropped_ == dropped && copyLeft_ == copyLeft) return false;
  if (command.done) command.done(std::nullopt);
  tellDropped();
  return true;
}

void ZrPresetListSync::wentOut(ZrPlaceCommand command, int row) {
  if (command.answer == 0) {
    if (command.done) command.done(row);
    return;
  }
  // Taken only once the device says so: until then the list is not sure,
  // and what waits behind it waits.
  awaited_ = Awaited{std::move(command), row, now()};
  answerTimer_ = instance_.timers().oneShot(kEchoTimeoutMs, [this] {
    if (!awaited_ || awaited_->overdue) return;
    awaited_->overdue = true;
    // Not a failure by itself: what the device holds is read, and decides.
    lost(awaited_->sentAtMs, "A command's answer is overdue");
  });
}

void ZrPresetListSync::answered(int64_t notice, int row) {
  if (!awaited_ || awaited_->command.answer != notice || awaited_->row != row) return;
  endAwaited(row);
  flush();
}

void ZrPresetListSync::endAwaited(std::optional<int> row) {
  Awaited awaited = std::move(*awaited_);
  awaited_.reset();
  answerTimer_.cancel();
  if (row) {
    if (awaited.command.taken) awaited.command.taken(*row);
  } else {
    qCWarning(zrLog).noquote() << QStringLiteral("The device did not take the %1 of preset %2")
                                      .arg(QLatin1String(awaited.command.what))
                                      .arg(awaited.command.number);
    dropped_ = true;
  }
  if (awaited.command.done) awaited.command.done(row);
}

void ZrPresetListSync::judgeAwaited() {
  if (!awaited_) return;
  // The device answers in order: its answer to the command came before the
  // list read's, or none will come. What was read tells whether it took it.
  const std::optional<int> row = control_.rowOf({awaited_->command.number});
  const bool landed = row && awaited_->command.landed && awaited_->command.landed(*row);
  qInfo().noquote() << QStringLiteral("[preset list] the %1 of preset %2, unanswered, %3 on the device")
                           .arg(QLatin1String(awaited_->command.what))
                           .arg(awaited_->command.number)
                           .arg(landed ? QStringLiteral("is") : QStringLiteral("is not"));
  endAwaited(landed ? row : std::nullopt);
}

bool ZrPresetListSync::leavesEditsUnasked(const ZrPlaceCommand& command) const {
  if (command.kind != ZrPlaceCommand::Kind::Switch) return false;
  const ZrWorkingCopy& copy = control_.workingCopy();
  return copy.edited && command.leaves != copy.serial;
}

const char* ZrPresetListSync::saveRefusal(const ZrPlaceCommand& command) const {
  const ZrWorkingCopy& copy = control_.workingCopy();
  // The device dropped that working copy when it left its preset (the
  // unit's own switch, a switch sent first): saving now would store another
  // preset's copy under this one's name.
  if (command.played && copy.number != *command.played)
    return "the device no longer plays the preset whose working copy was saved";
  return nullptr;
}

void ZrPresetListSync::hold(ZrPlaceCommand command) {
  qInfo().noquote() << QStringLiteral("[preset list] the %1 of preset %2 waits until the list is in step")
                           .arg(QLatin1String(command.what))
                           .arg(command.number);
  const auto firstSwitch = std::find_if(held_.begin(), held_.end(), [](const ZrPlaceCommand& held) {
    return held.kind == ZrPlaceCommand::Kind::Switch;
  });
  switch (command.kind) {
    case ZrPlaceCommand::Kind::Switch:
      // Only where the device ends up counts: a later switch replaces one
      // that waits last, and goes in its stead.
      if (!held_.empty() && held_.back().kind == ZrPlaceCommand::Kind::Switch) {
        held_.back() = std::move(command);
      } else {
        held_.push_back(std::move(command));
      }
      break;
    case ZrPlaceCommand::Kind::Save:
    case ZrPlaceCommand::Kind::SaveEdited:
      // The working copy saved is the preset the device plays now, which a
      // waiting switch would drop.
      held_.insert(firstSwitch, std::move(command));
      break;
    case ZrPlaceCommand::Kind::Move:
    case ZrPlaceCommand::Kind::Overwrite:
    case ZrPlaceCommand::Kind::Read:
      held_.push_back(std::move(command));
      break;
  }
  // After giving up, a new command is what brings the reading back.
  if (resync_ == Resync::GaveUp) startResync();
  updateCover();
}

std::optional<int> ZrPresetListSync::go(ZrPlaceCommand& command) {
  const char* why = nullptr;
  const std::optional<int> row = control_.rowOf({command.number});
  if (!row) {
    why = "that preset is no longer listed";
    dropped_ = true;
  } else if (isSave(command.kind) && (why = saveRefusal(command)) != nullptr) {
    copyLeft_ = true;
  }
  if (why != nullptr) {
    qCWarning(zrLog).noquote() << QStringLiteral("The %1 of preset %2 is not sent: %3")
                                      .arg(QLatin1String(command.what))
                                      .arg(command.number)
                                      .arg(QLatin1String(why));
    return std::nullopt;
  }
  if (command.kind == ZrPlaceCommand::Kind::Move && *row == command.to) return row;
  if (!dispatch(command, *row)) return std::nullopt;
  return row;
}

bool ZrPresetListSync::dispatch(ZrPlaceCommand& command, int row) {
  if (!command.send(row)) return false;
  if (command.kind == ZrPlaceCommand::Kind::Move) {
    move_ = Move{row, command.to, now()};
    moveTimer_ = instance_.timers().oneShot(kEchoTimeoutMs, [this] {
      if (!move_) return;
      const qint64 sentAt = move_->sentAtMs;
      move_.reset();
      dropSaid("its move's echo is overdue");
      lost(sentAt, "A preset move's echo is overdue");
    });
  }
  return true;
}

void ZrPresetListSync::flush() {
  if (flushing_) return;
  flushing_ = true;
  while (sure() && !held_.empty()) {
    if (leavesEditsUnasked(held_.front())) {
      // The switch would drop edits nobody was asked about.
      askBeforeLeavingEdits();
      continue;
    }
    ZrPlaceCommand held = std::move(held_.front());
    held_.pop_front();
    if (const std::optional<int> row = go(held)) {
      wentOut(std::move(held), *row);
    } else if (held.done) {
      held.done(std::nullopt);
    }
  }
  flushing_ = false;
  tellDropped();
  updateCover();
}

void ZrPresetListSync::tellDropped() {
  const zr::DialogSeam& dialogs = instance_.singletons().get<zr::DialogSeam>();
  if (copyLeft_) {
    copyLeft_ = false;
    dialogs.warn(zrTr(instance_.locale().value(), kCopyLeft));
  }
  if (dropped_) {
    dropped_ = false;
    dialogs.warn(zrTr(instance_.locale().value(), kTimeout));
  }
}

void ZrPresetListSync::askBeforeLeavingEdits() {
  qInfo() << "[preset list] the preset was edited while a switch away from it waited: asking first";
  asking_ = true;
  std::weak_ptr<int> alive = alive_;
  const QString locale = instance_.locale().value();
  // The question is about the working copy the device holds now: a save
  // stores it only while the device still plays its preset; leaving it lets
  // the switch drop that copy's edits, and no other copy's.
  const ZrWorkingCopy copy = control_.workingCopy();
  const ZrPresetPick played{copy.number};
  enum class Answer { Save, Leave, Stay };
  const auto answered = [this, alive, played, serial = copy.serial](Answer answer) {
    if (alive.expired() || !asking_) return;
    asking_ = false;
    question_ = 0;
    switch (answer) {
      case Answer::Save: {
        ZrPlaceCommand command = control_.saveEditedCommand(played);
        tellAsked(command);
        held_.push_front(std::move(command));
        break;
      }
      case Answer::Leave:
        if (!held_.empty() && held_.front().kind == ZrPlaceCommand::Kind::Switch) held_.front().leaves = serial;
        // The user let the switch drop the edits, as the device will.
        if (control_.currentPreset) control_.currentPreset->edited = 0;
        break;
      case Answer::Stay:
        // Closed without an answer: the preset stays, with its edit, as
        // after a click whose question is closed.
        if (!held_.empty() && held_.front().kind == ZrPlaceCommand::Kind::Switch) {
          ZrPlaceCommand stay = std::move(held_.front());
          held_.pop_front();
          if (stay.done) stay.done(std::nullopt);
        }
        break;
    }
    if (resync_ == Resync::GaveUp && !held_.empty()) startResync();
    flush();
  };
  question_ = instance_.singletons().get<zr::DialogSeam>().ask(
      zrTr(locale, u"Save"), zrTr(locale, kLeaveEditsQuestion), [answered] { answered(Answer::Save); },
      [answered] { answered(Answer::Leave); }, [answered] { answered(Answer::Stay); });
}

// ---- what the device says ---------------------------------------------------------------

void ZrPresetListSync::moveEchoed(int from, int to) {
  if (move_ && move_->from == from && move_->to == to) {
    move_.reset();
    moveTimer_.cancel();
    // Said before the move, since the device answers in order: carried
    // through it.
    std::vector<Said> said = std::move(said_);
    said_.clear();
    for (Said& s : said) {
      s.apply(ZrModelPresetControl::positionAfterMove(s.deviceIndex, from, to));
      instance_.eventBus().fire(ZrMessageNoticeEvent(s.notice));
    }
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

void ZrPresetListSync::place(int deviceIndex, int64_t notice, std::function<void(int row)> apply) {
  if (resync_ == Resync::ReadingList) {
    qInfo() << "[preset list] said by place while the list is read again: left for the read";
    return;
  }
  if (move_) {
    said_.push_back(Said{deviceIndex, notice, std::move(apply)});
    return;
  }
  apply(deviceIndex);
}

void ZrPresetListSync::dropSaid(const char* why) {
  if (said_.empty()) return;
  qCWarning(zrLog).noquote() << QStringLiteral("%1 things the device said by place are dropped: %2")
                                    .arg(said_.size())
                                    .arg(QLatin1String(why));
  said_.clear();
}

void ZrPresetListSync::listAnswered(std::vector<ZrPresetListModel> list) {
  if (!readSentAtMs_) {
    // Unasked. In step, nothing of this window's can have moved the
    // device's list since it was sent; otherwise it may tell of a list the
    // device no longer holds.
    if (resync_ == Resync::None && !move_ && !awaited_) {
      take(std::move(list));
      flush();
    } else {
      qCWarning(zrLog) << "A preset list nobody waits for while the list is not in step: left unread";
    }
    return;
  }
  const bool resyncing = resync_ == Resync::ReadingList;
  const bool saidDropped = move_ && !said_.empty();
  take(std::move(list));
  if (resyncing) {
    resync_ = Resync::ReadingCurrent;
    readCurrent();
    return;
  }
  // What the device said while the move this answer ended was unconfirmed
  // is dropped: the current preset is asked for again.
  if (saidDropped) static_cast<void>(control_.requestCurretPerset());
  flush();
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

// ---- reads ------------------------------------------------------------------------------

zr::Future<zr::Done> ZrPresetListSync::readList() {
  zr::Promise<zr::Done> promise(QStringLiteral("The reply %1").arg(zrHexNumber(ZrModelPresetControl::kPresetList)));
  zr::Future<zr::Done> future = promise.future();
  listWaiters_.push_back(std::move(promise));
  // A disconnect ends it with the device's other waits.
  instance_.singletons().get<ZrDeviceWaits>().track(future.handle());
  if (readSentAtMs_ || resync_ == Resync::ReadingList) return future;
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
    // Sent before the read: the device made it before it answered. What
    // it said meanwhile may come from either side of the move.
    endedMoves_.push_back(*move_);
    move_.reset();
    moveTimer_.cancel();
    dropSaid("a list answer ended the move unconfirmed");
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
  if (!lossStartedAtMs_) lossStartedAtMs_ = sentAtMs.value_or(now());
  ++lossesSinceInStep_;
  startResync();
}

void ZrPresetListSync::startResync() {
  if (resync_ == Resync::ReadingList || resync_ == Resync::ReadingCurrent) return;
  attempts_ = 0;
  if (!lossStartedAtMs_) lossStartedAtMs_ = now();
  if (move_) {
    // Its echo may still come before the list answer; the answer holds the
    // move either way.
    move_.reset();
    moveTimer_.cancel();
  }
  dropSaid("the list is read again");
  readAgain();
  updateCover();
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
}

void ZrPresetListSync::readCurrent() {
  std::weak_ptr<int> alive = alive_;
  currentRead_ = control_.requestCurretPerset(true);
  currentRead_.then([this, alive](const zr::Future<zr::Done>::Outcome& outcome) {
    if (alive.expired() || resync_ != Resync::ReadingCurrent) return;
    if (readEnded(outcome)) readFlag();
  });
}

void ZrPresetListSync::readFlag() {
  // Whether the device's working copy holds edits: a switch asks before it
  // drops them, and a save is judged on it.
  std::weak_ptr<int> alive = alive_;
  flagRead_ = control_.checkPresetIfModified();
  flagRead_.then([this, alive](const zr::Future<zr::Done>::Outcome& outcome) {
    if (alive.expired() || resync_ != Resync::ReadingCurrent) return;
    if (readEnded(outcome)) resynced();
  });
}

bool ZrPresetListSync::readEnded(const zr::Future<zr::Done>::Outcome& outcome) {
  if (outcome.ok()) return true;
  if (outcome.error->cause == zr::FutureError::Cause::timedOut) {
    qCWarning(zrLog).noquote() << outcome.error->message;
    readFailed();
  } else {
    giveUp(false);
  }
  return false;
}

void ZrPresetListSync::readFailed() {
  ++lossesSinceInStep_;
  if (attempts_ >= kReadAttempts) {
    giveUp(true);
    return;
  }
  readAgain();
  updateCover();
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
  judgeAwaited();
  flush();
}

void ZrPresetListSync::giveUp(bool tellTheUser) {
  qCWarning(zrLog) << "The preset list could not be read again: the commands waiting are dropped";
  resync_ = Resync::GaveUp;
  lossStartedAtMs_.reset();
  lossesSinceInStep_ = 0;
  std::deque<ZrPlaceCommand> held = std::move(held_);
  held_.clear();
  if (awaited_) endAwaited(std::nullopt);
  for (ZrPlaceCommand& h : held)
    if (h.done) h.done(std::nullopt);
  // Told below, or not at all: the device has gone.
  dropped_ = false;
  if (tellTheUser) instance_.singletons().get<zr::DialogSeam>().warn(zrTr(instance_.locale().value(), kTimeout));
  updateCover();
}

void ZrPresetListSync::updateCover() {
  const bool reading = resync_ == Resync::ReadingList || resync_ == Resync::ReadingCurrent;
  const bool wanted = !held_.empty() || (reading && listShown_);
  const bool behindAnAnswerOnly = awaited_ && !awaited_->overdue && !move_ && !readSentAtMs_ &&
                                  resync_ == Resync::None && !asking_;
  if (wanted && cover_ == 0 && behindAnAnswerOnly) {
    const qint64 left = awaited_->sentAtMs + kCoverGraceMs - now();
    if (left > 0) {
      coverGrace_ = instance_.timers().oneShot(left, [this] { updateCover(); });
      return;
    }
  }
  const zr::DialogSeam& dialogs = instance_.singletons().get<zr::DialogSeam>();
  if (wanted && cover_ == 0) {
    cover_ = dialogs.showCover(zrTr(instance_.locale().value(), u"Loading data..."));
  } else if (!wanted && cover_ != 0) {
    dialogs.dismiss(cover_);
    cover_ = 0;
  }
}
