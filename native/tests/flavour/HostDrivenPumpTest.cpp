// The send queue of a host-driven library: no timer of its own, one frame
// per timerCallback(device, 0), and the host's other ids leave it alone.

#include "flavour/HostDrivenFixture.h"

#include <gmock/gmock.h>

namespace zr::test {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class HostDrivenPump : public HostDrivenFixture {
protected:
  void SetUp() override {
    ASSERT_NE(handle, nullptr);
    // Uncompressed, so that the test knows the chunk count: 8 header bytes
    // and the body, 183 stream bytes per chunk.
    ASSERT_EQ(setDeviceCompress(handle, 0), 1);
  }

  int queue(std::size_t bodyBytes) {
    const std::vector<std::uint8_t> body(bodyBytes, 0x5A);
    return sendMidiMessage(handle, 0x11000001, body.data(), static_cast<int>(body.size()), 0x12);
  }
};

TEST_F(HostDrivenPump, NothingIsSentWithoutIdZero) {
  ASSERT_GE(queue(10), 0);
  EXPECT_TRUE(device()->isQueuePumpRunning());
  EXPECT_EQ(scheduler.scheduledCount(), 0u);  // no timer 0
  for (const int id : {kHostTick, kBootTick, kFirmwareTick, 5}) {
    advance(1000);
    timerCallback(id == kHostTick ? nullptr : handle, id);
  }
  midi.flushInput();
  EXPECT_THAT(midi.receivedByDevice(), IsEmpty());
  EXPECT_EQ(device()->queuedMessageCount(), 1u);
}

TEST_F(HostDrivenPump, AMessageOfNChunksLeavesInNCallsAndCallNPlusOneRetiresIt) {
  constexpr std::size_t kChunks = 3;
  ASSERT_GE(queue(kChunks * 183 - 8), 0);
  for (std::size_t call = 1; call <= kChunks; ++call) {
    timerCallback(handle, kPump);
    EXPECT_THAT(midi.receivedByDevice(), SizeIs(call));
    EXPECT_TRUE(device()->isQueuePumpRunning());
  }
  EXPECT_EQ(device()->queuedMessageCount(), 1u);
  timerCallback(handle, kPump);
  EXPECT_THAT(midi.receivedByDevice(), SizeIs(kChunks));
  EXPECT_EQ(device()->queuedMessageCount(), 0u);
  EXPECT_FALSE(device()->isQueuePumpRunning());
  ASSERT_THAT(midi.deviceMessages(), SizeIs(1));
  EXPECT_EQ(midi.deviceMessages()[0].address, 0x11000001u);
  EXPECT_THAT(midi.problems(), IsEmpty());

  // The next message marks the pump again.
  ASSERT_GE(queue(1), 0);
  EXPECT_TRUE(device()->isQueuePumpRunning());
}

TEST_F(HostDrivenPump, IdZeroDoesNothingWhileAnUpdateOwnsTheWire) {
  ASSERT_GE(queue(10), 0);
  device()->setUpdateState(kUpdateBoot);
  for (int call = 0; call < 5; ++call) timerCallback(handle, kPump);
  EXPECT_THAT(midi.receivedByDevice(), IsEmpty());
  EXPECT_TRUE(device()->isQueuePumpRunning());
  device()->setUpdateState(kUpdateIdle);
  timerCallback(handle, kPump);
  EXPECT_THAT(midi.receivedByDevice(), SizeIs(1));
}

TEST_F(HostDrivenPump, IdNineWithoutADeviceAndNothingDueReturns) {
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
  timerCallback(nullptr, kHostTick);
  timerCallback(nullptr, kPump);  // no device: only id 9 does anything
  timerCallback(handle, 42);
  EXPECT_THAT(midi.receivedByDevice(), IsEmpty());
}

TEST_F(HostDrivenPump, DirectFramesStillGoOutAtOnce) {
  ASSERT_EQ(sendMidiMessage(handle, 0x12000000, nullptr, 0, 0x11), 0);
  EXPECT_THAT(midi.receivedByDevice(), SizeIs(1));
  EXPECT_FALSE(device()->isQueuePumpRunning());
}

}  // namespace
}  // namespace zr::test
