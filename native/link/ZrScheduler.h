#pragma once
// Where the library's timers and asynchronous calls run. Production: the
// library's own JUCE message thread (MessageThreadScheduler). Tests: a
// virtual-time scheduler whose ticks run when the test advances its clock.
//
// Thread safety: every member may be called from any thread. Timer ticks and
// tasks run one at a time on the scheduler's thread.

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
};

}  // namespace zr
