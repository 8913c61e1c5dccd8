// Firmware and boot updates of a host-driven library: the files are read
// and checked before the start calls return, and the updates advance only
// through the host's timerCallback ids.

#include "flavour/HostDrivenFixture.h"
#include "update/UpdateTestSupport.h"
#include "virtual/VirtualBootResponder.h"
#include "virtual/VirtualOldUpdateResponder.h"

#include <gmock/gmock.h>

namespace zr::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test starts with the fixture's connected device and both virtual responders installed, so
// either update protocol has a device side that answers.
class HostDrivenUpdate : public HostDrivenFixture {
protected:
  void SetUp() override {
    ASSERT_NE(handle, nullptr);
    midi.setOldUpdateResponder(oldDevice);
    midi.setBootResponder(bootDevice);
  }

  // A message queued for the device leaves through id 0 (compression off,
  // so that it is one frame).
  bool queuedMessageGoesOut() {
    setDeviceCompress(handle, 0);
    const std::uint8_t body[] = {1, 2, 3};
    if (sendMidiMessage(handle, 0x11000001, body, 3, 0x12) < 0) return false;
    const auto before = midi.deviceMessages().size();
    timerCallback(handle, kPump);
    // The first id 0 sends the single frame and the second retires it, so the count grows by one
    // and the pump is stopped; while an update owns the wire, nothing would go out.
    timerCallback(handle, kPump);
    return midi.deviceMessages().size() == before + 1 && !device()->isQueuePumpRunning();
  }

  std::shared_ptr<virt::VirtualOldUpdateResponder> oldDevice = std::make_shared<virt::VirtualOldUpdateResponder>();
  std::shared_ptr<virt::VirtualBootResponder> bootDevice = std::make_shared<virt::VirtualBootResponder>();
  const UpdateImage image = multiSectionImage();
};

TEST_F(HostDrivenUpdate, OldProtocolUpdateDrivenByIdsZeroAndTwoCompletesWithExactSections) {
  TempFirmwareFile file(image.plain());
  oldDevice->expectSections({image.kinds.begin(), image.kinds.end()});
  ASSERT_EQ(deviceStartUpdate(handle, file.path().c_str()), 0);
  // The sections are encoded and the version check is out before the call
  // returns; no timer was started.
  EXPECT_THAT(oldDevice->log(), ElementsAre("version V 2 4 7"));
  EXPECT_EQ(device()->updateState(), kUpdateOldProtocol);
  EXPECT_EQ(scheduler.scheduledCount(), 0u);

  // The version check's pause ends at the first id 2 at or after 200 ms,
  // without any id 9.
  drive(198, 33, {kFirmwareTick, kPump});
  EXPECT_THAT(oldDevice->log(), ElementsAre("version V 2 4 7"));
  // Six ticks of 33 ms reach 198, still short of 200; this one step moves the clock to 231, the
  // first tick at or after 200, when the query follows.
  drive(33, 33, {kFirmwareTick, kPump});
  ASSERT_GE(oldDevice->log().size(), 2u);
  EXPECT_EQ(oldDevice->log()[1], "query");

  // Ticks every 33 ms up to 60 s are the budget in which the whole update must finish.
  drive(60000, 33, {kFirmwareTick, kPump});
  EXPECT_THAT(oldDevice->problems(), IsEmpty());
  ASSERT_TRUE(oldDevice->jumped());
  // Each section the device rebuilt must match the image's bytes for that kind.
  for (const int kind : {0, 1, 2, 16}) EXPECT_EQ(oldDevice->rebuiltSections().at(kind), image.kinds.at(kind));
  // Exactly one ending is reported: status 0, both values 170, kind 2.
  EXPECT_THAT(endings(), ElementsAre(Process{0, 170, 170, 2}));
  EXPECT_EQ(device()->updateState(), kUpdateIdle);
  EXPECT_TRUE(queuedMessageGoesOut());
}

