#include "runtime/SystemClock.h"

#include <QMetaObject>

#include <algorithm>
#include <climits>

namespace zr {

SystemClock::SystemClock() {
  elapsed_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { runFirstDue(); });
}

SystemClock::~SystemClock() = default;

qint64 SystemClock::nowMs() const { return elapsed_.elapsed(); }

Clock::WakeId SystemClock::wakeAt(qint64 dueMs, Wake wake) {
  const WakeId id = nextId_++;
  wakes_.emplace(std::make_pair(dueMs, id), std::move(wake));
  dueOf_.emplace(id, dueMs);
  arm();
  return id;
}

void SystemClock::cancelWake(WakeId id) {
  const auto due = dueOf_.find(id);
  if (due == dueOf_.end()) return;
  wakes_.erase(std::make_pair(due->second, id));
  dueOf_.erase(due);
  arm();
}

void SystemClock::wakeSoon(Wake wake) {
  // A queued call runs on context_'s thread in a later turn, whichever thread
  // posts it.
  QMetaObject::invokeMethod(&context_, std::move(wake), Qt::QueuedConnection);
}

void SystemClock::arm() {
  if (wakes_.empty()) {
    timer_.stop();
    return;
  }
  const qint64 due = wakes_.begin()->first.first;
  timer_.start(static_cast<int>(std::clamp<qint64>(due - nowMs(), 0, INT_MAX)));
}

void SystemClock::runFirstDue() {
  // One wake per turn, so that a wake can cancel the next one due with it.
  if (!wakes_.empty() && wakes_.begin()->first.first <= nowMs()) {
    auto first = wakes_.begin();
    dueOf_.erase(first->first.second);
    Wake wake = std::move(first->second);
    wakes_.erase(first);
    arm();
    wake();
    return;
  }
  arm();
}

}  // namespace zr
