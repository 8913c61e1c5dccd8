// Both firmware updates through the C interface, against the virtual device
// in update mode, with timers in virtual time: what the device receives and
// rebuilds, the process messages the host gets, and how the updates exclude
// each other and the send queue.

#include "ZrUSBTools.h"
#include "link/ZrLibraryRuntime.h"
#include "link/ZrMIDIDevice.h"
#include "support/PortMessageRecorder.h"
#include "update/UpdateTestSupport.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zr {
namespace {

using test::TempFirmwareFile;
using test::UpdateImage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Process = std::array<std::int64_t, 4>;

// Name under which both the in and out ports of the virtual device are found.
constexpr const char* kName = "Korvane II PRO";
// Context registered for process messages; every process message must echo it in element 1.
constexpr std::int64_t kProcessContext = 0x0123456789ABCDEF;
// Send port registered for the connection in SetUp.
constexpr ZrPort kPort = 0x7000000000000077;

// The scan callback stores the first matching index here, or -1 when there is none; SetUp reads it
// right after each scan.
int found = -1;
void first(int* indices, int count) { found = count > 0 ? indices[0] : -1; }

// Connects the library to the virtual MIDI device in update mode and attaches responders for both
// update protocols, with all timers on the virtual scheduler.
class UpdateExports : public ::testing::Test {
protected:
  void SetUp() override {
    scanInDevice(kName, &first);
    // Kept before the output scan overwrites found.
    const int in = found;
    scanOutDevice(kName, &first);
    handle = connectDevice(in, found, "97", 1, 2, 3);
    ASSERT_NE(handle, nullptr);
    registerSendPort(handle, kPort);
    ASSERT_EQ(deviceProcessCallback(handle, kProcessContext), 0);
    // Responders are attached after connecting; a test that swaps oldDevice must attach the new
    // one itself.
    midi.setOldUpdateResponder(oldDevice);
    midi.setBootResponder(bootDevice);
  }

  // Tests that disconnect, or whose device re-plugs, set handle to null so it is not disconnected
  // twice.
  void TearDown() override {
    if (handle != nullptr)
      disConnectDevice(handle);
  }

  // Finds the library's device object by the handle's pointer value; the result may be null, which
  // the start helpers check.
  std::shared_ptr<ZrMIDIDevice> device() {
    return ZrLibraryRuntime::instance().manager().find(
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)));
  }

  // The exports, then a wait for the loader thread, so that virtual time
  // starts with the update's hand-over.
  int startUpdate(const std::string& path) {
    const int result = deviceStartUpdate(handle, path.c_str());
    if (auto d = device())
      d->firmware().waitForLoadStep();
    return result;
  }
  int startBoot(const std::string& path) {
    const int result = deviceStartBoot(handle, path.c_str());
    if (auto d = device())
      d->bootUpdater().waitForLoadStep();
    return result;
  }

  // Each millisecond, flushInput hands the device's replies to the library.
  void run(std::int64_t ms) {
    for (std::int64_t t = 0; t < ms; ++t) {
      scheduler.advance(1);
      midi.flushInput();
    }
  }

  // Values a, b, c, d of every process message, checking its frame.
  std::vector<Process> processMessages() {
    std::vector<Process> out;
    for (const auto& m : host.messages()) {
      // Element 0 is the message shape; messages of other shapes are skipped.
      if (m.elements.empty() || m.elements[0].value != ZR_PORT_SHAPE_PROCESS)
        continue;
      // Seven elements: shape, context, one unchecked element, then the four values.
      EXPECT_EQ(m.elements.size(), 7u);
      EXPECT_EQ(m.elements[1].value, kProcessContext);
      out.push_back({m.elements[3].value, m.elements[4].value, m.elements[5].value, m.elements[6].value});
    }
    return out;
  }

  // Drops progress (first value 1), leaving completions and failures.
  std::vector<Process> endings() {
    std::vector<Process> out;
    for (const auto& p : processMessages())
      if (p[0] != 1)
        out.push_back(p);
    return out;
  }

  virt::VirtualScheduler scheduler;
  virt::VirtualMidiDevice midi;
  // Puts the virtual scheduler and MIDI device into the library for the fixture's lifetime; it is
  // declared after both so that they exist first.
  ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  test::PortMessageRecorder host;
  std::shared_ptr<virt::VirtualOldUpdateResponder> oldDevice = std::make_shared<virt::VirtualOldUpdateResponder>();
  std::shared_ptr<virt::VirtualBootResponder> bootDevice = std::make_shared<virt::VirtualBootResponder>();
  ZrDeviceHandle handle = nullptr;
  const UpdateImage image = test::multiSectionImage();
};

