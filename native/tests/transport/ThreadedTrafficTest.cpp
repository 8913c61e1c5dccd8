// The real library message thread pumps the queue while the virtual
// device's input thread delivers replies and host threads keep sending;
// then the device is stopped in the middle of it. Meant for ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PortMessageRecorder.h"
#include "ZrUSBTools.h"
#include "link/MessageThreadScheduler.h"
#include "link/ZrLibraryRuntime.h"
#include "virtual/VirtualMidiDevice.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<int> scanned;
void collect(int* indices, int count) { scanned.assign(indices, indices + count); }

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

  scanInDevice("Korvane II PRO", &collect);
  const int in = scanned.at(0);
  scanOutDevice("Korvane II PRO", &collect);
  const int out = scanned.at(0);
  ZrDeviceHandle handle = connectDevice(in, out, "97", 1, 2, 3);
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

}  // namespace
}  // namespace zr
