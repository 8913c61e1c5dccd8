/*
 * Runs timers and one-shot tasks only when the host calls runOneDue, one item per call. Items live
 * in a map guarded by a mutex and keyed by id. Each call picks the earliest due item, breaking
 * ties by order of scheduling, then reschedules or removes it and runs it outside the lock. While
 * it runs, running_ and runningThread_ mark the scheduler busy. stopTimer and other runOneDue
 * callers wait on idle_ until the item finishes, unless they call from the running thread itself.
 */
#include "link/HostDrivenScheduler.h"

#include <algorithm>

namespace zr {

HostDrivenScheduler::HostDrivenScheduler(Clock clock) : clock_(std::move(clock)) {}

HostDrivenScheduler::~HostDrivenScheduler() {
  std::map<TimerId, Item> items;
  {
    std::lock_guard lock(mutex_);
    items.swap(items_);
  }
  // Destroyed outside the lock: a task's captures may stop timers here.
  items.clear();
}

std::int64_t HostDrivenScheduler::nowMs() const { return clock_ ? clock_() : ZrScheduler::nowMs(); }

ZrScheduler::TimerId HostDrivenScheduler::startTimer(int intervalMs, Task tick) {
  // An interval of 0 marks a one-shot item, so a timer needs at least 1 ms.
  const int interval = std::max(1, intervalMs);
  const std::int64_t now = nowMs();
  std::lock_guard lock(mutex_);
  const TimerId id = nextId_++;
  items_.emplace(id, Item{now + interval, nextOrder_++, interval, std::make_shared<Task>(std::move(tick))});
  return id;
}

void HostDrivenScheduler::callAfter(int delayMs, Task task) {
  const std::int64_t now = nowMs();
  std::lock_guard lock(mutex_);
  const TimerId id = nextId_++;
  items_.emplace(id, Item{now + std::max(0, delayMs), nextOrder_++, 0, std::make_shared<Task>(std::move(task))});
}

void HostDrivenScheduler::stopTimer(TimerId id) {
  std::shared_ptr<Task> task;
  std::unique_lock lock(mutex_);
  const auto it = items_.find(id);
  if (it != items_.end()) {
    task = std::move(it->second.task);
    items_.erase(it);
  }
  // From another thread, this waits until the item is not running, so its tick is not in progress
  // when stopTimer returns. From inside the running task it returns at once instead of waiting on
  // itself. The removed task is released after unlock.
  if (std::this_thread::get_id() != runningThread_) idle_.wait(lock, [&] { return running_ != id; });
  lock.unlock();
}

bool HostDrivenScheduler::isSchedulerThread() const {
  std::lock_guard lock(mutex_);
  return running_ != 0 && std::this_thread::get_id() == runningThread_;
}

bool HostDrivenScheduler::runOneDue() {
  const std::int64_t now = nowMs();
  std::unique_lock lock(mutex_);
  // A nested call from a running task returns false rather than deadlocking on itself.
  if (running_ != 0 && std::this_thread::get_id() == runningThread_) return false;
  idle_.wait(lock, [&] { return running_ == 0; });
  auto next = items_.end();
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    const Item& item = it->second;
    if (item.due > now) continue;
    if (next == items_.end() || item.due < next->second.due ||
        (item.due == next->second.due && item.order < next->second.order))
      next = it;
  }
  if (next == items_.end()) return false;
  const TimerId id = next->first;
  std::shared_ptr<Task> task = next->second.task;
  if (next->second.intervalMs > 0) {
    Item& item = next->second;
    // Missed ticks are not replayed: with due 100 and interval 50, now 120 gives 150, but now 400
    // gives 450. The new order places the timer behind other items due at the same time.
    item.due = item.due + item.intervalMs > now ? item.due + item.intervalMs : now + item.intervalMs;
    item.order = nextOrder_++;
  } else {
    items_.erase(next);
  }
  running_ = id;
  runningThread_ = std::this_thread::get_id();
  lock.unlock();
  // Whatever the item does, the scheduler is free again afterwards.
  struct Done {
    HostDrivenScheduler& self;
    std::shared_ptr<Task>& task;
    ~Done() {
      // The task is released before relocking, so destroying its captures never runs under the
      // mutex.
      task.reset();
      std::lock_guard relock(self.mutex_);
      self.running_ = 0;
      self.runningThread_ = {};
      self.idle_.notify_all();
    }
  } done{*this, task};
  (*task)();
  return true;
}

std::size_t HostDrivenScheduler::scheduledCount() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace zr
