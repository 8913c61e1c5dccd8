// The program's clock on the real Qt event loop. Nothing here sleeps: each
// test turns the loop until what it waits for has happened, with a generous
// bound so that a broken clock fails instead of hanging. Due times are a few
// milliseconds away, so the tests cost next to nothing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/SystemClock.h"

namespace {

struct SystemClockOnQtLoop : ::testing::Test {
  int argc = 1;
  char name[19] = "runtime_core_tests";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  zr::SystemClock clock;
  std::vector<std::string> log;

  zr::Clock::Wake record(std::string what) {
    return [this, what = std::move(what)] { log.push_back(what); };
  }

  // Turns the loop until `done` holds (or 10 s have passed).
  static bool turnUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
  }

  // Turns the loop until a wake scheduled now, after everything due by now,
  // has run: what has not run by then is not coming.
  void settle() {
    bool marker = false;
    clock.wakeAt(clock.nowMs() + 5, [&marker] { marker = true; });
    ASSERT_TRUE(turnUntil([&marker] { return marker; }));
  }
};

TEST_F(SystemClockOnQtLoop, AWakeRunsOnTheGuiThreadNotBeforeItsDueTimeAndNeverInsideTheCall) {
  const qint64 due = clock.nowMs() + 20;
  qint64 ranAt = -1;
  std::thread::id ranOn;
  clock.wakeAt(due, [&] {
    ranAt = clock.nowMs();
    ranOn = std::this_thread::get_id();
  });
  EXPECT_EQ(ranAt, -1);
  ASSERT_TRUE(turnUntil([&] { return ranAt != -1; }));
  EXPECT_GE(ranAt, due);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(SystemClockOnQtLoop, AWakeWhoseTimeHasPassedRunsInALaterTurn) {
  clock.wakeAt(clock.nowMs() - 100, record("late"));
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(turnUntil([&] { return !log.empty(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

// Scheduled in different milliseconds: a clock that turned each due time into
// a timer interval from its own "now" would order them by chance.
TEST_F(SystemClockOnQtLoop, WakesRunInDueOrderAndThoseDueTogetherInSchedulingOrder) {
  const qint64 due = clock.nowMs() + 30;
  clock.wakeAt(due + 20, record("later"));
  const std::vector<std::string> together{"w1", "w2", "w3", "w4", "w5"};
  for (const std::string& name : together) {
    const qint64 scheduledAt = clock.nowMs();
    while (clock.nowMs() == scheduledAt) {
    }
    clock.wakeAt(due, record(name));
  }
  ASSERT_TRUE(turnUntil([&] { return log.size() == 6; }));
  EXPECT_EQ(log, (std::vector<std::string>{"w1", "w2", "w3", "w4", "w5", "later"}));
}

TEST_F(SystemClockOnQtLoop, ACancelledWakeNeverRunsEvenWhenItIsDue) {
  const qint64 now = clock.nowMs();
  const zr::Clock::WakeId early = clock.wakeAt(now, record("cancelled before its turn"));
  zr::Clock::WakeId sameTime = 0;
  clock.wakeAt(now + 5, [&] {
    log.push_back("canceller");
    clock.cancelWake(sameTime);
  });
  sameTime = clock.wakeAt(now + 5, record("cancelled by a wake due with it"));
  clock.wakeAt(now + 5, record("kept"));
  clock.cancelWake(early);
  clock.cancelWake(early);  // twice, and an id never given, change nothing
  clock.cancelWake(987654);
  settle();
  EXPECT_EQ(log, (std::vector<std::string>{"canceller", "kept"}));
}

TEST_F(SystemClockOnQtLoop, WakesPendingWhenTheClockGoesNeverRun) {
  bool ran = false;
  {
    zr::SystemClock shortLived;
    shortLived.wakeAt(shortLived.nowMs(), [&ran] { ran = true; });
  }
  settle();
  EXPECT_FALSE(ran);
}

}  // namespace
