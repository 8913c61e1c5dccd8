// The one-shot future: it ends once, runs its clean-up whatever ends it, and
// a holder that gives up (cancel or drop) leaves nothing behind.

#include <gtest/gtest.h>

#include "runtime/Future.h"

namespace {

using zr::Done;
using zr::Future;
using zr::FutureError;
using zr::Promise;

// A continuation registered before the end runs exactly once; after the first complete succeeds, a
// second complete and a fail both return false and leave the stored value at 42.
TEST(Future, CompletesOnceAndLaterCompletionsAreRefused) {
  Promise<int> promise(QStringLiteral("The answer"));
  Future<int> future = promise.future();
  int runs = 0;
  future.then([&runs](const Future<int>::Outcome& outcome) {
    ++runs;
    EXPECT_EQ(outcome.value, 42);
  });
  EXPECT_TRUE(promise.complete(42));
  EXPECT_FALSE(promise.complete(7));
  EXPECT_FALSE(promise.fail(FutureError::Cause::failed, QStringLiteral("late")));
  // Cancelling an already finished future changes nothing: the continuation count stays 1 and the
  // outcome still holds 42.
  future.cancel();
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(future.isDone());
  EXPECT_EQ(*future.outcome()->value, 42);
}

TEST(Future, AContinuationAddedAfterTheEndRunsAtOnce) {
  // completed builds a future that is already done, so then runs the continuation inside the call
  // and seen is 3 before the next line.
  const Future<int> future = Future<int>::completed(3);
  int seen = 0;
  future.then([&seen](const Future<int>::Outcome& outcome) { seen = *outcome.value; });
  EXPECT_EQ(seen, 3);
}

TEST(Future, AnErrorNamesWhatWasAwaitedAndWhy) {
  Promise<int> promise(QStringLiteral("The reply 0x800"));
  Future<int> future = promise.future();
  promise.fail(FutureError::Cause::timedOut, QStringLiteral("timed out after 5000 ms"));
  ASSERT_TRUE(future.isDone());
  EXPECT_EQ(future.outcome()->error->cause, FutureError::Cause::timedOut);
  // The error message is the promise's label, a space, then the text given to fail.
  EXPECT_EQ(future.outcome()->error->message, QStringLiteral("The reply 0x800 timed out after 5000 ms"));
}

// cancel's reason follows "cancelled: " after the label. The onEnd clean-up runs once, and a later
// refused complete does not run it again.
TEST(Future, CancelEndsItWithCancelledAndRunsTheCleanUp) {
  Promise<int> promise(QStringLiteral("The list"));
  int cleanups = 0;
  Future<int> future = promise.future();
  promise.onEnd([&cleanups] { ++cleanups; });
  future.cancel(QStringLiteral("by the test"));
  EXPECT_EQ(cleanups, 1);
  EXPECT_EQ(future.outcome()->error->cause, FutureError::Cause::cancelled);
  EXPECT_EQ(future.outcome()->error->message, QStringLiteral("The list cancelled: by the test"));
  EXPECT_FALSE(promise.complete(1));
  EXPECT_EQ(cleanups, 1);
}

// Both the future and its copy leave scope here. The clean-up is expected once, the promise stops
// being pending, and the continuation added on the copy never runs.
TEST(Future, DroppingTheLastHolderRunsTheCleanUpAndNoContinuation) {
  Promise<int> promise;
  int cleanups = 0;
  int continuations = 0;
  {
    Future<int> future = promise.future();
    promise.onEnd([&cleanups] { ++cleanups; });
    Future<int> copy = future;
    copy.then([&continuations](const Future<int>::Outcome&) { ++continuations; });
  }
  EXPECT_EQ(cleanups, 1);
  EXPECT_FALSE(promise.isPending());
  EXPECT_FALSE(promise.complete(1));
  EXPECT_EQ(continuations, 0);
}

// The continuation destroys the only future, through the unique_ptr, while it is running. The test
// expects complete to still return true and the holder to be null.
TEST(Future, AContinuationMayDropTheLastHolder) {
  Promise<int> promise;
  auto holder = std::make_unique<Future<int>>(promise.future());
  holder->then([&holder](const Future<int>::Outcome&) { holder.reset(); });
  EXPECT_TRUE(promise.complete(1));
  EXPECT_EQ(holder, nullptr);
}

// whenDone turns a Future<int> into a Future<Done>; a failure comes through with the source's
// cause and full labelled message unchanged.
TEST(Future, WhenDonePassesTheErrorOnAsItStands) {
  Promise<int> promise(QStringLiteral("The reply 0x11000000"));
  const Future<Done> done = zr::whenDone(promise.future());
  promise.fail(FutureError::Cause::timedOut, QStringLiteral("timed out after 5000 ms"));
  ASSERT_TRUE(done.isDone());
  EXPECT_EQ(done.outcome()->error->cause, FutureError::Cause::timedOut);
  EXPECT_EQ(done.outcome()->error->message, QStringLiteral("The reply 0x11000000 timed out after 5000 ms"));
}

// Ending the whenDone future by cancel, or by letting it leave scope, is expected to run the
// source promise's clean-up once.
TEST(Future, CancellingOrDroppingWhenDoneEndsTheSource) {
  Promise<int> cancelled;
  int cancelledCleanups = 0;
  const Future<Done> done = zr::whenDone(cancelled.future());
  cancelled.onEnd([&cancelledCleanups] { ++cancelledCleanups; });
  done.cancel();
  EXPECT_EQ(cancelledCleanups, 1);

  Promise<int> dropped;
  int droppedCleanups = 0;
  {
    const Future<Done> held = zr::whenDone(dropped.future());
    dropped.onEnd([&droppedCleanups] { ++droppedCleanups; });
  }
  EXPECT_EQ(droppedCleanups, 1);
  // After the drop, the source promise is no longer pending.
  EXPECT_FALSE(dropped.isPending());
}

}  // namespace