TEST_F(UpdateExports, FirmwareUpdateRunsToTheJumpAndHoldsTheSendQueueUntilThen) {
  TempFirmwareFile file(image.container(true));
  oldDevice->expectSections({image.kinds.begin(), image.kinds.end()});
  bool replugged = false;
  oldDevice->setJumpHook([&] {
    // The device restarts in normal mode with new ports.
    midi.setOldUpdateResponder(nullptr);
    midi.unplugDevice();
    midi.plugDevice();
    replugged = true;
  });
  ASSERT_EQ(startUpdate(file.path()), 0);
  // updateState is 2 while the firmware update runs, 1 during a boot update, and 0 when neither
  // runs.
  EXPECT_EQ(device()->updateState(), 2);
  // A message queued meanwhile waits for the update.
  const std::uint8_t body[] = {1, 2, 3};
  // Sent while the update holds the send queue; a second in, it is still waiting.
  ASSERT_GE(sendMidiMessage(handle, 0x11000001, body, 3, 0x12), 0);
  run(1000);
  EXPECT_EQ(device()->queuedMessageCount(), 1u);
  run(2000);

  EXPECT_THAT(oldDevice->problems(), IsEmpty());
  ASSERT_TRUE(oldDevice->jumped());
  for (const int kind : {0, 1, 2, 16})
    EXPECT_EQ(oldDevice->rebuiltSections().at(kind), image.kinds.at(kind));
  const auto processes = processMessages();
  // The same 170 frames as in the old-protocol tests, so there are 171 process messages counting
  // the completion.
  const std::int64_t total = 170;
  ASSERT_EQ(processes.size(), static_cast<std::size_t>(total) + 1);
  EXPECT_EQ(processes.front(), (Process{1, 0, total, 2}));
  EXPECT_EQ(processes[100], (Process{1, 100, total, 2}));
  EXPECT_EQ(processes.back(), (Process{0, total, total, 2}));
  EXPECT_EQ(device()->updateState(), 0);
  EXPECT_TRUE(replugged);
  // The re-plugged device has new ports: the old connection is gone.
  EXPECT_FALSE(checkDeviceConnecting(handle));
  // Nulling the handle keeps TearDown from disconnecting the stale connection.
  handle = nullptr;
}

TEST_F(UpdateExports, FirmwareUpdateAnswersForBadHandlesPathsAndARunningBootUpdate) {
  TempFirmwareFile file(image.plain());
  // A null handle gives -1. A null, empty, missing or directory path gives -2. None of them starts
  // anything.
  EXPECT_EQ(deviceStartUpdate(nullptr, file.path().c_str()), -1);
  EXPECT_EQ(deviceStartUpdate(handle, nullptr), -2);
  EXPECT_EQ(deviceStartUpdate(handle, ""), -2);
  EXPECT_EQ(deviceStartUpdate(handle, (file.path() + ".missing").c_str()), -2);
  EXPECT_EQ(deviceStartUpdate(handle, file.file().getParentDirectory().getFullPathName().toRawUTF8()), -2);
  EXPECT_EQ(device()->updateState(), 0);

  bootDevice->addFault({virt::BootFault::Silent, 0, -1});  // keeps the boot update running
  ASSERT_EQ(startBoot(file.path()), 0);
  run(10);
  ASSERT_EQ(device()->updateState(), 1);
  // While the boot update runs, the firmware update answers -1, the state stays 1, and the
  // old-protocol device hears nothing.
  EXPECT_EQ(deviceStartUpdate(handle, file.path().c_str()), -1);
  EXPECT_EQ(device()->updateState(), 1);
  EXPECT_THAT(oldDevice->log(), IsEmpty());
}

