/*
 * Tests TimerService, which runs one-shot, periodic and zero-delay timers through a TaskQueue on a
 * VirtualClock that starts at 10,000 ms. Each Timer handle owns its timer: cancel, destruction of
 * the handle and cancelAll stop it, and a tick already queued when the timer is cancelled must not
 * fire. Advancing the clock runs the wakes that fall due, so firing times are exact and are
 * checked relative to the start. scheduledWakes confirms that a stopped timer leaves nothing
 * scheduled on the clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/TaskQueue.h"
#include "runtime/TimerService.h"
#include "runtime/VirtualClock.h"

using zr::TaskQueue;
using zr::Timer;
using zr::TimerService;
using zr::VirtualClock;

namespace {

struct TimerFixture : ::testing::Test {
  // Starting at a non-zero time makes the relative stamps differ from raw clock readings.
  VirtualClock clock{10'000};
  TaskQueue queue{clock};
  TimerService timers{clock, queue};
  std::vector<qint64> firedAt;  // relative to the start

  TimerService::Callback stamp() {
    // Records each firing as milliseconds since the clock's start time.
    return [this] { firedAt.push_back(clock.nowMs() - 10'000); };
  }
};

}  // namespace

TEST_F(TimerFixture, PeriodicTimerFirstTicksOnePeriodAfterStartAndKeepsItsPhase) {
  Timer timer = timers.periodic(200, stamp());
  clock.advance(199);
  EXPECT_TRUE(firedAt.empty());
  // Ticks fall due at multiples of 200 from the start. Advancing 1 and then 650 reaches 850, so
  // ticks fire at 200, 400, 600 and 800, each at its own due time rather than at the end of the
  // advance.
  clock.advance(1);
  clock.advance(650);
  EXPECT_EQ(firedAt, (std::vector<qint64>{200, 400, 600, 800}));
  EXPECT_TRUE(timer.isActive());
}

TEST_F(TimerFixture, OneShotFiresOnceAtItsDueTimeAndThenIsInactive) {
  Timer timer = timers.oneShot(500, stamp());
  clock.advance(2000);
  EXPECT_EQ(firedAt, (std::vector<qint64>{500}));
  EXPECT_FALSE(timer.isActive());
}

TEST_F(TimerFixture, ZeroDelayRunsAfterTheTasksAlreadyQueuedWithoutTimeMoving) {
  std::vector<std::string> log;
  queue.post([&] { log.push_back("task"); });
  // The zero-delay timer queues behind both "task" and "task 2", even though "task 2" is posted
  // after it, and runs without the clock moving.
  Timer timer = timers.zeroDelay([&] { log.push_back("timer"); });
  queue.post([&] { log.push_back("task 2"); });
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"task", "task 2", "timer"}));
  EXPECT_EQ(clock.nowMs(), 10'000);
}

TEST_F(TimerFixture, TimersDueTogetherFireInStartOrder) {
  std::vector<std::string> log;
  // All three timers fall due at 100 and fire in the order they were started, whatever their kind.
  Timer a = timers.oneShot(100, [&] { log.push_back("a"); });
  Timer b = timers.periodic(100, [&] { log.push_back("b"); });
  Timer c = timers.oneShot(100, [&] { log.push_back("c"); });
  clock.advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TimerFixture, TimerCancelledBeforeItsDueTimeNeverFires) {
  Timer oneShot = timers.oneShot(100, stamp());
  Timer periodic = timers.periodic(100, stamp());
  clock.advance(50);
  oneShot.cancel();
  periodic.cancel();
  clock.advance(1000);
  EXPECT_TRUE(firedAt.empty());
  EXPECT_FALSE(oneShot.isActive());
  EXPECT_FALSE(periodic.isActive());
}

TEST_F(TimerFixture, TimerCancelledByAnEarlierTimerOfTheSameMomentNeverFires) {
  Timer victim;
  // Both timers fall due at 100. first fires first and cancels victim before its turn comes.
  Timer first = timers.oneShot(100, [&] { victim.cancel(); });
  victim = timers.oneShot(100, stamp());
  clock.advance(100);
  EXPECT_TRUE(firedAt.empty());
}

TEST_F(TimerFixture, TimerCancelledWhileItsTickIsAlreadyQueuedNeverFires) {
  Timer victim = timers.periodic(100, stamp());
  // A long task: the tick falls due while it runs and waits behind it.
  queue.post([&] {
    // While this task runs, the clock passes the tick's due time, so the tick waits behind the
    // task. Cancelling here must still suppress it.
    clock.advance(100);
    victim.cancel();
  });
  clock.runPending();
  clock.advance(1000);
  EXPECT_TRUE(firedAt.empty());
}

TEST_F(TimerFixture, PeriodicTimerCancelledInItsOwnCallbackStops) {
  int ticks = 0;
  Timer timer;
  timer = timers.periodic(200, [&] {
    // Cancelling from inside its own fourth callback stops the timer and leaves no wake on the
    // clock.
    if (++ticks == 4) timer.cancel();
  });
  clock.advance(5000);
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(clock.scheduledWakes(), 0u);
}

TEST_F(TimerFixture, DestroyingTheHandleCancelsTheTimer) {
  { Timer timer = timers.periodic(100, stamp()); }
  Timer moved;
  {
    Timer timer = timers.oneShot(100, stamp());
    moved = std::move(timer);
  }
  clock.advance(1000);
  EXPECT_EQ(firedAt, (std::vector<qint64>{100}));
}

TEST_F(TimerFixture, ClosedQueueAndCancelAllStopEveryTimer) {
  Timer a = timers.periodic(100, stamp());
  Timer b = timers.oneShot(100, stamp());
  // After the queue is closed and every timer is cancelled, neither timer fires and no wake is
  // left on the clock.
  queue.close();
  timers.cancelAll();
  clock.advance(1000);
  EXPECT_TRUE(firedAt.empty());
  EXPECT_EQ(clock.scheduledWakes(), 0u);
}

TEST_F(TimerFixture, TimerStartedInACallbackCountsFromTheCallbacksTime) {
  Timer second;
  // The second timer starts inside the first timer's callback at 300 and fires 200 later, at 500.
  Timer first = timers.oneShot(300, [&] { second = timers.oneShot(200, stamp()); });
  clock.advance(1000);
  EXPECT_EQ(firedAt, (std::vector<qint64>{500}));
}
