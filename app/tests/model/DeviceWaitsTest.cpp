// Waits for the device on the virtual clock: the first matching notice ends
// a wait, its time-out fails it naming the number, and whatever ends it, no
// listener or timer is left behind.

#include <gtest/gtest.h>

#include "../support/TestInstance.h"
#include "common/EventBus/ZrEvents.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrLoadSequence.h"
#include "model/ZrModelPresetControl.h"

namespace {

using Outcome = zr::Future<ZrMessageNoticeEvent>::Outcome;

// Fixture around one test instance. Its helpers reach the waits singleton and the event bus, and
// count the things a finished wait could leave behind.
struct DeviceWaits : ::testing::Test {
  zr::test::TestInstance instance;
  ZrDeviceWaits& waits() { return instance->singletons().get<ZrDeviceWaits>(); }
  std::size_t listeners() { return instance->eventBus().listenerCount(); }
  // Runs the virtual clock's pending work right after the notice. A wait that the notice ends has
  // then settled before the test looks at it.
  void fire(int64_t cmd) {
    instance->eventBus().fire(ZrMessageNoticeEvent(cmd));
    instance.clock.runPending();
  }
  // Checks the three things a wait could leak. These are bus listeners beyond the count taken
  // before it began, scheduled clock wakes (its time-out timer), and entries still pending in the
  // waits singleton.
  void expectNothingLeft(std::size_t listenersBefore) {
    EXPECT_EQ(listeners(), listenersBefore);
    EXPECT_EQ(instance.clock.scheduledWakes(), 0u);
    EXPECT_EQ(waits().pendingCount(), 0u);
  }
};

TEST_F(DeviceWaits, AWaitEndsWithTheFirstMatchingNoticeOnce) {
  // The count is taken before the wait begins. The end check can then tell a leaked listener from
  // the ones the instance already had.
  const std::size_t before = listeners();
  auto wait = waits().waitForResult(0x800, ZrDeviceWaits::kReplyTimeoutMs);
  int ends = 0;
  wait.then([&ends](const Outcome& outcome) {
    ++ends;
    EXPECT_EQ(outcome.value->cmd, 0x800);
  });
  // A different number leaves the wait open, so only a notice for 0x800 ends it.
  fire(0x801);
  EXPECT_FALSE(wait.isDone());
  fire(0x800);
  // The second 0x800 must not run the handler again, so ends stays at 1 and the value seen is the
  // first match.
  fire(0x800);
  EXPECT_EQ(ends, 1);
  expectNothingLeft(before);
}

TEST_F(DeviceWaits, ANoticeFiredBeforeTheWaitBeganDoesNotEndIt) {
  // The clock's pending work runs only after the wait exists. Even so, the earlier notice does not
  // reach it, and only notices fired after waitForResult count.
  instance->eventBus().fire(ZrMessageNoticeEvent(0x11000000));
  auto wait = waits().waitForResult(0x11000000, ZrDeviceWaits::kReplyTimeoutMs);
  instance.clock.runPending();
  EXPECT_FALSE(wait.isDone());
}

struct TimeOut {
  qint64 ms;
};

TEST_F(DeviceWaits, EachWaitFailsAtItsTimeOutNamingTheNumberAndLeavesNothing) {
  // Each time-out is checked in turn on the same instance. The end check in each pass means the
  // next pass starts with nothing pending.
  for (const qint64 timeout :
       {ZrDeviceWaits::kReplyTimeoutMs, ZrDeviceWaits::kPresetListTimeoutMs, ZrDeviceWaits::kFactoryResetTimeoutMs}) {
    const std::size_t before = listeners();
    auto wait = waits().waitForResult(0x010A0000, timeout);
    // One millisecond short leaves the wait open and the last millisecond fails it, so the wait
    // fails at exactly its time-out length.
    instance.clock.advance(timeout - 1);
    EXPECT_FALSE(wait.isDone());
    instance.clock.advance(1);
    ASSERT_TRUE(wait.isDone());
    EXPECT_EQ(wait.outcome()->error->cause, zr::FutureError::Cause::timedOut);
    EXPECT_EQ(wait.outcome()->error->message,
              QStringLiteral("The reply 0x10a0000 timed out after %1 ms").arg(timeout));
    // A late answer changes nothing.
    fire(0x010A0000);
    // The answer arrives after the time-out, so the outcome stays the time-out error and is not
    // replaced by a value.
    EXPECT_FALSE(wait.outcome()->ok());
    expectNothingLeft(before);
  }
}

TEST_F(DeviceWaits, TheHolderCancellingOrDroppingAWaitLeavesNothing) {
  const std::size_t before = listeners();
  auto cancelled = waits().waitForResult(0x14000000, ZrDeviceWaits::kReplyTimeoutMs);
  // Cancelling settles the wait at once with the cancelled cause, without running the clock.
  cancelled.cancel();
  EXPECT_EQ(cancelled.outcome()->error->cause, zr::FutureError::Cause::cancelled);
  // The returned wait is dropped without being kept. The end check expects this to remove its
  // listener, timer and pending entry too.
  static_cast<void>(waits().waitForResult(0x18000000, ZrDeviceWaits::kReplyTimeoutMs));
  expectNothingLeft(before);
}

TEST_F(DeviceWaits, CleanCacheCancelsEveryPendingWaitAndTheLoadUnderWay) {
  const std::size_t before = listeners();
  auto wait = waits().waitForResult(0x13000000, ZrDeviceWaits::kReplyTimeoutMs);
  // A load step that does not talk to the device, waiting for a notice.
  std::vector<ZrLoadStep> steps{{QStringLiteral("one"),
                                 [this] { return zr::whenDone(waits().waitForResult(0x16000000, 5'000)); }, 1.0}};
  auto load = zrRunLoadSequence(std::move(steps));
  // cleanCache stands for the device going away, which the cancelled wait's message states.
  cleanCache(*instance);
  EXPECT_EQ(wait.outcome()->error->cause, zr::FutureError::Cause::cancelled);
  EXPECT_EQ(wait.outcome()->error->message, QStringLiteral("The reply 0x13000000 cancelled: the device left"));
  // The load is checked right after cleanCache with no clock run. Cancelling the step's wait must
  // therefore end the whole sequence at once.
  ASSERT_TRUE(load.isDone());
  EXPECT_EQ(load.outcome()->error->cause, zr::FutureError::Cause::cancelled);
  expectNothingLeft(before);
}

TEST_F(DeviceWaits, ALoadRunsItsStepsInOrderAndStopsAtTheFirstThatFails) {
  std::vector<QString> started;
  // Builds a step that records its name when it starts and then waits for its own number with the
  // reply time-out.
  auto step = [&](const char* name, int64_t cmd, double progress) {
    return ZrLoadStep{QString::fromLatin1(name),
                      [this, &started, name, cmd] {
                        started.push_back(QString::fromLatin1(name));
                        return zr::whenDone(waits().waitForResult(cmd, ZrDeviceWaits::kReplyTimeoutMs));
                      },
                      progress};
  };
  std::vector<double> progress;
  auto load = zrRunLoadSequence({step("a", 1, 0.5), step("b", 2, 0.9), step("c", 3, 1.0)},
                                [&progress](double p) { progress.push_back(p); });
  // Firing 1 ends step a, which reports 0.5 and starts b. b gets no notice, so a full reply
  // time-out fails it and c never starts.
  fire(1);
  instance.clock.advance(ZrDeviceWaits::kReplyTimeoutMs);
  ASSERT_TRUE(load.isDone());
  EXPECT_EQ(started, (std::vector<QString>{"a", "b"}));
  // Step b failed, so its 0.9 is never reported.
  EXPECT_EQ(progress, std::vector<double>{0.5});
  EXPECT_EQ(load.outcome()->error->cause, zr::FutureError::Cause::timedOut);
  // The load's error carries the failing step's message, which names 0x2.
  EXPECT_TRUE(load.outcome()->error->message.contains(QStringLiteral("0x2 timed out")));
}

TEST_F(DeviceWaits, RequestsWithoutADeviceFailAtOnceWithoutWaiting) {
  ZrModelPresetControl& control = instance->singletons().get<ZrModelPresetControl>();
  // With no device to send to, each request's future must already be done with a "not sent: no
  // device" error, and none may register a wait.
  for (auto future : {control.startLoadPresetList(), control.requestCurretPerset(true), control.checkPresetIfModified(),
                      control.requestUserIrList(true), control.requestUserCloneList(true), control.requestGlobalData(),
                      control.requestDrumData(), control.requestGlobalEQ(),
                      control.pasteEffectChain(-1, 0, 1, 2, {0.5})}) {
    ASSERT_TRUE(future.isDone());
    EXPECT_TRUE(future.outcome()->error->message.contains(QStringLiteral("not sent: no device")));
  }
  EXPECT_EQ(waits().pendingCount(), 0u);
}

}  // namespace