TEST_F(UpdateExports, SilentBootCodeFailsTheUpdateAndFreesTheQueue) {
  TempFirmwareFile file(image.plain());
  // The same timeout as in the updater test, now seen as a process message; afterwards the state
  // is back to 0.
  oldDevice = std::make_shared<virt::VirtualOldUpdateResponder>(virt::OldUpdateScript{.silent = true});
  midi.setOldUpdateResponder(oldDevice);
  ASSERT_EQ(startUpdate(file.path()), 0);
  run(3300);
  EXPECT_THAT(endings(), IsEmpty());
  run(100);
  EXPECT_THAT(endings(), ElementsAre(Process{-1, 0, 0, 2}));
  EXPECT_EQ(device()->updateState(), 0);
}

TEST_F(UpdateExports, HostDrivenTimerTwoRunsTheUpdaterThroughTimerCallback) {
  TempFirmwareFile file(image.plain());
  oldDevice = std::make_shared<virt::VirtualOldUpdateResponder>(virt::OldUpdateScript{.silent = true});
  midi.setOldUpdateResponder(oldDevice);
  ASSERT_EQ(startUpdate(file.path()), 0);
  device()->firmware().waitForLoadStep();
  scheduler.advance(0);  // the load step's hand-over; no timer tick yet
  // With the virtual timer stopped, only timerCallback(handle, 2) moves the updater. 100 calls
  // give ten queries and no ending, and the 101st gives the failure, matching the 101 ticks of the
  // timed case.
  device()->firmware().stopTimer(ZrFirmware::kTimerId);
  for (int tick = 0; tick < 100; ++tick)
    timerCallback(handle, 2);
  EXPECT_EQ(oldDevice->log(), std::vector<std::string>(10, "query"));
  EXPECT_THAT(endings(), IsEmpty());
  timerCallback(handle, 2);
  EXPECT_THAT(endings(), ElementsAre(Process{-1, 0, 0, 2}));
}

TEST_F(UpdateExports, BootUpdateSendsBothPartsThroughTheDeviceAndItsAcknowledgements) {
  TempFirmwareFile file(image.plain());
  bootDevice->expectParts({image.bootParts.begin(), image.bootParts.end()});
  ASSERT_EQ(startBoot(file.path()), 0);
  run(3000);
  // Each part logs its type, block count and byte size: 0x80 = 128 in 2 blocks for 1025 bytes,
  // 0x81 = 129 in 3 for 3000. The five blocks give progress 0 to 4 of 5; the completion carries
  // zeros and 1 as its last value.
  EXPECT_THAT(bootDevice->log(), ElementsAre("info 128 2 1025", "block 0", "block 1", "end 2", "info 129 3 3000",
                                             "block 0", "block 1", "block 2", "end 3"));
  EXPECT_THAT(bootDevice->problems(), IsEmpty());
  EXPECT_EQ(bootDevice->rebuiltParts().at(0x80), image.bootParts.at(0x80));
  EXPECT_EQ(bootDevice->rebuiltParts().at(0x81), image.bootParts.at(0x81));
  EXPECT_THAT(processMessages(), ElementsAre(Process{1, 0, 5, 1}, Process{1, 1, 5, 1}, Process{1, 2, 5, 1},
                                             Process{1, 3, 5, 1}, Process{1, 4, 5, 1}, Process{0, 0, 0, 1}));
  EXPECT_EQ(device()->updateState(), 0);
}

TEST_F(UpdateExports, BootUpdateRefusedOrUnusableReportsFailure) {
  TempFirmwareFile file(image.plain());
  bootDevice->addFault({virt::BootFault::Refuse, 0});
  ASSERT_EQ(startBoot(file.path()), 0);
  run(500);
  // The refusal ends the boot update with one failure message and frees the state.
  EXPECT_THAT(processMessages(), ElementsAre(Process{-1, 0, 0, 1}));
  EXPECT_EQ(device()->updateState(), 0);

  UpdateImage noBoot;
  noBoot.kinds[0] = test::patternBytes(10, 1);
  TempFirmwareFile other(noBoot.plain());
  // Cleared so the second run's messages are checked on their own.
  host.clear();
  ASSERT_EQ(startBoot(other.path()), 0);
  run(100);
  // An image without boot parts fails the same way.
  EXPECT_THAT(processMessages(), ElementsAre(Process{-1, 0, 0, 1}));

  EXPECT_EQ(deviceStartBoot(nullptr, file.path().c_str()), -1);
  EXPECT_EQ(deviceStartBoot(handle, ""), -2);
}

