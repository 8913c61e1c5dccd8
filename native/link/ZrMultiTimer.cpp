/*
 * Maps small timer ids to scheduler timers, each of which calls timerCallback(id) on the
 * scheduler's thread. timers_, guarded by mutex_, records which scheduler timer backs each id and
 * at what interval. Scheduler timers are started and stopped outside mutex_, so a tick being
 * waited for can still query the timers.
 */
#include "link/ZrMultiTimer.h"

#include <algorithm>
#include <vector>

namespace zr {

ZrMultiTimer::ZrMultiTimer(ZrScheduler& scheduler) : scheduler_(scheduler) {}

ZrMultiTimer::~ZrMultiTimer() { stopAllTimers(); }

void ZrMultiTimer::startTimer(int id, int intervalMs) {
  // Zero and negative intervals are raised to 1 ms.
  intervalMs = std::max(1, intervalMs);
  // The old timer is stopped first, waiting for its tick, so one thread's restart never leaves two
  // scheduler timers ticking for one id.
  stopTimer(id);
  const auto schedulerId = scheduler_.startTimer(intervalMs, [this, id] { timerCallback(id); });
  ZrScheduler::TimerId displaced = 0;
  {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = timers_.try_emplace(id, Running{schedulerId, intervalMs});
    if (!inserted) {
      // Another thread started the same id meanwhile: the newest start wins.
      displaced = it->second.schedulerId;
      it->second = Running{schedulerId, intervalMs};
    }
  }
  // Stopped after the lock is released, for the same reason as in stopTimer.
  if (displaced != 0) scheduler_.stopTimer(displaced);
}

void ZrMultiTimer::stopTimer(int id) {
  ZrScheduler::TimerId schedulerId = 0;
  {
    std::lock_guard lock(mutex_);
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    schedulerId = it->second.schedulerId;
    timers_.erase(it);
  }
  // Outside the lock: the tick being waited for may itself query the timers.
  scheduler_.stopTimer(schedulerId);
}

void ZrMultiTimer::stopAllTimers() {
  std::vector<ZrScheduler::TimerId> ids;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, running] : timers_) ids.push_back(running.schedulerId);
    timers_.clear();
  }
  for (const auto schedulerId : ids) scheduler_.stopTimer(schedulerId);
}

bool ZrMultiTimer::isTimerRunning(int id) const {
  std::lock_guard lock(mutex_);
  return timers_.count(id) != 0;
}

int ZrMultiTimer::getTimerInterval(int id) const {
  std::lock_guard lock(mutex_);
  const auto it = timers_.find(id);
  return it == timers_.end() ? 0 : it->second.intervalMs;
}

}  // namespace zr
