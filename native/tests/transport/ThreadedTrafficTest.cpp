// The real library message thread pumps the queue while the virtual
// device's input thread delivers replies and host threads keep sending;
// then the device is stopped in the middle of it. Meant for ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "PortMessageRecorder.h"
#include "ZrUSBTools.h"
#include "link/MessageThreadScheduler.h"
#include "link/ZrScheduler.h"
#include "link/ZrLibraryRuntime.h"
#include "virtual/VirtualMidiDevice.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<int> scanned;
void collect(int* indices, int count) { scanned.assign(indices, indices + count); }

// The virtual device's own ports, as the application finds them.
ZrDeviceHandle connectTheDevice() {
  scanInDevice("Korvane II PRO", &collect);
  const int in = scanned.empty() ? -1 : scanned.front();
  scanOutDevice("Korvane II PRO", &collect);
  const int out = scanned.empty() ? -1 : scanned.front();
  return connectDevice(in, out, "97", 1, 2, 3);
}

std::size_t dataMessages(const test::PortMessageRecorder& host) {
  std::size_t n = 0;
  for (const auto& m : host.messages()) n += !m.elements.empty() && m.elements[0].value == ZR_PORT_SHAPE_DATA;
  return n;
}

// Waits for real traffic, bounded so that a hang fails instead of blocking.
template <typename Condition>
bool waitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(ThreadedTraffic, StopInTheMiddleOfTwoWayTrafficLeavesNothingBehind) {
  MessageThreadScheduler messageThread;
  virt::VirtualMidiDevice midi;
  ZrLibraryRuntime::ScopedSeams seams{messageThread, midi};
  test::PortMessageRecorder host;

  // The device answers every message, and also pushes now and then unasked.
  std::atomic<int> answered{0};
  midi.setResponder([&](const virt::DeviceMessage& m) {
    ++answered;
    virt::Reply reply;
    reply.address = m.address;
    reply.body = Bytes(300, static_cast<std::uint8_t>(m.address));
    return std::vector<virt::Reply>{reply};
  });

  ZrDeviceHandle handle = connectTheDevice();
  ASSERT_NE(handle, nullptr);
  registerSendPort(handle, 0x42);

  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int t = 0; t < 3; ++t) {
    senders.emplace_back([&, t] {
      for (std::uint32_t i = 0; !stop; ++i) {
        const Bytes body(40, static_cast<std::uint8_t>(i));
        sendMidiMessage(handle, 0x14000000 + static_cast<std::uint32_t>(t) * 0x100 + (i % 4), body.data(),
                        static_cast<int>(body.size()), 0x12);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  std::thread pusher([&] {
    for (int i = 0; !stop; ++i) {
      virt::Reply push;
      push.address = 0x10000001;
      push.body = Bytes{0x00, 0x07, 0x00, 0x00, static_cast<std::uint8_t>(i)};
      midi.push(push);
      std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
  });

  EXPECT_TRUE(waitFor([&] { return answered >= 4 && dataMessages(host) >= 8; }));

  disConnectDevice(handle);
  const std::size_t postedAtStop = host.messages().size();
  const std::size_t sentAtStop = midi.receivedByDevice().size();

  stop = true;
  for (auto& sender : senders) sender.join();
  pusher.join();
  midi.flushInput();

  EXPECT_EQ(host.messages().size(), postedAtStop);
  EXPECT_EQ(midi.receivedByDevice().size(), sentAtStop);
  EXPECT_EQ(sendMidiMessage(handle, 0x11000000, nullptr, 0, 0x11), -1);
}

// A scheduler for one tick at a time: the test starts a timer's tick on the
// scheduler's own thread, which holds the tick just after it has begun (as
// JUCE's timer holds it while calling back) until the test lets it go on.
// stopTimer from another thread waits for a tick in progress, as the
// production scheduler's does, and says so before it waits.
class OneTickScheduler final : public ZrScheduler {
public:
  ~OneTickScheduler() override {
    if (thread_.joinable()) thread_.join();
  }

  TimerId startTimer(int, Task tick) override {
    std::lock_guard lock(mutex_);
    const TimerId id = nextId_++;
    timers_[id] = std::make_shared<Timer>(std::move(tick));
    return id;
  }

  void stopTimer(TimerId id) override {
    std::shared_ptr<Timer> timer;
    {
      std::lock_guard lock(mutex_);
      const auto it = timers_.find(id);
      if (it == timers_.end()) return;
      timer = it->second;
      timers_.erase(it);
    }
    if (isSchedulerThread()) return;
    if (!stopSignalled_.exchange(true)) stopWaits_.set_value();
    std::lock_guard running(timer->running);
  }

  // Device deletions wait here and are released unrun with the scheduler.
  void callAfter(int, Task task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }

  bool isSchedulerThread() const override { return std::this_thread::get_id() == threadId_.load(); }

  std::size_t timerCount() {
    std::lock_guard lock(mutex_);
    return timers_.size();
  }

  // Begins the tick of the only timer on the scheduler thread and returns
  // once it holds there.
  void beginTick() {
    std::shared_ptr<Timer> timer;
    {
      std::lock_guard lock(mutex_);
      timer = timers_.begin()->second;
    }
    std::promise<void> begun;
    thread_ = std::thread([this, timer, &begun] {
      threadId_ = std::this_thread::get_id();
      std::lock_guard running(timer->running);
      begun.set_value();
      goOn_.get_future().wait();
      timer->tick();
      tickDone_.set_value();
    });
    begun.get_future().wait();
  }
  std::future<void> stopWaits() { return stopWaits_.get_future(); }
  std::future<void> tickDone() { return tickDone_.get_future(); }
  void letTheTickGoOn() { goOn_.set_value(); }

private:
  struct Timer {
    explicit Timer(Task t) : tick(std::move(t)) {}
    Task tick;
    std::mutex running;
  };

  std::mutex mutex_;
  std::map<TimerId, std::shared_ptr<Timer>> timers_;
  std::vector<Task> tasks_;
  TimerId nextId_ = 1;
  std::atomic<std::thread::id> threadId_{};
  std::thread thread_;
  std::atomic<bool> stopSignalled_{false};
  std::promise<void> stopWaits_;
  std::promise<void> goOn_;
  std::promise<void> tickDone_;
};

// A host ticks the pump itself (timerCallback) while the library's own pump
// tick has begun: the host's tick empties the queue and stops the pump's
// timer, which waits for the tick in progress, and that tick wants the
// queue. Neither may wait for the other for good.
TEST(ThreadedTraffic, HostTickingThePumpWhileTheLibrarysTickIsDueDoesNotDeadlock) {
  OneTickScheduler scheduler;
  virt::VirtualMidiDevice midi;
  ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  ZrDeviceHandle handle = connectTheDevice();
  ASSERT_NE(handle, nullptr);
  setDeviceCompress(handle, 0);

  const Bytes body(8, 0x5A);
  ASSERT_EQ(sendMidiMessage(handle, 0x14000000, body.data(), static_cast<int>(body.size()), 0x12), 0);
  ASSERT_EQ(scheduler.timerCount(), 1u);
  timerCallback(handle, 0);  // the host sends the message's one frame
  ASSERT_EQ(midi.receivedMessages().size(), 1u);

  scheduler.beginTick();
  auto stopWaits = scheduler.stopWaits();
  auto tickDone = scheduler.tickDone();
  // The host's tick retires the message: the queue is empty and the pump stops.
  auto host = std::async(std::launch::async, [&] { timerCallback(handle, 0); });
  ASSERT_EQ(stopWaits.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  scheduler.letTheTickGoOn();
  if (tickDone.wait_for(std::chrono::seconds(20)) != std::future_status::ready ||
      host.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Both threads hang for good: nothing but the end of the process ends them.
    std::fputs("the host's pump tick and the library's tick deadlocked\n", stderr);
    std::abort();
  }
  EXPECT_EQ(scheduler.timerCount(), 0u);

  // The pump starts again for the next message.
  ASSERT_EQ(sendMidiMessage(handle, 0x14000000, body.data(), static_cast<int>(body.size()), 0x12), 1);
  EXPECT_EQ(scheduler.timerCount(), 1u);
  disConnectDevice(handle);
}

}  // namespace
}  // namespace zr
