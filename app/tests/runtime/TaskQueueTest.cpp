/*
 * Tests TaskQueue, which runs posted tasks when the loop of the clock it is built on turns. With
 * VirtualClock the loop turns only on runPending, so the tests control exactly when tasks run.
 * They check ordering, microtasks that drain after each task, the refusal to nest, tasks posted
 * during a nested turn, closing and exceptions. The last test uses SystemClock on a real
 * QCoreApplication to show that posts from another thread run on the thread that processes events.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/SystemClock.h"
#include "runtime/TaskQueue.h"
#include "runtime/VirtualClock.h"

using zr::TaskQueue;
using zr::VirtualClock;

namespace {

struct QueueFixture : ::testing::Test {
  VirtualClock clock;
  TaskQueue queue{clock};
  std::vector<std::string> log;

  TaskQueue::Task record(std::string what) {
    // The string is captured by copy so the task stays valid after the argument is gone.
    return [this, what] { log.push_back(what); };
  }
};

}  // namespace

TEST_F(QueueFixture, TasksRunInPostingOrderOnlyWhenTheLoopTurns) {
  queue.post(record("a"));
  queue.post(record("b"));
  queue.post(record("c"));
  EXPECT_TRUE(log.empty());
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(QueueFixture, TaskPostedByATaskRunsAfterTheTasksAlreadyQueued) {
  queue.post([this] {
    log.push_back("a");
    // Posted while "a" runs, so it queues behind "b", which was already waiting.
    queue.post(record("c"));
  });
  queue.post(record("b"));
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(QueueFixture, MicrotasksRunAfterTheCurrentTaskAndBeforeTheNext) {
  queue.post([this] {
    // Microtasks drain completely after "a" returns and before "b" starts, including one posted by
    // a microtask, even though the first is posted before "a" logs.
    queue.postMicrotask([this] {
      log.push_back("a.micro1");
      queue.postMicrotask(record("a.micro2"));
    });
    log.push_back("a");
  });
  queue.post(record("b"));
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a.micro1", "a.micro2", "b"}));
}

TEST_F(QueueFixture, TasksNeverNest) {
  int nestedRan = -1;
  // runPending called from inside a task runs nothing and returns 0, and "b" still runs afterwards
  // in the outer turn.
  queue.post([&] { nestedRan = queue.runPending(); });
  queue.post(record("b"));
  clock.runPending();
  EXPECT_EQ(nestedRan, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

TEST_F(QueueFixture, TaskPostedDuringANestedTurnStillRuns) {
  // A loop spun inside a task (the virtual clock advanced from a task here)
  // must not strand what was posted meanwhile.
  queue.post([&] {
    queue.post(record("posted inside"));
    // The nested clock turn does not run this queue's task, yet the task posted meanwhile must
    // still run once the outer task returns.
    clock.runPending();
    log.push_back("outer done");
  });
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"outer done", "posted inside"}));
}

TEST_F(QueueFixture, ClosedQueueDropsPendingAndLaterTasksAndFreesWhatTheyOwn) {
  int freed = 0;
  // The custom deleter counts frees. After reset the only copy is held by the pending task, so the
  // count shows when that task is destroyed.
  auto owned = std::shared_ptr<int>(new int(1), [&](int* p) {
    ++freed;
    delete p;
  });
  queue.post([this, owned] { log.push_back("pending"); });
  owned.reset();
  // close drops the pending task at once, freeing what it captured, and later posts of either kind
  // return false.
  queue.close();
  EXPECT_EQ(freed, 1);
  EXPECT_FALSE(queue.post(record("late")));
  EXPECT_FALSE(queue.postMicrotask(record("late micro")));
  clock.runPending();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(QueueFixture, TaskClosingTheQueueStopsTheRestOfTheTurn) {
  queue.post([this] {
    log.push_back("closer");
    // Closing from inside a task discards "after", which was queued for the same turn.
    queue.close();
  });
  queue.post(record("after"));
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"closer"}));
}

TEST_F(QueueFixture, FailingTaskDoesNotStopTheLoop) {
  // The exception does not escape runPending, and the next task still runs in the same turn.
  queue.post([] { throw std::runtime_error("handler failed"); });
  queue.post(record("next"));
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"next"}));
}

TEST(TaskQueueOnQtLoop, PostsFromAnotherThreadRunOnTheGuiThreadWhenTheQtLoopTurns) {
  int argc = 1;
  char name[] = "runtime_core_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  zr::SystemClock clock;
  TaskQueue queue(clock);
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  // Joining the thread before checking ensures all three posts are queued and none has run yet.
  std::thread poster([&] {
    for (int i = 0; i < 3; ++i) {
      queue.post([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  poster.join();
  EXPECT_TRUE(order.empty());
  // Delivering the posted Qt events runs the tasks in posting order on this thread.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}
