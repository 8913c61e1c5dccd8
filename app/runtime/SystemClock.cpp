#include "runtime/SystemClock.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace zr {

SystemClock::SystemClock() { elapsed_.start(); }

SystemClock::~SystemClock() {
  for (auto& [id, timer] : timers_) delete timer;
}

qint64 SystemClock::nowMs() const { return elapsed_.elapsed(); }

Clock::WakeId SystemClock::wakeAt(qint64 dueMs, Wake wake) {
  const WakeId id = nextId_++;
  auto* timer = new QTimer(&context_);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, &context_, [this, id, wake = std::move(wake)] {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->deleteLater();
    timers_.erase(it);
    wake();
  });
  timers_.emplace(id, timer);
  timer->start(static_cast<int>(std::clamp<qint64>(dueMs - nowMs(), 0, INT_MAX)));
  return id;
}

void SystemClock::cancelWake(WakeId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

void SystemClock::wakeSoon(Wake wake) {
  // A queued call runs on context_'s thread in a later turn, whichever thread
  // posts it.
  QMetaObject::invokeMethod(&context_, std::move(wake), Qt::QueuedConnection);
}

}  // namespace zr