TEST_F(HostDrivenUpdate, AVersionCheckPauseHoldsTheDevicesAnswersUntilTheTickAfterItIsDue) {
  TempFirmwareFile file(image.plain());
  ASSERT_EQ(deviceStartUpdate(handle, file.path().c_str()), 0);
  drive(231, 33, {kFirmwareTick});  // query out, answer in, location out ...
  // Each header's acknowledgement brings a version check and 200 ms in
  // which nothing more goes out, however often id 2 comes.
  drive(3000, 33, {kFirmwareTick});
  const auto log = oldDevice->log();
  // The search starts after the first entry, the check sent by the start call itself, so it finds
  // the first check that follows a header's acknowledgement.
  const auto firstCheck = std::find(log.begin() + 1, log.end(), "version V 2 4 7");
  ASSERT_NE(firstCheck, log.end());
  ASSERT_NE(firstCheck + 1, log.end());
  EXPECT_EQ(*(firstCheck + 1), "data 0");
  const auto messages = midi.receivedByDevice();
  std::int64_t checkAt = -1;
  std::int64_t dataAt = -1;
  for (const auto& frame : messages) {
    // Frames stamped at time 0 are skipped, which leaves out those sent by the start call before
    // any tick; the first later 11-byte frame with 0x0B at index 3 gives the check's time.
    if (frame.bytes.size() == 11 && frame.bytes[3] == 0x0B && checkAt < 0 && frame.timeMs > 0) checkAt = frame.timeMs;
    if (checkAt >= 0 && frame.bytes.size() > 4 && frame.bytes[3] == 0x04) {
      dataAt = frame.timeMs;
      break;
    }
  }
  ASSERT_GE(checkAt, 0);
  // The data must wait out the 200 ms pause but come within one more tick: a check at 264 allows
  // data from 464 up to 496.
  EXPECT_GE(dataAt - checkAt, 200);
  EXPECT_LT(dataAt - checkAt, 200 + 33);
}

// A test's name and the function that builds the refused file's bytes from the fixture's image.
struct RefusedFile {
  const char* name;
  ByteVector (*bytes)(const UpdateImage&);
};

class HostDrivenRefusedFile : public HostDrivenUpdate, public ::testing::WithParamInterface<RefusedFile> {};

