#pragma once
// Several periodic timers of one object, known by small ids, that run
// timerCallback(id) on the scheduler's thread.
//
// Thread safety: startTimer, stopTimer, stopAllTimers and the queries may be
// called from any thread. stopTimer waits for a tick of that id in progress
// (unless called from inside it), so after it returns the object may tear
// down what the tick uses. A derived class must call stopAllTimers() in its
// own destructor: the base cannot stop ticks into a half-destroyed object.

#include "link/ZrScheduler.h"

#include <map>
#include <mutex>

namespace zr {

class ZrMultiTimer {
public:
  explicit ZrMultiTimer(ZrScheduler& scheduler);
  virtual ~ZrMultiTimer();

  ZrMultiTimer(const ZrMultiTimer&) = delete;
  ZrMultiTimer& operator=(const ZrMultiTimer&) = delete;

  // Starts timer `id`, or restarts it with the new interval.
  void startTimer(int id, int intervalMs);
  void stopTimer(int id);
  void stopAllTimers();
  bool isTimerRunning(int id) const;
  // 0 when not running.
  int getTimerInterval(int id) const;

  virtual void timerCallback(int id) = 0;

protected:
  ZrScheduler& scheduler() const { return scheduler_; }

private:
  struct Running {
    ZrScheduler::TimerId schedulerId;
    int intervalMs;
  };

  ZrScheduler& scheduler_;
  mutable std::mutex mutex_;
  std::map<int, Running> timers_;
};

}  // namespace zr
