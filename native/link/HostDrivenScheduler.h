#pragma once
// The scheduler of a host-driven library (ZrFlavour): timers and tasks run
// only when the host calls runOneDue (the export timerCallback with id 9),
// at most one due item per call, in due order (ties in the order they were
// scheduled), on the calling thread. A periodic timer the host fell behind
// with does not catch up in a burst: its next tick is one interval after the
// late one.
//
// Thread safety: every member may be called from any thread. runOneDue calls
// are serialised (a second caller waits for the item in progress; a call
// from inside an item returns false). stopTimer from another thread waits
// for that timer's tick in progress, as the other schedulers do.

#include "link/ZrScheduler.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace zr {

class HostDrivenScheduler final : public ZrScheduler {
public:
  using Clock = std::function<std::int64_t()>;

  // `clock` in milliseconds (tests pass a virtual one); a steady clock by
  // default. It may be read from any thread.
  explicit HostDrivenScheduler(Clock clock = {});
  ~HostDrivenScheduler() override;

  TimerId startTimer(int intervalMs, Task tick) override;
  void stopTimer(TimerId id) override;
  void callAfter(int delayMs, Task task) override;
  bool isSchedulerThread() const override;
  std::int64_t nowMs() const override;
  bool runOneDue() override;

  // Running periodic timers plus pending tasks.
  std::size_t scheduledCount() const;

private:
  struct Item {
    std::int64_t due = 0;
    std::uint64_t order = 0;
    int intervalMs = 0;  // 0: one-shot
    std::shared_ptr<Task> task;
  };

  Clock clock_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::map<TimerId, Item> items_;
  TimerId nextId_ = 1;
  std::uint64_t nextOrder_ = 0;
  TimerId running_ = 0;
  std::thread::id runningThread_;
};

}  // namespace zr
