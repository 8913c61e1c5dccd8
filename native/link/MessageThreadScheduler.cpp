#include "link/MessageThreadScheduler.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>

namespace zr {

struct MessageThreadScheduler::Entry {
  TimerId id = 0;
  bool oneShot = false;
  Task task;
  // Held while the task runs, so that a stop from another thread waits for it.
  std::mutex running;
  std::atomic<bool> live{true};
};

class MessageThreadScheduler::JuceTimer final : public juce::Timer {
public:
  JuceTimer(MessageThreadScheduler& owner, std::shared_ptr<Entry> entry) : owner_(owner), entry_(std::move(entry)) {}

  Entry& entry() { return *entry_; }
  std::shared_ptr<Entry> sharedEntry() const { return entry_; }

  void timerCallback() override {
    std::lock_guard lock(entry_->running);
    if (!entry_->live.load()) return;
    if (entry_->oneShot) {
      entry_->live = false;
      owner_.retire(entry_->id);
      // What the task holds is released as soon as it has run.
      const Task task = std::move(entry_->task);
      task();
      return;
    }
    entry_->task();
  }

private:
  MessageThreadScheduler& owner_;
  std::shared_ptr<Entry> entry_;
};

MessageThreadScheduler::MessageThreadScheduler() : thread_(std::make_unique<LibraryMessageThread>()) {}

MessageThreadScheduler::~MessageThreadScheduler() {
  std::map<TimerId, std::unique_ptr<JuceTimer>> active;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    active.swap(active_);
  }
  for (auto& [id, timer] : active) {
    deactivate(timer->entry());
    timer->stopTimer();
  }
  thread_.reset();
  // No message thread any more: the timers and their unrun tasks can go here.
  std::vector<std::unique_ptr<JuceTimer>> retired;
  {
    std::lock_guard lock(mutex_);
    retired.swap(retired_);
  }
  active.clear();
  retired.clear();
}

ZrScheduler::TimerId MessageThreadScheduler::startTimer(int intervalMs, Task tick) {
  return add(intervalMs, std::move(tick), false);
}

void MessageThreadScheduler::callAfter(int delayMs, Task task) { add(delayMs, std::move(task), true); }

ZrScheduler::TimerId MessageThreadScheduler::add(int intervalMs, Task task, bool oneShot) {
  auto entry = std::make_shared<Entry>();
  entry->oneShot = oneShot;
  entry->task = std::move(task);
  auto timer = std::make_unique<JuceTimer>(*this, entry);
  std::unique_lock lock(mutex_);
  const TimerId id = nextId_++;
  if (closed_) {
    lock.unlock();
    return id;  // the library is unloading: the task is dropped unrun
  }
  entry->id = id;
  timer->startTimer(std::max(1, intervalMs));
  active_.emplace(id, std::move(timer));
  return id;
}

void MessageThreadScheduler::deactivate(Entry& entry) {
  if (isSchedulerThread()) {
    // Ticks run only on this thread, so none is in progress but perhaps the
    // caller's own.
    entry.live = false;
    return;
  }
  std::lock_guard lock(entry.running);
  entry.live = false;
}

void MessageThreadScheduler::stopTimer(TimerId id) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    const auto it = active_.find(id);
    if (it == active_.end()) return;
    entry = it->second->sharedEntry();
  }
  deactivate(*entry);
  retire(id);
}

void MessageThreadScheduler::retire(TimerId id) {
  std::lock_guard lock(mutex_);
  const auto it = active_.find(id);
  if (it == active_.end()) return;
  it->second->stopTimer();
  retired_.push_back(std::move(it->second));
  active_.erase(it);
  if (!closed_) thread_->post([this] { purgeRetired(); });
}

void MessageThreadScheduler::purgeRetired() {
  std::vector<std::unique_ptr<JuceTimer>> retired;
  {
    std::lock_guard lock(mutex_);
    retired.swap(retired_);
  }
  // Destroyed outside the lock: a task's captures may stop other timers.
  retired.clear();
}

bool MessageThreadScheduler::isSchedulerThread() const { return thread_ != nullptr && thread_->isThisThread(); }

}  // namespace zr
