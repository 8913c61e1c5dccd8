// Timers through the scheduler seam, in virtual time.

#include <gtest/gtest.h>

#include <vector>

#include "link/ZrMultiTimer.h"
#include "virtual/VirtualScheduler.h"

namespace zr {
namespace {

using virt::VirtualScheduler;

// Logs each tick as an id with the virtual time. The timer named by stopSelfAfter stops itself on
// its second tick.
class Recorder : public ZrMultiTimer {
public:
  explicit Recorder(VirtualScheduler& s) : ZrMultiTimer(s), clock(s) {}
  // Stops the timers while the derived object still exists, so no tick can call timerCallback
  // during the base destructor.
  ~Recorder() override { stopAllTimers(); }
  void timerCallback(int id) override {
    ticks.emplace_back(id, clock.nowMs());
    if (id == stopSelfAfter && ++selfTicks == 2) stopTimer(id);
  }
  VirtualScheduler& clock;
  std::vector<std::pair<int, std::int64_t>> ticks;
  int stopSelfAfter = -1;
  int selfTicks = 0;
};

using Ticks = std::vector<std::pair<int, std::int64_t>>;

TEST(TimerSeam, TimersTickAtTheirIntervalsInTimeOrder) {
  VirtualScheduler scheduler;
  Recorder r(scheduler);
  // Over 100 ms the 33 ms timer ticks at 33, 66 and 99. The 60 ms timer ticks at 60 only, because
  // 120 is past the end.
  r.startTimer(0, 33);
  r.startTimer(1, 60);
  scheduler.advance(100);
  EXPECT_EQ(r.ticks, (Ticks{{0, 33}, {1, 60}, {0, 66}, {0, 99}}));
  EXPECT_EQ(scheduler.nowMs(), 100);
  EXPECT_EQ(r.getTimerInterval(1), 60);
}

TEST(TimerSeam, StoppedAndRestartedTimersFollowTheNewSetting) {
  VirtualScheduler scheduler;
  Recorder r(scheduler);
  r.startTimer(0, 33);
  scheduler.advance(40);
  // Restarting at 40 ms with 10 ms gives ticks at 50 and 60. The old schedule's 66 never comes.
  r.startTimer(0, 10);  // restart from now
  scheduler.advance(25);
  // Stopped at 65 ms, so none of the following 100 ms brings a tick and nothing stays queued.
  r.stopTimer(0);
  scheduler.advance(100);
  EXPECT_EQ(r.ticks, (Ticks{{0, 33}, {0, 50}, {0, 60}}));
  EXPECT_FALSE(r.isTimerRunning(0));
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
}

TEST(TimerSeam, TimerMayStopItselfFromItsTick) {
  VirtualScheduler scheduler;
  Recorder r(scheduler);
  // Timer 2 stops itself on its second tick, at 66 ms, so the tick at 99 never happens.
  r.stopSelfAfter = 2;
  r.startTimer(2, 33);
  scheduler.advance(1000);
  EXPECT_EQ(r.ticks, (Ticks{{2, 33}, {2, 66}}));
}

TEST(TimerSeam, OneShotTasksRunOnceAtTheirTime) {
  VirtualScheduler scheduler;
  std::vector<std::int64_t> runs;
  scheduler.callAfter(200, [&] { runs.push_back(scheduler.nowMs()); });
  // A delay of 0 runs during the first advance, at time 0.
  scheduler.callAfter(0, [&] { runs.push_back(scheduler.nowMs()); });
  // Advancing to 199 ms is not enough for the 200 ms task. It runs at exactly 200 during the next
  // advance.
  scheduler.advance(199);
  EXPECT_EQ(runs, (std::vector<std::int64_t>{0}));
  scheduler.advance(1000);
  EXPECT_EQ(runs, (std::vector<std::int64_t>{0, 200}));
}

TEST(TimerSeam, DestroyingTheObjectStopsItsTimers) {
  VirtualScheduler scheduler;
  {
    Recorder r(scheduler);
    r.startTimer(0, 33);
    r.startTimer(1, 33);
  }
  // Destroying the object removed both timers from the scheduler.
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
  // Advancing afterwards must not tick into the destroyed object.
  scheduler.advance(100);
}

}  // namespace
}  // namespace zr