// Each file must be refused with -2 by both start calls, leaving the device idle, the old
// responder's log empty, no process message and the queue still sending.
TEST_P(HostDrivenRefusedFile, IsAnsweredMinusTwoAndLeavesTheQueueWorking) {
  TempFirmwareFile file(GetParam().bytes(image));
  EXPECT_EQ(deviceStartUpdate(handle, file.path().c_str()), -2);
  EXPECT_EQ(device()->updateState(), kUpdateIdle);
  EXPECT_EQ(deviceStartBoot(handle, file.path().c_str()), -2);
  EXPECT_EQ(device()->updateState(), kUpdateIdle);
  EXPECT_THAT(oldDevice->log(), IsEmpty());
  EXPECT_THAT(processMessages(), IsEmpty());
  EXPECT_TRUE(queuedMessageGoesOut());
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostDrivenRefusedFile,
    ::testing::Values(RefusedFile{"Container", [](const UpdateImage& i) { return i.container(true); }},
                      RefusedFile{"UncompressedContainer", [](const UpdateImage& i) { return i.container(false); }},
                      RefusedFile{"BadChecksum",
                                  [](const UpdateImage& i) {
                                    auto bytes = i.plain();
                                    // Flipping the last byte's lowest bit is the only change to an
                                    // otherwise valid plain image.
                                    bytes.back() ^= 0x01;
                                    return bytes;
                                  }},
                      RefusedFile{"NotFirmware", [](const UpdateImage&) { return ByteVector(200, 0x33); }},
                      RefusedFile{"Empty", [](const UpdateImage&) { return ByteVector(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostDrivenUpdate, StartCallsAnswerForBadHandlesPathsAndARunningUpdate) {
  TempFirmwareFile file(image.plain());
  EXPECT_EQ(deviceStartUpdate(nullptr, file.path().c_str()), -1);
  EXPECT_EQ(deviceStartBoot(nullptr, file.path().c_str()), -1);
  // An empty path, a file that does not exist, and a folder instead of a file.
  for (const std::string& path : {std::string(), file.path() + ".missing",
                                  file.file().getParentDirectory().getFullPathName().toStdString()}) {
    EXPECT_EQ(deviceStartUpdate(handle, path.c_str()), -2) << path;
    EXPECT_EQ(deviceStartBoot(handle, path.c_str()), -2) << path;
  }
  EXPECT_EQ(device()->updateState(), kUpdateIdle);

  bootDevice->addFault({virt::BootFault::Silent, 0, -1});
  ASSERT_EQ(deviceStartBoot(handle, file.path().c_str()), -4);
  // With a boot update running, the firmware start answers -1 and the state stays at boot.
  EXPECT_EQ(deviceStartUpdate(handle, file.path().c_str()), -1);  // busy
  EXPECT_EQ(device()->updateState(), kUpdateBoot);
  EXPECT_THAT(oldDevice->log(), IsEmpty());
}

class HostDrivenBoot : public HostDrivenUpdate, public ::testing::WithParamInterface<int> {};

// The same boot update is driven by one id per instance; 5000 ms in 33 ms steps is 152 ticks.
TEST_P(HostDrivenBoot, UpdateDrivenByOneIdCompletes) {
  TempFirmwareFile file(image.plain());
  bootDevice->expectParts({image.bootParts.begin(), image.bootParts.end()});
  ASSERT_EQ(deviceStartBoot(handle, file.path().c_str()), -4);
  EXPECT_EQ(device()->updateState(), kUpdateBoot);
  drive(5000, 33, {GetParam()});
  EXPECT_THAT(bootDevice->problems(), IsEmpty());
  // Both checked boot parts must come back from the device byte for byte.
  EXPECT_EQ(bootDevice->rebuiltParts().at(0x80), image.bootParts.at(0x80));
  EXPECT_EQ(bootDevice->rebuiltParts().at(0x81), image.bootParts.at(0x81));
  // One ending: status 0, values 0, kind 1.
  EXPECT_THAT(endings(), ElementsAre(Process{0, 0, 0, 1}));
  EXPECT_EQ(device()->updateState(), kUpdateIdle);
  EXPECT_TRUE(queuedMessageGoesOut());
}

// Id 9 runs the boot timer on the library's scheduler; id 1 ticks it directly.
INSTANTIATE_TEST_SUITE_P(Ids, HostDrivenBoot, ::testing::Values(ZrFlavour::kHostTickId, 1),
                         [](const auto& info) { return info.param == 1 ? "IdOne" : "IdNine"; });

TEST_F(HostDrivenUpdate, BootDuringAnOldProtocolUpdateIsRefusedAndQueuesNothing) {
  TempFirmwareFile file(image.plain());
  ASSERT_EQ(deviceStartUpdate(handle, file.path().c_str()), 0);
  EXPECT_EQ(deviceStartBoot(handle, file.path().c_str()), -1);
  // The refused boot leaves no job queued, the old-protocol update in place and no timer
  // scheduled; 500 ms of ids 9 and 1 then bring no boot traffic.
  EXPECT_EQ(device()->bootUpdater().status().jobsLeft, 0u);
  EXPECT_EQ(device()->updateState(), kUpdateOldProtocol);
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
  drive(500, 33, {kHostTick, kBootTick});
  EXPECT_THAT(bootDevice->log(), IsEmpty());
}

TEST_F(HostDrivenUpdate, BootOfAnImageWithoutBootPartsIsRefused) {
  // An image with a single section of kind 0 and no boot parts.
  UpdateImage noBoot;
  noBoot.kinds[0] = patternBytes(10, 1);
  TempFirmwareFile file(noBoot.plain());
  EXPECT_EQ(deviceStartBoot(handle, file.path().c_str()), -1);
  EXPECT_EQ(device()->updateState(), kUpdateIdle);
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
  EXPECT_TRUE(queuedMessageGoesOut());
}

TEST_F(HostDrivenUpdate, BootStartedAgainRestartsItsTimer) {
  TempFirmwareFile file(image.plain());
  bootDevice->addFault({virt::BootFault::Silent, 0, -1});
  ASSERT_EQ(deviceStartBoot(handle, file.path().c_str()), -4);
  drive(330, 33, {kHostTick});
  // Ten id-9 ticks (330 ms) after the first start, a second start must leave one scheduled timer
  // at 33 ms and both jobs pending again.
  ASSERT_EQ(deviceStartBoot(handle, file.path().c_str()), -4);
  EXPECT_EQ(device()->updateState(), kUpdateBoot);
  EXPECT_EQ(device()->getTimerInterval(ZrMIDIDevice::kBootTimer), 33);
  EXPECT_EQ(scheduler.scheduledCount(), 1u);
  EXPECT_EQ(device()->bootUpdater().status().jobsLeft, 2u);
}

}  // namespace
}  // namespace zr::test
