// The host-driven scheduler: what one runOneDue call runs, and when.

#include "link/HostDrivenScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zr {
namespace {

using ::testing::ElementsAre;

class HostDrivenSchedulerTest : public ::testing::Test {
protected:
  std::atomic<std::int64_t> now{0};
  // The scheduler learns the time only through this lambda, so assigning now is how a test moves
  // time.
  HostDrivenScheduler scheduler{[this] { return now.load(); }};
  std::vector<std::string> ran;
};

TEST_F(HostDrivenSchedulerTest, RunsAtMostOneDueItemPerCallInDueOrder) {
  scheduler.callAfter(20, [&] { ran.push_back("late task"); });
  scheduler.callAfter(10, [&] { ran.push_back("task"); });
  scheduler.startTimer(10, [&] { ran.push_back("timer"); });  // same due time, scheduled later
  EXPECT_FALSE(scheduler.runOneDue());
  now = 9;
  EXPECT_FALSE(scheduler.runOneDue());
  now = 25;
  // At 25 all three items are due, yet one call runs only the earliest: "task" at 10, ahead of
  // "timer" at 10 because it was scheduled first.
  EXPECT_TRUE(scheduler.runOneDue());
  EXPECT_THAT(ran, ElementsAre("task"));
  EXPECT_TRUE(scheduler.runOneDue());
  EXPECT_TRUE(scheduler.runOneDue());
  EXPECT_THAT(ran, ElementsAre("task", "timer", "late task"));
  // The timer's next tick would have been due at 20, already past: there
  // is no catching up, the next one comes an interval after the late run.
  EXPECT_FALSE(scheduler.runOneDue());
  // The timer's late run was at 25 with an interval of 10, so its next tick is due at 35: 34 is
  // one short.
  now = 34;
  EXPECT_FALSE(scheduler.runOneDue());
  now = 35;
  EXPECT_TRUE(scheduler.runOneDue());
  EXPECT_THAT(ran, ElementsAre("task", "timer", "late task", "timer"));
  // The two one-shot tasks are gone after running; only the repeating timer stays scheduled.
  EXPECT_EQ(scheduler.scheduledCount(), 1u);
}

TEST_F(HostDrivenSchedulerTest, ItemsRunOnTheCallingThreadWhichIsThenTheSchedulersThread) {
  bool inside = false;
  scheduler.callAfter(0, [&] { inside = scheduler.isSchedulerThread(); });
  EXPECT_FALSE(scheduler.isSchedulerThread());
  // runOneDue on this other thread makes it the scheduler's thread while the task runs; the test
  // thread never is.
  std::thread host([&] { scheduler.runOneDue(); });
  host.join();
  EXPECT_TRUE(inside);
  EXPECT_FALSE(scheduler.isSchedulerThread());
}

TEST_F(HostDrivenSchedulerTest, StoppedTimersAndFinishedTasksNeverRunAgain) {
  const auto id = scheduler.startTimer(5, [&] { ran.push_back("timer"); });
  scheduler.callAfter(5, [&] { scheduler.stopTimer(id); });
  now = 5;
  EXPECT_TRUE(scheduler.runOneDue());  // the timer, scheduled first
  EXPECT_TRUE(scheduler.runOneDue());  // the task that stops it
  now = 100;
  // At 100 the timer would be long due, but the stop removed it, so nothing runs.
  EXPECT_FALSE(scheduler.runOneDue());
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
  EXPECT_THAT(ran, ElementsAre("timer"));
}

TEST_F(HostDrivenSchedulerTest, StopFromAnotherThreadWaitsForTheTickInProgress) {
  std::promise<void> entered;
  std::promise<void> release;
  std::atomic<bool> finished{false};
  // The tick blocks until release, holding runOneDue on the host thread in the middle of the
  // timer.
  const auto id = scheduler.startTimer(1, [&] {
    entered.set_value();
    release.get_future().wait();
    finished = true;
  });
  now = 1;
  std::thread host([&] { scheduler.runOneDue(); });
  entered.get_future().wait();
  auto stopped = std::async(std::launch::async, [&] {
    scheduler.stopTimer(id);
    return finished.load();
  });
  // stopTimer must not return while the tick runs: no result within 50 ms, and after release it
  // returns having seen finished set.
  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  release.set_value();
  EXPECT_TRUE(stopped.get());
  host.join();
}

TEST_F(HostDrivenSchedulerTest, AnItemThatThrowsLeavesTheSchedulerUsable) {
  scheduler.callAfter(0, [] { throw std::runtime_error("bad task"); });
  scheduler.callAfter(0, [&] { ran.push_back("next"); });
  // The exception leaves runOneDue, and the next call still runs the second task.
  EXPECT_THROW(scheduler.runOneDue(), std::runtime_error);
  EXPECT_TRUE(scheduler.runOneDue());
  EXPECT_THAT(ran, ElementsAre("next"));
}

}  // namespace
}  // namespace zr