TEST_F(UpdateExports, BootUpdateIsRefusedWhileTheFirmwareUpdateRuns) {
  TempFirmwareFile file(image.plain());
  oldDevice = std::make_shared<virt::VirtualOldUpdateResponder>(virt::OldUpdateScript{.silent = true});
  midi.setOldUpdateResponder(oldDevice);
  ASSERT_EQ(startUpdate(file.path()), 0);
  // -1 while the firmware update holds the device; the boot device never hears anything.
  EXPECT_EQ(deviceStartBoot(handle, file.path().c_str()), -1);
  run(500);
  EXPECT_THAT(bootDevice->log(), IsEmpty());
  EXPECT_EQ(device()->updateState(), 2);
}

TEST_F(UpdateExports, BootCheckComparesTheFileWithTheDeviceVersions) {
  UpdateImage versioned;
  // A 60-byte boot part carrying the version text at offset 48; the container holds only this
  // part.
  versioned.bootParts[0x80] = test::ByteVector(60, 0);
  const char* text = "V2.1.0";
  std::copy(text, text + 6, versioned.bootParts[0x80].begin() + 48);
  TempFirmwareFile file(versioned.container(false));
  const auto check = [&](std::array<int, 8> v) {
    return checkDeviceNeedUpdateBoot(handle, file.path().c_str(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  };
  // The file carries 2.1.0. A device at 2.0.9 needs the update and one at 2.1.0 does not, a
  // non-zero first value makes it needed again, and 3.0.0 does not need it.
  EXPECT_TRUE(check({0, 2, 0, 9, 0, 0, 0, 0}));
  EXPECT_FALSE(check({0, 2, 1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(check({66, 2, 1, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(check({0, 3, 0, 0, 66, 0, 0, 0}));  // part B carries no version
  // The eight values of the last check are kept as the device versions.
  EXPECT_EQ(device()->firmware().deviceVersions(), (std::array<std::int32_t, 8>{0, 3, 0, 0, 66, 0, 0, 0}));
  // A null handle or a missing file answers false.
  EXPECT_FALSE(checkDeviceNeedUpdateBoot(nullptr, file.path().c_str(), 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_FALSE(checkDeviceNeedUpdateBoot(handle, (file.path() + ".missing").c_str(), 0, 9, 9, 9, 0, 0, 0, 0));
}

TEST_F(UpdateExports, DisconnectDuringTheFirmwareUpdatePostsNothingMore) {
  TempFirmwareFile file(image.plain());
  ASSERT_EQ(startUpdate(file.path()), 0);
  run(600);
  // Some progress was posted before the disconnect.
  ASSERT_FALSE(processMessages().empty());
  disConnectDevice(handle);
  handle = nullptr;
  const auto before = host.messages().size();
  run(3000);
  // Nothing reaches the host after the disconnect, and the jump never comes.
  EXPECT_EQ(host.messages().size(), before);
  EXPECT_FALSE(oldDevice->jumped());
}

TEST_F(UpdateExports, DisconnectWhileTheLoadStepRunsNeverStartsTheUpdate) {
  TempFirmwareFile file(image.container(true));
  // deviceStartUpdate is called directly, without waiting, so the disconnect can land during the
  // load step; meanwhile the boot start is refused with -1.
  ASSERT_EQ(deviceStartUpdate(handle, file.path().c_str()), 0);
  ASSERT_EQ(deviceStartBoot(handle, file.path().c_str()), -1);
  disConnectDevice(handle);
  handle = nullptr;
  run(500);
  EXPECT_THAT(host.messages(), IsEmpty());
  EXPECT_THAT(oldDevice->log(), IsEmpty());
}

TEST_F(UpdateExports, DisconnectDuringTheBootUpdatePostsNothingMore) {
  TempFirmwareFile file(image.plain());
  ASSERT_EQ(startBoot(file.path()), 0);
  run(300);
  ASSERT_FALSE(processMessages().empty());
  disConnectDevice(handle);
  handle = nullptr;
  const auto before = host.messages().size();
  // Frames the device had received by the disconnect; none are added after it.
  const auto frames = midi.receivedByDevice().size();
  run(2000);
  EXPECT_EQ(host.messages().size(), before);
  EXPECT_EQ(midi.receivedByDevice().size(), frames);
}

}  // namespace
}  // namespace zr
