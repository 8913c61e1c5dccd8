#pragma once
// A scheduler in virtual time for tests: nothing runs until the test advances
// the clock, and then every due tick and task runs on the advancing thread in
// time order (ties in the order they were scheduled).
//
// Thread safety: every member may be called from any thread; advance() from
// one thread at a time.

#include "link/ZrScheduler.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace zr::virt {

class VirtualScheduler final : public ZrScheduler {
public:
  VirtualScheduler() = default;
  ~VirtualScheduler() override;

  std::int64_t nowMs() const override;

  // Moves the clock forward by `ms`, running everything that falls due on
  // the way at its own time.
  void advance(std::int64_t ms);

  // Running periodic timers plus pending one-shot tasks.
  std::size_t scheduledCount() const;

  TimerId startTimer(int intervalMs, Task tick) override;
  void stopTimer(TimerId id) override;
  void callAfter(int delayMs, Task task) override;
  bool isSchedulerThread() const override;

private:
  struct Item {
    std::int64_t due = 0;
    int intervalMs = 0;  // 0: one-shot
    std::shared_ptr<Task> task;
  };

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::map<TimerId, Item> items_;
  TimerId nextId_ = 1;
  std::int64_t now_ = 0;
  TimerId running_ = 0;
  std::thread::id advancingThread_;
};

}  // namespace zr::virt
