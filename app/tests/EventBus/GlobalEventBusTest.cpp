/*
 * Tests the global event bus over a task queue driven by a virtual clock: fire only queues
 * delivery, and clock.runPending runs it. The cases pin down delivery order across listeners and
 * nested fires, which listeners count at fire time, cancellation of pending deliveries, matching
 * by class including subclasses and plain text, identity of objects fired by shared pointer,
 * interleaving with other queued tasks, and the effect of closing the queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/EventBus/GlobalEventBus.h"
#include "common/EventBus/ZrEvents.h"
#include "runtime/TaskQueue.h"
#include "runtime/VirtualClock.h"

namespace {

// A job class that fires itself, with a subclass, as the main window's batch
// jobs do.
class BatchJob : public BusEvent {
 public:
  int state = 0;
};
class ImportJob final : public BatchJob {};

// The queue runs on the virtual clock and the bus posts onto that queue, so nothing is delivered
// until a test calls runPending.
struct BusFixture : ::testing::Test {
  zr::VirtualClock clock;
  zr::TaskQueue queue{clock};
  GlobalEventBus bus{queue};
  std::vector<std::string> log;

  // Subscribes a listener that appends its name and the notice's cmd, such as "a:1", to the log,
  // and returns the subscription for the test to hold or cancel.
  zr::Subscription logNotices(const std::string& who) {
    return bus.on<ZrMessageNoticeEvent>(
        [this, who](const ZrMessageNoticeEvent& e) { log.push_back(who + ":" + std::to_string(e.cmd)); });
  }
};

}  // namespace

TEST_F(BusFixture, FireReturnsBeforeAnyListenerRuns) {
  auto s = logNotices("a");
  bus.fire(ZrMessageNoticeEvent(1));
  // Delivery is queued, so nothing is logged until the clock runs the pending work.
  EXPECT_TRUE(log.empty());
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));
}

TEST_F(BusFixture, EventsReachEveryListenerInFiringOrder) {
  auto a = logNotices("a");
  auto b = logNotices("b");
  bus.fire(ZrMessageNoticeEvent(0x14000000));
  bus.fire(ZrMessageNoticeEvent(0x14000000));
  bus.fire(ZrMessageNoticeEvent(2));
  clock.runPending();
  const std::string ir = std::to_string(0x14000000);
  // Each event reaches a and then b before the next event starts, and a repeated event is
  // delivered again.
  EXPECT_EQ(log, (std::vector<std::string>{"a:" + ir, "b:" + ir, "a:" + ir, "b:" + ir, "a:2", "b:2"}));
}

TEST_F(BusFixture, EventFiredDuringADeliveryComesAfterTheCurrentEventReachedEveryone) {
  auto a = bus.on<ZrMessageNoticeEvent>([this](const ZrMessageNoticeEvent& e) {
    log.push_back("a:" + std::to_string(e.cmd));
    if (e.cmd == 1) bus.fire(ZrMessageNoticeEvent(2));
  });
  auto b = logNotices("b");
  bus.fire(ZrMessageNoticeEvent(1));
  bus.fire(ZrMessageNoticeEvent(3));
  clock.runPending();
  // Notice 2, fired while a handles notice 1, queues behind notice 3, which was fired before it;
  // so 1 reaches b first, then 3 reaches everyone, then 2.
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:3", "b:3", "a:2", "b:2"}));
}

TEST_F(BusFixture, OnlyListenersPresentAtFireTimeReceiveTheEvent) {
  auto early = logNotices("early");
  bus.fire(ZrMessageNoticeEvent(1));
  auto late = logNotices("late");  // subscribed after the fire, before delivery
  zr::Subscription duringDelivery;
  auto adder = bus.on<ZrMessageNoticeEvent>([&](const ZrMessageNoticeEvent&) {
    // Subscribes "added" only on its first call, during the delivery of notice 2.
    if (!duringDelivery.isActive()) duringDelivery = logNotices("added");
  });
  bus.fire(ZrMessageNoticeEvent(2));
  clock.runPending();
  bus.fire(ZrMessageNoticeEvent(3));
  clock.runPending();
  // "late" misses notice 1 because it subscribed after that fire; "added", subscribed during
  // delivery of notice 2, first receives notice 3.
  EXPECT_EQ(log, (std::vector<std::string>{"early:1", "early:2", "late:2", "early:3", "late:3", "added:3"}));
}

TEST_F(BusFixture, CancelStopsDeliveryEvenOfEventsAlreadyFired) {
  auto a = logNotices("a");
  zr::Subscription b = logNotices("b");
  zr::Subscription c;
  // Listeners run in the order a, b, canceller, c; the canceller cancels c before c's turn.
  auto canceller = bus.on<ZrMessageNoticeEvent>([&](const ZrMessageNoticeEvent&) { c.cancel(); });
  c = logNotices("c");
  bus.fire(ZrMessageNoticeEvent(1));
  b.cancel();
  clock.runPending();
  // b is cancelled after the fire but before delivery, and c is cancelled mid-delivery, so only a
  // logs despite all being present at fire time.
  EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));
  EXPECT_FALSE(c.isActive());
}

// ImportJob counts for both the BatchJob and the ImportJob listeners; the BusEvent listener gets
// all four objects, while the QString listener gets none.
TEST_F(BusFixture, ListenersReceiveTheirClassAndItsSubclassesOnly) {
  int notices = 0, progress = 0, jobs = 0, imports = 0, all = 0, texts = 0;
  auto s1 = bus.on<ZrMessageNoticeEvent>([&](const ZrMessageNoticeEvent&) { ++notices; });
  auto s2 = bus.on<ZrMessageProcessEvent>([&](const ZrMessageProcessEvent&) { ++progress; });
  auto s3 = bus.on<BatchJob>([&](const BatchJob&) { ++jobs; });
  auto s4 = bus.on<ImportJob>([&](const ImportJob&) { ++imports; });
  auto s5 = bus.on<BusEvent>([&](const BusEvent&) { ++all; });
  auto s6 = bus.on<QString>([&](const QString&) { ++texts; });
  bus.fire(ZrMessageNoticeEvent(1));
  bus.fire(std::make_shared<BatchJob>());
  bus.fire(std::make_shared<ImportJob>());
  bus.fire(ZrloadJsonFinishEvent());
  clock.runPending();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(progress, 0);
  EXPECT_EQ(jobs, 2);
  EXPECT_EQ(imports, 1);
  EXPECT_EQ(all, 4);
  EXPECT_EQ(texts, 0);
}

TEST_F(BusFixture, PlainTextEventsReachOnlyTextListeners) {
  std::vector<QString> texts;
  int notices = 0;
  auto s1 = bus.on<QString>([&](const QString& t) { texts.push_back(t); });
  auto s2 = bus.on<ZrMessageNoticeEvent>([&](const ZrMessageNoticeEvent&) { ++notices; });
  // A string literal is delivered as a text event just like a QString.
  bus.fire("SavePresetRefresh");
  bus.fire(QStringLiteral("other"));
  clock.runPending();
  EXPECT_EQ(texts, (std::vector<QString>{"SavePresetRefresh", "other"}));
  EXPECT_EQ(notices, 0);
}

TEST_F(BusFixture, ObjectFiredByPointerArrivesAsItself) {
  auto job = std::make_shared<ImportJob>();
  job->state = 1;
  const BatchJob* received = nullptr;
  auto s = bus.on<BatchJob>([&](const BatchJob& j) { received = &j; });
  bus.fire(job);
  clock.runPending();
  // The listener receives the very object behind the shared pointer, seen through its BatchJob
  // base.
  EXPECT_EQ(received, job.get());
}

TEST_F(BusFixture, DeliveryRunsBeforeTheNextQueuedTask) {
  // A reply's notice reaches its listeners before the next reply is handled.
  auto s = logNotices("listener");
  queue.post([this] {
    log.push_back("reply 1");
    bus.fire(ZrMessageNoticeEvent(1));
  });
  queue.post([this] { log.push_back("reply 2"); });
  clock.runPending();
  // The delivery fired inside reply 1 runs before reply 2, although reply 2 was queued first.
  EXPECT_EQ(log, (std::vector<std::string>{"reply 1", "listener:1", "reply 2"}));
}

TEST_F(BusFixture, EventFieldsArriveUnchanged) {
  std::vector<std::string> seen;
  auto s1 = bus.on<ZrDeviceStateChangeEvent>([&](const ZrDeviceStateChangeEvent& e) {
    seen.push_back("state " + std::to_string(static_cast<int>(e.status)));
  });
  auto s2 = bus.on<ZrMessageProcessEvent>([&](const ZrMessageProcessEvent& e) {
    seen.push_back("process " + std::to_string(e.kind) + "/" + std::to_string(e.current) + "/" + std::to_string(e.total));
  });
  auto s3 = bus.on<ZrOperateEvent>([&](const ZrOperateEvent& e) {
    seen.push_back("operate " + std::to_string(e.cmd) + " bytes " + std::to_string(e.data.size()));
  });
  auto s4 = bus.on<ZrPresetExportEvent>([&](const ZrPresetExportEvent& e) {
    seen.push_back("export " + std::to_string(e.index) + " bytes " + std::to_string(e.data.size()));
  });
  auto s5 = bus.on<ZrJumpFirmwareEvent>([&](const ZrJumpFirmwareEvent& e) { seen.push_back("jump " + e.path.toStdString()); });
  bus.fire(ZrDeviceStateChangeEvent(ConnectionStatus::notConnected));
  bus.fire(ZrMessageProcessEvent(1, 40, 400));
  bus.fire(ZrOperateEvent(0x17000000, {1, 2, 3}));
  bus.fire(ZrPresetExportEvent(239, std::vector<uint8_t>(10)));
  bus.fire(ZrJumpFirmwareEvent(QStringLiteral("/tmp/fw.bin")));
  clock.runPending();
  // The cmd prints in decimal, and notConnected casts to 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"state 0", "process 1/40/400", "operate 385875968 bytes 3",
                                            "export 239 bytes 10", "jump /tmp/fw.bin"}));
}

TEST_F(BusFixture, ClosedQueueEndsDelivery) {
  auto s = logNotices("a");
  bus.fire(ZrMessageNoticeEvent(1));
  queue.close();
  bus.fire(ZrMessageNoticeEvent(2));
  clock.runPending();
  // Closing the queue drops notice 1, whose delivery was already queued, as well as notice 2,
  // fired after the close.
  EXPECT_TRUE(log.empty());
}
