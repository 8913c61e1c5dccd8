// The device-link functions of the C interface, driven against the virtual
// device with timers in virtual time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PortMessageRecorder.h"
#include "ZrUSBTools.h"
#include "link/ZrLibraryRuntime.h"
#include "link/ZrMIDIDevice.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

namespace zr {
namespace {

using test::PortMessageRecorder;
using test::PostedMessage;
using virt::VirtualMidiDevice;
using virt::VirtualScheduler;

// Name of the virtual device's own ports. The scan cases show that it also matches a longer port
// name written in capitals.
constexpr const char* kName = "Korvane II PRO";
// The two contexts differ in both 32-bit halves, so the checks on element 1 of data and state
// messages cover the full 64-bit value.
constexpr std::int64_t kDataContext = 0x1111222233334444;
constexpr std::int64_t kStateContext = 0x5555666677778888;
// This value is passed through connectDevice, but no test here reads it back.
constexpr std::int64_t kSendContext = 0x99;
// Bits are set above the low 32, so the check on a posted message's port covers all 64 bits.
constexpr ZrPort kPort = 0x7000000000000042;

// These are globals because the scan exports take a plain function pointer, and a plain function
// pointer cannot capture test state.
std::vector<int> scanned;
int scanCalls = 0;
// Starts at -1 so that a reported count of 0 can be told apart from no call at all.
int lastCount = -1;

// Records one scan answer. With a count of 0 the range is empty, so the index array is never read.
void collect(int* indices, int count) {
  ++scanCalls;
  lastCount = count;
  scanned.assign(indices, indices + count);
}

// Clears the shared state first, so a result left over from an earlier scan cannot pass. Each scan
// must answer exactly once, even when nothing matches.
std::vector<int> scanIn(const char* filter) {
  scanned.clear();
  scanCalls = 0;
  scanInDevice(filter, &collect);
  EXPECT_EQ(scanCalls, 1);
  return scanned;
}

std::vector<int> scanOut(const char* filter) {
  scanned.clear();
  scanCalls = 0;
  scanOutDevice(filter, &collect);
  EXPECT_EQ(scanCalls, 1);
  return scanned;
}

// Turns the opaque handle into the 64-bit integer that posted messages carry in element 2. The
// manager lookup in object() uses the same integer.
std::int64_t deviceValue(ZrDeviceHandle handle) {
  return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// The seams are built from scheduler and midi, and members are constructed in declaration order,
// so those two must stay declared above seams. The host member records every posted message for
// messages() to read back.
class Connection : public ::testing::Test {
protected:
  VirtualScheduler scheduler;
  VirtualMidiDevice midi;
  ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  PortMessageRecorder host;

  // Connects the device's own ports and registers the port, as the host does.
  ZrDeviceHandle connect(std::int64_t stateContext = kStateContext) {
    // Uses the first input and first output whose names match kName. If either list is empty it
    // returns null without calling connectDevice.
    const auto in = scanIn(kName);
    const auto out = scanOut(kName);
    if (in.empty() || out.empty()) return nullptr;
    ZrDeviceHandle handle = connectDevice(in.front(), out.front(), "97", kDataContext, stateContext, kSendContext);
    // The port is registered only after a successful connect. Tests that need a device with no
    // port call connectDevice directly.
    if (handle != nullptr) registerSendPort(handle, kPort);
    return handle;
  }

  // Gives the device object itself, so tests can drive reciveMidiData and reportProcess as if
  // traffic had arrived.
  std::shared_ptr<ZrMIDIDevice> object(ZrDeviceHandle handle) {
    return ZrLibraryRuntime::instance().manager().find(static_cast<std::uint64_t>(deviceValue(handle)));
  }
};

// ---- scans ---------------------------------------------------------------------

struct ScanCase {
  // The case name, which also names the generated test.
  const char* name;
  const char* filter;
  // The expected indices in the order the system lists the ports.
  std::vector<int> inputs;
  std::vector<int> outputs;
};

class ConnectionScan : public Connection, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ConnectionScan, ReportsMatchingPortsInSystemOrder) {
  // Inputs:  0 Korvane II PRO, 1 USB Synth, 2 KORVANE II PRO MIDI 2
  // Outputs: 0 Korvane II PRO, 1 Zelphy II Stomp, 2 USB Synth
  midi.addInputPort("USB Synth");
  // Added after the device's own port 0, so this becomes input 2. Its longer, upper-case name
  // still matches the device filter.
  midi.addInputPort("KORVANE II PRO MIDI 2");
  midi.addOutputPort("Zelphy II Stomp");
  midi.addOutputPort("USB Synth");

