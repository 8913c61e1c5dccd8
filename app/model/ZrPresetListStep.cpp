// The preset controller's bookkeeping that keeps its list in step with the
// device's: moves waiting for their echo, the list reads under way, the
// read again after an echo went missing, and the switches and saves that
// wait meanwhile.

#include <QDebug>

#include <algorithm>

#include "model/ZrModelPresetControl.h"
#include "runtime/AppLog.h"
#include "runtime/Clock.h"
#include "runtime/Instance.h"

int ZrModelPresetControl::positionAfterMove(int position, int from, int to) {
  if (position == from) return to;
  if (from < position && position <= to) return position - 1;
  if (to <= position && position < from) return position + 1;
  return position;
}

void ZrModelPresetControl::moveRow(int from, int to) {
  if (!hasRow(from) || !hasRow(to)) return;
  const ZrPresetListModel row = presetList[static_cast<std::size_t>(from)];
  presetList.erase(presetList.begin() + from);
  presetList.insert(presetList.begin() + to, row);
}

std::optional<int> ZrModelPresetControl::numberAt(int index) const {
  if (!hasRow(index)) return std::nullopt;
  return presetList[static_cast<std::size_t>(index)].number;
}

bool ZrModelPresetControl::rereadPending() const {
  const qint64 now = instance_.clock().nowMs();
  return std::any_of(listReads_.begin(), listReads_.end(),
                     [now](const ListRead& read) { return read.reread && read.dueMs >= now; });
}

std::optional<int> ZrModelPresetControl::rowNow(int deviceIndex) const {
  if (rereadPending()) return std::nullopt;
  if (!hasRow(deviceIndex)) return deviceIndex;
  int row = deviceIndex;
  for (const Move& move : unansweredMoves_) row = positionAfterMove(row, move.from, move.to);
  return row;
}

void ZrModelPresetControl::moveAnswered(int oldIndex, int newIndex) {
  const auto it = std::find_if(unansweredMoves_.begin(), unansweredMoves_.end(),
                               [&](const Move& move) { return move.from == oldIndex && move.to == newIndex; });
  // An echo of no move sent here (another copy of the program moved): the
  // waiting ones stay, their echoes still to come.
  if (it == unansweredMoves_.end()) return;
  // Echoes come in order: moves before this one whose echo went missing
  // have been made all the same.
  unansweredMoves_.erase(unansweredMoves_.begin(), it + 1);
  armEchoCheck();
  sendHeld();
}

void ZrModelPresetControl::presetListRead() {
  const qint64 now = instance_.clock().nowMs();
  // A read whose answer is overdue went missing: this answer is a later one's.
  while (!listReads_.empty() && listReads_.front().dueMs < now) listReads_.pop_front();
  if (listReads_.empty()) {
    // Nobody here asked for it: it cannot tell which moves it has seen.
    unansweredMoves_.clear();
  } else {
    const qint64 seen = listReads_.front().movesBefore;
    listReads_.pop_front();
    std::erase_if(unansweredMoves_, [seen](const Move& move) { return move.serial <= seen; });
    // The device makes these after it answered; the window's indices
    // already stand where they leave the presets.
    for (const Move& move : unansweredMoves_) moveRow(move.from, move.to);
  }
  armEchoCheck();
  sendHeld();
}

void ZrModelPresetControl::armEchoCheck() {
  const auto unchecked = std::find_if(unansweredMoves_.begin(), unansweredMoves_.end(),
                                      [this](const Move& move) { return move.serial > rereadCovers_; });
  if (unchecked == unansweredMoves_.end()) {
    echoCheck_.cancel();
    return;
  }
  const qint64 wait = std::max<qint64>(0, unchecked->sentAtMs + kMoveEchoTimeoutMs - instance_.clock().nowMs());
  echoCheck_ = instance_.timers().oneShot(wait, [this] { checkEchoes(); });
}

void ZrModelPresetControl::checkEchoes() {
  const qint64 now = instance_.clock().nowMs();
  const bool overdue = std::any_of(unansweredMoves_.begin(), unansweredMoves_.end(), [&](const Move& move) {
    return move.serial > rereadCovers_ && move.sentAtMs + kMoveEchoTimeoutMs <= now;
  });
  if (overdue) {
    qCWarning(zrLog) << "A preset move's echo is overdue: reading the list again";
    reread();
  }
  armEchoCheck();
}

void ZrModelPresetControl::reread() {
  rereadCovers_ = movesSent_;
  rereading_ = true;
  reread_ = requestPresetList(true);
  reread_.then([this](const zr::Future<zr::Done>::Outcome& outcome) {
    if (!outcome.ok()) {
      rereadEnded(outcome);
      return;
    }
    // In order: the device's current preset as it stands after that list.
    reread_ = requestCurretPerset(true);
    reread_.then([this](const zr::Future<zr::Done>::Outcome& current) { rereadEnded(current); });
  });
}

void ZrModelPresetControl::rereadEnded(const zr::Future<zr::Done>::Outcome& outcome) {
  if (!outcome.ok() && outcome.error->cause == zr::FutureError::Cause::timedOut) {
    // The device is there but its answer went missing too: ask again.
    qCWarning(zrLog).noquote() << outcome.error->message << "- reading the list again";
    reread();
    return;
  }
  rereading_ = false;
  if (!outcome.ok()) {
    // Cancelled or not sent: the device has gone, and what waited with it.
    held_.clear();
    return;
  }
  sendHeld();
}

std::optional<int> ZrModelPresetControl::heldRow(const Held& held) const {
  if (!held.number) return held.index;
  const auto it = std::find_if(presetList.begin(), presetList.end(),
                               [&](const ZrPresetListModel& row) { return row.number == *held.number; });
  if (it == presetList.end()) return std::nullopt;
  return static_cast<int>(it - presetList.begin());
}

void ZrModelPresetControl::sendHeld() {
  while (listInStep() && !held_.empty()) {
    const Held held = held_.front();
    held_.pop_front();
    if (held.kind == Held::Kind::SaveEdited) {
      // Where the device plays now, not where the row was when asked.
      saveEditedPreset();
      continue;
    }
    const std::optional<int> row = heldRow(held);
    if (!row) {
      qCWarning(zrLog) << "A waiting switch or save names a preset no longer listed:" << held.number.value_or(-1);
      continue;
    }
    switch (held.kind) {
      case Held::Kind::Switch:
        changeCurretIndex(*row);
        break;
      case Held::Kind::Save:
      case Held::Kind::SaveEdited:
        savePreset(*row, held.name);
        break;
    }
  }
}
