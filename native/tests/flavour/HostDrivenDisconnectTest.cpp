// Disconnecting in a host-driven library: the device goes at once (a
// delayed deletion would wait for the host's id 9), listeners hear of it
// last to first, and nothing of the device is reported afterwards.

#include "flavour/HostDrivenFixture.h"
#include "update/UpdateTestSupport.h"
#include "virtual/VirtualBootResponder.h"
#include "virtual/VirtualOldUpdateResponder.h"

#include <gmock/gmock.h>

#include <thread>

namespace zr::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class HostDrivenDisconnect : public HostDrivenFixture {
protected:
  void SetUp() override { ASSERT_NE(handle, nullptr); }
  std::uint64_t token() const { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)); }
};

TEST_F(HostDrivenDisconnect, DeletesTheDeviceAtOnceAndTellsListenersLastToFirst) {
  auto& manager = ZrLibraryRuntime::instance().manager();
  std::vector<std::string> heard;
  const int a = manager.addListener([&](std::uint64_t t, int state) {
    heard.push_back("a " + std::to_string(t == token()) + " " + std::to_string(state));
  });
  const int b = manager.addListener([&](std::uint64_t t, int state) {
    heard.push_back("b " + std::to_string(t == token()) + " " + std::to_string(state));
  });
  std::weak_ptr<ZrMIDIDevice> weak = device();
  ASSERT_FALSE(weak.expired());

  disConnectDevice(handle);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
  EXPECT_EQ(midi.openInputCount(), 0u);
  EXPECT_EQ(midi.openOutputCount(), 0u);
  EXPECT_THAT(heard, ElementsAre("b 1 -1", "a 1 -1"));

  // The second call for the same handle changes nothing.
  disConnectDevice(handle);
  EXPECT_THAT(heard, ElementsAre("b 1 -1", "a 1 -1"));
  EXPECT_FALSE(checkDeviceConnecting(handle));
  EXPECT_EQ(sendMidiMessage(handle, 0x11000001, nullptr, 0, 0x12), -1);
  timerCallback(handle, kPump);
  handle = nullptr;
  manager.removeListener(a);
  manager.removeListener(b);
}

TEST_F(HostDrivenDisconnect, ALostDeviceIsReportedOnceAndDeletedAtOnce) {
  std::weak_ptr<ZrMIDIDevice> weak = device();
  midi.unplugDevice();
  EXPECT_FALSE(checkDeviceConnecting(handle));
  EXPECT_TRUE(weak.expired());
  disConnectDevice(handle);  // what the application does next
  std::size_t states = 0;
  for (const auto& m : host.messages())
    if (!m.elements.empty() && m.elements[0].value == ZR_PORT_SHAPE_STATE) ++states;
  EXPECT_EQ(states, 1u);
  handle = nullptr;
}

// The device answers on its input thread while the host ticks and then
// disconnects in the middle of the update: clean under the sanitizers, and
// nothing reported after the call.
TEST_F(HostDrivenDisconnect, MidUpdateLeavesNothingBehind) {
  const UpdateImage image = multiSectionImage();
  TempFirmwareFile file(image.plain());
  for (const bool boot : {false, true}) {
    SCOPED_TRACE(boot ? "boot update" : "old-protocol update");
    midi.setOldUpdateResponder(boot ? nullptr : std::make_shared<virt::VirtualOldUpdateResponder>());
    midi.setBootResponder(boot ? std::make_shared<virt::VirtualBootResponder>() : nullptr);
    host.clear();
    if (handle == nullptr) handle = connect();
    ASSERT_NE(handle, nullptr);
    if (boot)
      ASSERT_EQ(deviceStartBoot(handle, file.path().c_str()), -4);
    else
      ASSERT_EQ(deviceStartUpdate(handle, file.path().c_str()), 0);
    // The last ticks do not wait for the device's answers, so that those
    // race the stop.
    for (int tick = 0; tick < 40; ++tick) {
      advance(33);
      timerCallback(handle, boot ? kBootTick : kFirmwareTick);
      timerCallback(nullptr, kHostTick);
      if (tick < 30) midi.flushInput();
    }
    ASSERT_FALSE(processMessages().empty());
    disConnectDevice(handle);
    const ZrDeviceHandle gone = handle;
    handle = nullptr;
    const auto reported = host.messages().size();
    midi.flushInput();
    for (int tick = 0; tick < 40; ++tick) {
      advance(33);
      for (const int id : {kPump, kBootTick, kFirmwareTick}) timerCallback(gone, id);
      timerCallback(nullptr, kHostTick);
    }
    EXPECT_EQ(host.messages().size(), reported);
    EXPECT_EQ(scheduler.scheduledCount(), 0u);
  }
}

TEST_F(HostDrivenDisconnect, SendsFromAnotherThreadRaceTheHostsTicksAndTheDisconnect) {
  setDeviceCompress(handle, 0);
  std::atomic<bool> done{false};
  std::thread sender([&] {
    const std::uint8_t body[] = {1, 2, 3};
    while (!done.load()) sendMidiMessage(handle, 0x11000001, body, 3, 0x12);
  });
  for (int tick = 0; tick < 200; ++tick) timerCallback(handle, kPump);
  disConnectDevice(handle);
  done = true;
  sender.join();
  EXPECT_THAT(midi.problems(), IsEmpty());
  handle = nullptr;
}

}  // namespace
}  // namespace zr::test