  // The scan must return exactly the expected indices, in system order and with no extra entries.
  EXPECT_EQ(scanIn(GetParam().filter), GetParam().inputs);
  EXPECT_EQ(scanOut(GetParam().filter), GetParam().outputs);
}

// ExactName expects inputs {0, 2}: input 2 matches although its name is longer and in capitals, so
// matching ignores case and does not need the whole name. An empty or null filter matches every
// port. "Zelphy" picks only output 1.
INSTANTIATE_TEST_SUITE_P(Filters, ConnectionScan,
                         ::testing::Values(ScanCase{"ExactName", "Korvane II PRO", {0, 2}, {0}},
                                           ScanCase{"OtherLetterCase", "korvane ii pro", {0, 2}, {0}},
                                           ScanCase{"Empty", "", {0, 1, 2}, {0, 1, 2}},
                                           ScanCase{"Null", nullptr, {0, 1, 2}, {0, 1, 2}},
                                           ScanCase{"SiblingModel", "Zelphy", {}, {1}},
                                           ScanCase{"NoneMatching", "Nothing like it", {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Connection, ScanWithNoPortAtAllAnswersOnceWithCountZero) {
  // Leaves neither input nor output ports.
  midi.unplugDevice();
  // Runs the same checks on both exports through one function pointer.
  for (const auto scan : {&scanInDevice, &scanOutDevice}) {
    scanCalls = 0;
    lastCount = -1;
    scan(kName, &collect);
    EXPECT_EQ(scanCalls, 1);
    EXPECT_EQ(lastCount, 0);
  }
}

// Passes if both calls simply return. A null callback must not be called.
TEST_F(Connection, ScanWithNullCallbackDoesNothing) {
  scanInDevice(kName, nullptr);
  scanOutDevice(kName, nullptr);
}

// ---- connecting --------------------------------------------------------------

TEST_F(Connection, ConnectOpensBothPortsAndListsTheDevice) {
  ZrDeviceHandle handle = connect();
  ASSERT_NE(handle, nullptr);
  // Exactly one port per direction is open, so connecting opens only the two chosen ports.
  EXPECT_EQ(midi.openInputCount(), 1u);
  EXPECT_EQ(midi.openOutputCount(), 1u);
  ASSERT_NE(object(handle), nullptr);
  EXPECT_EQ(object(handle)->productId(), "97");
  EXPECT_EQ(ZrLibraryRuntime::instance().manager().devices().size(), 1u);
  EXPECT_TRUE(checkDeviceConnecting(handle));
  // Connecting itself posts nothing to the host.
  EXPECT_TRUE(host.messages().empty());
}

// The first handle is disconnected before the second connect. Even so, the new handle differs, and
// the old one is rejected: setDeviceCompress gives 0 for an unknown handle and 1 for a known one.
TEST_F(Connection, HandlesAreNeverReused) {
  ZrDeviceHandle first = connect();
  disConnectDevice(first);
  ZrDeviceHandle second = connect();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(setDeviceCompress(first, 1), 0);
  EXPECT_EQ(setDeviceCompress(second, 1), 1);
}

// The refuse flags make the virtual ports fail to open. The indices go unchanged to connectDevice.
struct RefusalCase {
  const char* what;  // also the test's name
  bool refuseInput;
  bool refuseOutput;
  int inputIndex;
  int outputIndex;
};

class ConnectionRefused : public Connection, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ConnectionRefused, GivesNullHandleAndLeavesNothingOpen) {
  const RefusalCase& c = GetParam();
  midi.setRefuseOpen(midi.deviceInput(), c.refuseInput);
  midi.setRefuseOpen(midi.deviceOutput(), c.refuseOutput);

  // Whichever side did open before the failure must be closed again, so both open counts read 0
  // below.
  EXPECT_EQ(connectDevice(c.inputIndex, c.outputIndex, "97", kDataContext, kStateContext, kSendContext), nullptr)
      << c.what;
  EXPECT_EQ(midi.openInputCount(), 0u) << c.what;
  EXPECT_EQ(midi.openOutputCount(), 0u) << c.what;
  EXPECT_TRUE(ZrLibraryRuntime::instance().manager().devices().empty()) << c.what;
  // Unlike disConnectDevice, which queues the release for later (see
  // DisconnectStopsPostsAtOnceAndFreesTheDeviceLater), a failed connect leaves no task queued.
  EXPECT_EQ(scheduler.scheduledCount(), 0u) << c.what;  // freed at once, nothing deferred
  EXPECT_TRUE(host.messages().empty()) << c.what;
}

// Only one port exists per direction here, so index 5 lies outside the input list and -1 is below
// the output list.
INSTANTIATE_TEST_SUITE_P(Ports, ConnectionRefused,
                         ::testing::Values(RefusalCase{"OutputRefuses", false, true, 0, 0},
                                           RefusalCase{"InputRefuses", true, false, 0, 0},
                                           RefusalCase{"BothRefuse", true, true, 0, 0},
                                           RefusalCase{"InputIndexOutsideTheList", false, false, 5, 0},
                                           RefusalCase{"OutputIndexNegative", false, false, 0, -1}),
                         [](const auto& info) { return std::string(info.param.what); });

// A refusal leaves no state behind. The next attempt opens exactly one output, so the refused
// attempt did not leave one open.
TEST_F(Connection, RetryAfterRefusalConnectsOnceThePortOpens) {
  midi.setRefuseOpen(midi.deviceOutput(), true);
  EXPECT_EQ(connect(), nullptr);
  midi.setRefuseOpen(midi.deviceOutput(), false);
  EXPECT_NE(connect(), nullptr);
  EXPECT_EQ(midi.openOutputCount(), 1u);
}

// ---- presence check ------------------------------------------------------------

struct UnplugCase {
  const char* what;
  // True unplugs the device's input port; false unplugs its output port.
  bool input;
};

class ConnectionUnplugged : public Connection, public ::testing::WithParamInterface<UnplugCase> {};

// Losing either side makes checkDeviceConnecting return false and post exactly one state message.
// That message holds four elements: the state shape as int32, the state context and the handle as
// int64, and -1 as int32.
TEST_P(ConnectionUnplugged, PostsOneStateMessageAndThenNothing) {
  ZrDeviceHandle handle = connect();
  ASSERT_NE(handle, nullptr);
  auto device = object(handle);
  // The object is kept alive through the device pointer, so later calls can still reach it after
  // the disconnect.
  midi.unplug(GetParam().input ? midi.deviceInput() : midi.deviceOutput());

  EXPECT_FALSE(checkDeviceConnecting(handle));

  const auto messages = host.messages();
  ASSERT_EQ(messages.size(), 1u);
  const PostedMessage& m = messages.front();
  EXPECT_EQ(m.port, kPort);
  ASSERT_EQ(m.elements.size(), 4u);
  EXPECT_EQ(m.elements[0].type, ZrCObject_kInt32);
  EXPECT_EQ(m.elements[0].value, ZR_PORT_SHAPE_STATE);
  EXPECT_EQ(m.elements[1].type, ZrCObject_kInt64);
  EXPECT_EQ(m.elements[1].value, kStateContext);
  EXPECT_EQ(m.elements[2].type, ZrCObject_kInt64);
  EXPECT_EQ(m.elements[2].value, deviceValue(handle));  // all 64 bits
  EXPECT_EQ(m.elements[3].type, ZrCObject_kInt32);
  EXPECT_EQ(m.elements[3].value, -1);

  // The host's usual follow-up, and anything later, posts nothing more.
  EXPECT_FALSE(checkDeviceConnecting(handle));
  // Disconnecting after the loss, then plugging the ports back in, does not revive the handle.
  disConnectDevice(handle);
  midi.plugDevice();
  EXPECT_FALSE(checkDeviceConnecting(handle));
  // Direct calls on the kept object post nothing once it is disconnected. The count stays at the
  // single state message.
  device->reciveMidiData(0x10000000, std::vector<std::uint8_t>{1, 2, 3}, 0x12);
  device->reportProcess(1, 2, 3, 2);
  EXPECT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(midi.openInputCount(), 0u);
  EXPECT_EQ(midi.openOutputCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ports, ConnectionUnplugged,
                         ::testing::Values(UnplugCase{"Input", true}, UnplugCase{"Output", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// Even when ports come back under the same name, the handle is still reported lost.
TEST_F(Connection, ReplugBetweenChecksStillCountsAsLost) {
  ZrDeviceHandle handle = connect();
  midi.unplugDevice();
  midi.plugDevice();  // new identifiers, as a re-plugged USB device gets
  EXPECT_FALSE(checkDeviceConnecting(handle));
}

TEST_F(Connection, LostDeviceWithoutStateContextOrPortPostsNothing) {
  // A state context of 0 turns state messages off for this device.
  ZrDeviceHandle noContext = connect(0);
  // A second device on the same indices is accepted. It has a state context, but no port is ever
  // registered for it.
  ZrDeviceHandle noPort = connectDevice(0, 0, "97", kDataContext, kStateContext, kSendContext);
  ASSERT_NE(noContext, nullptr);
  ASSERT_NE(noPort, nullptr);
  midi.unplugDevice();
  // Both handles are still reported lost. Only the posting is skipped.
  EXPECT_FALSE(checkDeviceConnecting(noContext));
  EXPECT_FALSE(checkDeviceConnecting(noPort));
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(Connection, PostWithoutBoundFunctionIsDropped) {
  ZrDeviceHandle handle = connect();
  // The table has the expected major version but no post function. It is still accepted, as the 0
  // result shows.
  const ZrApiData withoutPost{ZR_PORT_API_MAJOR, 0, nullptr};
  ASSERT_EQ(InitDartApiDL(&withoutPost), 0);
  midi.unplugDevice();

  // The loss is still reported to the caller. Only the message is dropped.
  EXPECT_FALSE(checkDeviceConnecting(handle));

  EXPECT_TRUE(host.messages().empty());
}

// ---- disconnecting -------------------------------------------------------------

TEST_F(Connection, DisconnectStopsPostsAtOnceAndFreesTheDeviceLater) {
  ZrDeviceHandle handle = connect();
  // The weak pointer watches when the library frees the object. The strong pointer lets the test
  // call the object after it is delisted.
  std::weak_ptr<ZrMIDIDevice> weak = object(handle);
  auto device = weak.lock();

  disConnectDevice(handle);
  // A second disconnect of the same handle is a no-op; the checks below would catch any change.
  disConnectDevice(handle);  // a second call does nothing

  // The same frame as VirtualFramesTest's HandshakeFrameIsFourteenBytes. With the ports closed it
  // must lead to no post.
  midi.inject({0xF0, 0x21, 0x25, 0x7E, 'K', 'Q', '-', '9', 0x11, 0x12, 0x00, 0x00, 0x00, 0xF7});
  midi.flushInput();
  device->reciveMidiData(0x12000000, {}, 0x11);
  device->reportState(-1);
  device->reportProcess(1, 1, 2, 2);
  EXPECT_TRUE(host.messages().empty());
  EXPECT_EQ(midi.openInputCount(), 0u);
  EXPECT_EQ(midi.openOutputCount(), 0u);
  EXPECT_TRUE(ZrLibraryRuntime::instance().manager().devices().empty());

  // After this reset, only the library's deferred release keeps the object alive.
  device.reset();
  // At 199 ms the object still exists. At 200 ms it is freed, so the release runs 200 ms after
  // disconnecting.
  scheduler.advance(199);
  EXPECT_FALSE(weak.expired());
  scheduler.advance(1);
  EXPECT_TRUE(weak.expired());
}

// ---- messages ----------------------------------------------------------------

TEST_F(Connection, ReplyIsPostedAsDataMessageWithItsBytes) {
  ZrDeviceHandle handle = connect();
  // The arguments are address, bytes, then type. In the message they appear as elements 3, 4 (plus
  // a length in 5) and 6.
  object(handle)->reciveMidiData(0x10000000, std::vector<std::uint8_t>{9, 8, 7}, 0x12);

  const auto messages = host.messages();
  ASSERT_EQ(messages.size(), 1u);
  const auto& e = messages.front().elements;
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].value, ZR_PORT_SHAPE_DATA);
  EXPECT_EQ(e[1].type, ZrCObject_kInt64);
  EXPECT_EQ(e[1].value, kDataContext);
  EXPECT_EQ(e[2].type, ZrCObject_kInt64);
  EXPECT_EQ(e[2].value, deviceValue(handle));
  EXPECT_EQ(e[3].type, ZrCObject_kInt32);
  EXPECT_EQ(e[3].value, 0x10000000);
  EXPECT_EQ(e[4].type, ZrCObject_kExternalBytes);
  EXPECT_EQ(e[4].bytes, (std::vector<std::uint8_t>{9, 8, 7}));
  // The bytes are handed over as external data with a finalizer, so whoever receives them frees
  // them.
  EXPECT_TRUE(e[4].hadFinalizer);
  EXPECT_EQ(e[5].type, ZrCObject_kInt32);
  // The length of the byte list, here 3.
  EXPECT_EQ(e[5].value, 3);
  EXPECT_EQ(e[6].type, ZrCObject_kInt32);
  EXPECT_EQ(e[6].value, 0x12);
}

TEST_F(Connection, RefusedReplyIsReleasedByTheLibrary) {
  // Under the leak checker a reply kept by nobody fails the run.
  ZrDeviceHandle handle = connect();
  // Makes every post fail, so the library still owns the 100 reply bytes and must free them
  // itself.
  host.setAccepting(false);
  object(handle)->reciveMidiData(0x10000000, std::vector<std::uint8_t>(100, 1), 0x12);
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(Connection, DeviceWithoutRegisteredPortPostsNothing) {
  ZrDeviceHandle handle = connectDevice(0, 0, "97", kDataContext, kStateContext, kSendContext);
  // Setting a process context succeeds (0) even though no port is registered.
  ASSERT_EQ(deviceProcessCallback(handle, 5), 0);
  object(handle)->reciveMidiData(0x10000000, std::vector<std::uint8_t>{1}, 0x12);
  object(handle)->reportProcess(1, 2, 3, 2);
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(Connection, ProcessMessagesCarryTheLatestContext) {
  ZrDeviceHandle handle = connect();
  // No process context has been set yet, so this report posts nothing.
  object(handle)->reportProcess(1, 2, 3, 2);  // no process callback yet
  // The context is wider than 32 bits, so the check below shows it is kept as a full int64.
  EXPECT_EQ(deviceProcessCallback(handle, 0x123456789A), 0);
  object(handle)->reportProcess(1, 5, 10, 2);
  EXPECT_EQ(deviceProcessCallback(handle, 77), 0);
  object(handle)->reportProcess(0, 10, 10, 1);
  // Setting the context again replaces it, and the object reports the latest value.
  EXPECT_EQ(object(handle)->processContext(), 77);

  const auto messages = host.messages();
  ASSERT_EQ(messages.size(), 2u);
  // Each message holds seven elements: the int32 value 2, the context and the handle as int64,
  // then the four reportProcess arguments in call order.
  const std::vector<std::int64_t> first = {2, 0x123456789A, deviceValue(handle), 1, 5, 10, 2};
  const std::vector<std::int64_t> second = {2, 77, deviceValue(handle), 0, 10, 10, 1};
  const std::vector<ZrCObjectType> kinds = {ZrCObject_kInt32, ZrCObject_kInt64, ZrCObject_kInt64, ZrCObject_kInt32,
                                            ZrCObject_kInt32, ZrCObject_kInt32, ZrCObject_kInt32};
  for (std::size_t m = 0; m < 2; ++m) {
    const auto& expected = m == 0 ? first : second;
    ASSERT_EQ(messages[m].elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(messages[m].elements[i].value, expected[i]) << "message " << m << " element " << i;
      EXPECT_EQ(messages[m].elements[i].type, kinds[i]) << "message " << m << " element " << i;
    }
  }
}

// ---- results of the other exports ---------------------------------------------

TEST_F(Connection, SetDeviceCompressTurnsCompressionOnOnlyForFlagOne) {
  ZrDeviceHandle handle = connect();
  // Flag 2 is tried after 1, so it must turn compression off again rather than be ignored. The
  // result is 1 for a known handle whatever the flag.
  for (const auto& [flag, on] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {-1, false}}) {
    EXPECT_EQ(setDeviceCompress(handle, flag), 1);
    EXPECT_EQ(object(handle)->compress(), on) << "flag " << flag;
  }
}

TEST_F(Connection, UpdateStartsCheckThePathBeforeAnythingElse) {
  ZrDeviceHandle handle = connect();
  const auto folder = std::filesystem::temp_directory_path();
  const auto file = folder / "zr-connection-test-firmware.bin";
  std::ofstream(file) << "firmware";
  for (auto* start : {&deviceStartUpdate, &deviceStartBoot}) {
    // -2 marks a bad path here. That covers null, empty, a file that does not exist, and a folder.
    // The handle is valid throughout.
    EXPECT_EQ(start(handle, nullptr), -2);
    EXPECT_EQ(start(handle, ""), -2);
    EXPECT_EQ(start(handle, (folder / "no-such-firmware.bin").c_str()), -2);
    EXPECT_EQ(start(handle, folder.c_str()), -2);
  }
  // With a real file and a known handle, this check returns false for these arguments.
  EXPECT_FALSE(checkDeviceNeedUpdateBoot(handle, file.c_str(), 1, 0, 0, 0, 1, 0, 0, 0));
  std::filesystem::remove(file);
}

// Packs five single-digit arguments into decimal places. 1011 means executeCallback passed 0, 1,
// 0, 1, 1 in that order.
long weigh(long a, long b, long c, long d, long e) { return a * 10000 + b * 1000 + c * 100 + d * 10 + e; }

TEST(ExecuteCallback, CallsTheFunctionWithFixedArguments) {
  EXPECT_EQ(executeCallback(&weigh), 1011);
  // With no function to call, the result is -1.
  EXPECT_EQ(executeCallback(nullptr), -1);
}

// ---- handles the library does not know -----------------------------------------

TEST_F(Connection, UnknownHandlesGetFailureValuesEverywhere) {
  ZrDeviceHandle live = connect();
  // Connected and then disconnected, so it stands for a handle the library once gave out.
  ZrDeviceHandle stale = connect();
  disConnectDevice(stale);
  const auto file = std::filesystem::temp_directory_path() / "zr-connection-test-handles.bin";
  std::ofstream(file) << "firmware";

  // Includes live + 7 and the device object's address. Rejecting both shows that only exact
  // handles are accepted and that a handle is not the object's address.
  const std::vector<std::pair<const char*, ZrDeviceHandle>> unknown = {
      {"null", nullptr},
      {"stale", stale},
      {"foreign", reinterpret_cast<ZrDeviceHandle>(std::uintptr_t{0x1234})},
      {"neighbour of a live token", reinterpret_cast<ZrDeviceHandle>(reinterpret_cast<std::uintptr_t>(live) + 7)},
      {"address of a live device", reinterpret_cast<ZrDeviceHandle>(object(live).get())},
  };
  const std::uint8_t payload[] = {1, 2, 3};
  // Every export must give its failure value for each unknown handle: -1, 0 or false. The void
  // ones must leave the live device alone.
  for (const auto& [what, h] : unknown) {
    // If this reached the live device, its port would change from kPort to 0x99, and the check
    // below would catch it.
    registerSendPort(h, 0x99);
    EXPECT_FALSE(checkDeviceConnecting(h)) << what;
    disConnectDevice(h);
    EXPECT_EQ(deviceProcessCallback(h, 1), -1) << what;
    // The live device has compression on after connecting. A stray flag 0 reaching it would turn
    // compression off and show at the check below.
    EXPECT_EQ(setDeviceCompress(h, 0), 0) << what;
    EXPECT_EQ(sendMidiMessage(h, 0x10000000, payload, 3, 0x12), -1) << what;
    // Timer ids 0 and 2 are fired with an unknown handle. They must reach no device.
    timerCallback(h, 0);
    timerCallback(h, 2);
    EXPECT_EQ(deviceStartUpdate(h, file.c_str()), -1) << what;
    EXPECT_EQ(deviceStartBoot(h, file.c_str()), -1) << what;
    EXPECT_FALSE(checkDeviceNeedUpdateBoot(h, file.c_str(), 0, 0, 0, 0, 0, 0, 0, 0)) << what;
  }
  std::filesystem::remove(file);

  // The live device was not touched by any of it.
  EXPECT_TRUE(checkDeviceConnecting(live));
  EXPECT_EQ(object(live)->sendPort(), kPort);
  EXPECT_TRUE(object(live)->compress());
  // The stale device is gone, so one entry means only the live device remains.
  EXPECT_EQ(ZrLibraryRuntime::instance().manager().devices().size(), 1u);
  EXPECT_TRUE(host.messages().empty());
}

// ---- binding the post function --------------------------------------------------

TEST_F(Connection, InitAcceptsOnlyMajorVersionTwo) {
  // Each accepted table rebinds the post function. The loop ends on major 2, so the recorder stays
  // bound for the fixture.
  for (const auto& [major, result] : std::vector<std::pair<int, intptr_t>>{{1, -1}, {3, -1}, {2, 0}}) {
    const ZrApiData data = PortMessageRecorder::table(major);
    EXPECT_EQ(InitDartApiDL(&data), result) << "major " << major;
  }
  EXPECT_EQ(InitDartApiDL(nullptr), -1);
}

// A rejected table leaves the earlier post function bound, so the loss message still reaches host.
TEST_F(Connection, FailedInitKeepsTheEarlierBinding) {
  ZrDeviceHandle handle = connect();
  const ZrApiData wrong = PortMessageRecorder::table(3);
  ASSERT_EQ(InitDartApiDL(&wrong), -1);
  midi.unplugDevice();
  EXPECT_FALSE(checkDeviceConnecting(handle));
  EXPECT_EQ(host.messages().size(), 1u);
}

}  // namespace
}  // namespace zr
