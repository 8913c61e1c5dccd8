/*
 * Timed wakes sit in timed_, keyed by due time and id, and dueOf_ maps each id back to its key for
 * cancelWake(). Wakes asked to run soon collect in ready_. One mutex guards all state, but every
 * wake runs with the lock released, so a wake may schedule, cancel or post more.
 */
#include "runtime/VirtualClock.h"

namespace zr {

VirtualClock::VirtualClock(qint64 startMs) : now_(startMs) {}

qint64 VirtualClock::nowMs() const {
  std::lock_guard lock(mutex_);
  return now_;
}

Clock::WakeId VirtualClock::wakeAt(qint64 dueMs, Wake wake) {
  std::lock_guard lock(mutex_);
  const WakeId id = nextId_++;
  timed_.emplace(std::pair{dueMs, id}, std::move(wake));
  dueOf_.emplace(id, dueMs);
  return id;
}

void VirtualClock::cancelWake(WakeId id) {
  std::lock_guard lock(mutex_);
  auto it = dueOf_.find(id);
  if (it == dueOf_.end()) return;
  timed_.erase(std::pair{it->second, id});
  dueOf_.erase(it);
}

void VirtualClock::wakeSoon(Wake wake) {
  std::lock_guard lock(mutex_);
  ready_.push_back(std::move(wake));
}

bool VirtualClock::runReady() {
  bool ranAny = false;
  for (;;) {
    std::vector<Wake> batch;
    {
      std::lock_guard lock(mutex_);
      // Swapping takes the batch out under the lock. Wakes that the batch adds land in a fresh
      // ready_ and run on the next pass, and the loop ends only when a pass finds nothing.
      batch.swap(ready_);
    }
    if (batch.empty()) return ranAny;
    for (auto& wake : batch) wake();
    ranAny = true;
  }
}

void VirtualClock::advance(qint64 ms) {
  qint64 target;
  {
    std::lock_guard lock(mutex_);
    target = now_ + std::max<qint64>(ms, 0);
  }
  for (;;) {
    // Ready wakes run before each timed wake and once more after the last one.
    runReady();
    Wake wake;
    {
      std::lock_guard lock(mutex_);
      auto first = timed_.begin();
      // A timed wake added by another wake, with a due time not later than target, still runs in
      // this same call.
      if (first == timed_.end() || first->first.first > target) break;
      // The max stops time from going backwards for a wake scheduled in the past: with now at 500,
      // a wake due at 300 runs while now stays 500.
      now_ = std::max(now_, first->first.first);
      dueOf_.erase(first->first.second);
      wake = std::move(first->second);
      timed_.erase(first);
    }
    wake();
  }
  std::lock_guard lock(mutex_);
  // Time ends at target even when no wake fell due.
  now_ = target;
}

void VirtualClock::runPending() { advance(0); }

std::size_t VirtualClock::scheduledWakes() const {
  std::lock_guard lock(mutex_);
  return timed_.size();
}

}  // namespace zr
