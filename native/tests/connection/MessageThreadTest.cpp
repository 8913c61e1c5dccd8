// The production scheduler on the library's own JUCE message thread. These
// tests wait for real ticks with a generous bound; nothing sleeps.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "link/MessageThreadScheduler.h"

namespace zr {
namespace {

// A ceiling on every wait, reached only if a tick or task never arrives.
constexpr auto kBound = std::chrono::seconds(20);

TEST(MessageThread, TasksAndTicksRunOnTheMessageThread) {
  MessageThreadScheduler scheduler;
  // The test's own thread is not the message thread.
  EXPECT_FALSE(scheduler.isSchedulerThread());

  std::promise<bool> taskRan;
  // The task reports from inside itself whether it ran on the message thread.
  scheduler.callAfter(0, [&] { taskRan.set_value(scheduler.isSchedulerThread()); });
  auto taskResult = taskRan.get_future();
  ASSERT_EQ(taskResult.wait_for(kBound), std::future_status::ready);
  EXPECT_TRUE(taskResult.get());

  std::atomic<int> ticks{0};
  std::atomic<bool> offThread{false};
  std::promise<void> third;
  // Ticks every 1 ms. offThread records any tick that arrives on another thread.
  const auto id = scheduler.startTimer(1, [&] {
    if (!scheduler.isSchedulerThread()) offThread = true;
    if (++ticks == 3) third.set_value();
  });
  ASSERT_EQ(third.get_future().wait_for(kBound), std::future_status::ready);
  scheduler.stopTimer(id);
  // The count at the moment stopTimer returned. No tick may add to it after this.
  const int afterStop = ticks;
  // A later task runs after anything the stopped timer could still have queued.
  std::promise<void> later;
  scheduler.callAfter(5, [&] { later.set_value(); });
  ASSERT_EQ(later.get_future().wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(ticks, afterStop);
  EXPECT_FALSE(offThread);
}

TEST(MessageThread, StopFromAnotherThreadWaitsForTheTickInProgress) {
  MessageThreadScheduler scheduler;
  std::mutex mutex;
  std::condition_variable changed;
  bool inside = false;
  bool release = false;
  const auto id = scheduler.startTimer(1, [&] {
    std::unique_lock lock(mutex);
    inside = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kBound, [&] { return inside; }));
  }
  // The tick is held: a stop from another thread must not return yet.
  auto stop = std::async(std::launch::async, [&] { scheduler.stopTimer(id); });
  // The 200 ms wait only shows that stopTimer has not yet returned while the tick is held.
  EXPECT_EQ(stop.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  // Releasing the held tick lets stopTimer return.
  EXPECT_EQ(stop.wait_for(kBound), std::future_status::ready);
}

TEST(MessageThread, TimerMayStopItselfFromItsTick) {
  MessageThreadScheduler scheduler;
  std::atomic<ZrScheduler::TimerId> id{0};
  std::atomic<int> ticks{0};
  std::promise<void> stopped;
  // The id is stored only after startTimer returns. A tick that runs before the store sees 0 and
  // does nothing.
  id = scheduler.startTimer(2, [&] {
    const auto own = id.load();
    if (own == 0) return;
    if (++ticks == 1) {
      // Stopping a timer from inside its own tick must return without waiting on that tick.
      scheduler.stopTimer(own);
      stopped.set_value();
    }
  });
  ASSERT_EQ(stopped.get_future().wait_for(kBound), std::future_status::ready);
  std::promise<void> later;
  // Any tick already queued would run before this task, so ticks must still read 1 when it
  // completes.
  scheduler.callAfter(10, [&] { later.set_value(); });
  ASSERT_EQ(later.get_future().wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(ticks, 1);
}

TEST(MessageThread, PendingTasksAreReleasedUnrunWhenTheThreadEnds) {
  auto kept = std::make_shared<int>(1);
  std::weak_ptr<int> weak = kept;
  std::atomic<bool> ran{false};
  {
    MessageThreadScheduler scheduler;
    // The task is due 60 seconds later, and its lambda holds the only other reference to kept.
    scheduler.callAfter(60'000, [kept, &ran] { ran = true; });
    kept.reset();
    EXPECT_FALSE(weak.expired());
  }
  // Ending the scheduler destroyed the unrun lambda, which dropped the last reference.
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace zr
