/*
 * Keeps periodic timers and one-shot tasks in a map keyed by rising ids, each with a due time in
 * virtual milliseconds. advance() repeatedly picks the earliest item due by the target, moves the
 * clock to it and runs it with the mutex released. running_ and idle_ let stopTimer() on another
 * thread wait until that item's run ends. advancingThread_ lets a task stop timers from inside a
 * run without waiting on itself.
 */
#include "virtual/VirtualScheduler.h"

#include <algorithm>
#include <vector>

namespace zr::virt {

VirtualScheduler::~VirtualScheduler() {
  std::map<TimerId, Item> items;
  {
    std::lock_guard lock(mutex_);
    items.swap(items_);
  }
  // Destroyed outside the lock: a task's captures may stop timers here.
  items.clear();
}

std::int64_t VirtualScheduler::nowMs() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void VirtualScheduler::advance(std::int64_t ms) {
  std::unique_lock lock(mutex_);
  const std::int64_t target = now_ + std::max<std::int64_t>(0, ms);
  advancingThread_ = std::this_thread::get_id();
  for (;;) {
    auto next = items_.end();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      // Strict < keeps the first of equal due times, and the map walks ids in rising order, so
      // ties run in the order they were scheduled.
      if (it->second.due <= target && (next == items_.end() || it->second.due < next->second.due)) next = it;
    }
    if (next == items_.end()) break;
    now_ = std::max(now_, next->second.due);
    const TimerId id = next->first;
    std::shared_ptr<Task> task = next->second.task;
    // A periodic item is re-armed before it runs: with interval 10 started at 0, advance(25) runs
    // it at 10 and 20, leaves the clock at 25 and the next due at 30.
    if (next->second.intervalMs > 0) {
      next->second.due += next->second.intervalMs;
    } else {
      items_.erase(next);
    }
    running_ = id;
    // Unlocked so the task may start, stop or schedule items itself.
    lock.unlock();
    (*task)();
    // Dropped before relocking, so a task that stopTimer() removed meanwhile is destroyed outside
    // the lock.
    task.reset();
    lock.lock();
    running_ = 0;
    idle_.notify_all();
  }
  now_ = target;
  advancingThread_ = {};
}

std::size_t VirtualScheduler::scheduledCount() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

ZrScheduler::TimerId VirtualScheduler::startTimer(int intervalMs, Task tick) {
  std::lock_guard lock(mutex_);
  const TimerId id = nextId_++;
  // At least 1, so a periodic due time always moves past the target and advance() ends.
  const int interval = std::max(1, intervalMs);
  items_.emplace(id, Item{now_ + interval, interval, std::make_shared<Task>(std::move(tick))});
  return id;
}

void VirtualScheduler::stopTimer(TimerId id) {
  std::shared_ptr<Task> task;
  std::unique_lock lock(mutex_);
  const auto it = items_.find(id);
  if (it != items_.end()) {
    task = std::move(it->second.task);
    items_.erase(it);
  }
  // On the advancing thread the running task is the caller itself, so waiting would never end.
  if (std::this_thread::get_id() != advancingThread_) {
    idle_.wait(lock, [&] { return running_ != id; });
  }
  lock.unlock();
}

void VirtualScheduler::callAfter(int delayMs, Task task) {
  std::lock_guard lock(mutex_);
  const TimerId id = nextId_++;
  items_.emplace(id, Item{now_ + std::max(0, delayMs), 0, std::make_shared<Task>(std::move(task))});
}

bool VirtualScheduler::isSchedulerThread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == advancingThread_;
}

}  // namespace zr::virt
