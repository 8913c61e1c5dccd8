#pragma once
// Where the library's timers and asynchronous calls run. Production: the
// library's own JUCE message thread (MessageThreadScheduler), or, where the
// host drives the library, the host's calls (HostDrivenScheduler). Tests: a
// virtual-time scheduler whose ticks run when the test advances its clock.
//
// Thread safety: every member may be called from any thread. Timer ticks and
// tasks run one at a time on the scheduler's thread.

#include <chrono>
#include <cstdint>
#include <functional>

namespace zr {

class ZrScheduler {
public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~ZrScheduler() = default;

  // Runs `tick` every `intervalMs` (at least 1) until stopTimer; the first
  // tick comes one interval after the start. Ids are never 0 and never reused.
  virtual TimerId startTimer(int intervalMs, Task tick) = 0;

  // After it returns the timer's tick is not running and will not run again;
  // called from inside that tick it returns at once. Unknown ids are ignored.
  virtual void stopTimer(TimerId id) = 0;

  // Runs `task` once on the scheduler's thread, after `delayMs` (0: soon).
  // A task still pending when the scheduler ends is destroyed unrun.
  virtual void callAfter(int delayMs, Task task) = 0;

  // True on the thread that runs ticks and tasks.
  virtual bool isSchedulerThread() const = 0;

  // The scheduler's time in milliseconds, for waits that end at a due time
  // rather than by a task; a steady clock unless the scheduler keeps its own.
  virtual std::int64_t nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // A scheduler driven by its host runs at most one due tick or task here,
  // on the calling thread, and says whether it ran one. A scheduler with a
  // thread of its own does nothing.
  virtual bool runOneDue() { return false; }
};

}  // namespace zr
