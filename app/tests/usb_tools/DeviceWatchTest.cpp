// The device watch, the device and the message dispatch against a fake of
// the native library, in virtual time.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "FakeNativeLibrary.h"
#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrCompressData.h"
#include "common/usb_tools/ZrDataModelLink.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrBaseDefine.h"
#include "runtime/Instance.h"
#include "runtime/PortMessage.h"
#include "runtime/VirtualClock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets a fresh instance on a virtual clock inside a temporary folder. DeviceManager is
// bound to the fake library's look-up. The data model's two callbacks and three event kinds are
// all routed into `log`, so a test can check exactly what happened and in what order.
struct DeviceWatch : ::testing::Test {
  QTemporaryDir dir;
  zr::VirtualClock clock;
  // Runs as a member initialiser, before SetUp, so the previous test's recorded calls never leak
  // into this one.
  FakeNativeLibrary& native = FakeNativeLibrary::reset();
  std::unique_ptr<zr::Instance> instance;
  std::vector<std::string> log;  // what the listeners and the data model saw, in order
  std::vector<zr::Subscription> subscriptions;

  void SetUp() override {
    zr::InstanceConfig config;
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    config.preferencesFile = dir.filePath("preferences.ini");
    instance = std::make_unique<zr::Instance>(std::move(config));
    // DeviceManager has to be in place before manager() or binding() is used. ZrLibTools gets its
    // function addresses only through the fake's look-up.
    instance->singletons().emplace<DeviceManager>(*instance, std::make_shared<ZrLibTools>(FakeNativeLibrary::lookup()));
    // The first callback receives each reply's address and payload and is logged as "analysis
    // <address> <size>". The second is logged as "cleanCache".
    instance->singletons().get<ZrDataModelLink>().install(
        [this](uint32_t address, const Bytes& bytes) {
          log.push_back("analysis " + std::to_string(address) + " " + std::to_string(bytes.size()));
        },
        [this] { log.push_back("cleanCache"); });
    auto& bus = instance->eventBus();
    subscriptions.push_back(bus.on<ZrDeviceStateChangeEvent>([this](const ZrDeviceStateChangeEvent& e) {
      // Any status other than connecting is logged as notConnected.
      log.push_back(e.status == ConnectionStatus::connecting ? "connecting" : "notConnected");
    }));
    subscriptions.push_back(bus.on<ZrMessageNoticeEvent>(
        [this](const ZrMessageNoticeEvent& e) { log.push_back("notice " + std::to_string(e.cmd)); }));
    subscriptions.push_back(bus.on<ZrMessageProcessEvent>([this](const ZrMessageProcessEvent& e) {
      log.push_back("process " + std::to_string(e.kind) + " " + std::to_string(e.current) + " " +
                    std::to_string(e.total));
    }));
  }

  ZrDeviceManager& manager() { return ZrDeviceManager::of(*instance); }
  DeviceManager& binding() { return instance->singletons().get<DeviceManager>(); }

  // Starts the watch with the device's ports present and lets it connect.
  std::shared_ptr<ZrDevice> connected() {
    // One input and one output port, so the first scan finds both and the device connects on that
    // tick.
    native.inputs = {2};
    native.outputs = {3};
    manager().startScanTimer();
    // A thousand virtual milliseconds is one scan tick. The scan test shows that nothing happens
    // at 999.
    clock.advance(1000);
    return manager().getCurrentDevice();
  }
};

// The program brings the library in after its first frame: starting the
// watch must not reach for it before the watch's first look.
TEST_F(DeviceWatch, BindsTheLibraryOnceWithTheInstancesPostTableAtTheFirstDeviceCall) {
  // Starting the timer alone must neither initialise the library nor scan.
  manager().startScanTimer();
  EXPECT_EQ(native.initCalls, 0);
  EXPECT_TRUE(native.scanFilters.empty());

  // The first tick initialises the library once, with the instance's API table, and scans.
  clock.advance(1000);
  EXPECT_EQ(native.initCalls, 1);
  ASSERT_NE(native.api, nullptr);
  EXPECT_EQ(native.api->major, ZR_PORT_API_MAJOR);
  clock.advance(2000);
  // Each tick scans inputs and outputs and adds two filters, so three ticks give six. initCalls
  // stays at one.
  EXPECT_EQ(native.scanFilters.size(), 6u);
  EXPECT_EQ(native.initCalls, 1);
}

TEST_F(DeviceWatch, ScansEverySecondUntilBothPortsAreFound) {
  // An input is reported but no output, so a connect is never tried.
  native.inputs = {4};
  manager().startScanTimer();
  clock.advance(999);
  EXPECT_TRUE(native.scanFilters.empty());
  clock.advance(1);
  // Both scans of the tick are given the same product filter.
  EXPECT_EQ(native.scanFilters, (std::vector<std::string>{"Korvane II PRO", "Korvane II PRO"}));
  clock.advance(2000);
  EXPECT_EQ(native.scanFilters.size(), 6u);
  EXPECT_TRUE(native.connects.empty());
  EXPECT_EQ(manager().getCurrentDevice(), nullptr);
}

TEST_F(DeviceWatch, PlugConnectsOnceWithTheLastReportedPortsAndAnnouncesConnecting) {
  // Several ports are reported, and the connect must use the last of each list: input 2 from {1,
  // 2} and output 3 from {5, 3}.
  native.inputs = {1, 2};
  native.outputs = {5, 3};
  manager().startScanTimer();
  clock.advance(1000);

  ASSERT_EQ(native.connects.size(), 1u);
  const auto& connect = native.connects[0];
  EXPECT_EQ(connect.in, 2);
  EXPECT_EQ(connect.out, 3);
  EXPECT_EQ(connect.productId, "97");
  auto device = manager().getCurrentDevice();
  ASSERT_NE(device, nullptr);
  // The device wraps exactly the handle that connectDevice returned.
  EXPECT_EQ(device->pointer(), native.nextHandle);
  ASSERT_EQ(native.sendPorts.size(), 1u);
  // The device's receive port is registered with the library for that handle and is open in the
  // instance.
  EXPECT_EQ(native.sendPorts[0], std::make_pair(native.nextHandle, device->receivePort()));
  EXPECT_TRUE(instance->ports().isOpen(device->receivePort()));
  // Exactly one progress callback context is registered when the device connects.
  ASSERT_EQ(native.processContexts.size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"connecting"}));

  // While the device is known the watch only asks whether it is still there.
  clock.advance(3000);
  EXPECT_EQ(native.connects.size(), 1u);
  // Three more ticks make three presence checks and no new connect.
  EXPECT_EQ(native.presenceChecks.size(), 3u);
}

TEST_F(DeviceWatch, UnplugAnnouncesNotConnectedDisconnectsAndDisposesTheDevice) {
  auto device = connected();
  const auto handle = device->pointer();
  const auto port = device->receivePort();
  log.clear();

  native.present = false;
  clock.advance(1000);
  // cleanCache runs inside the tick. notConnected arrives afterwards, when the clock runs the
  // queued notice.
  EXPECT_EQ(log, (std::vector<std::string>{"cleanCache", "notConnected"}));  // the notice comes after the tick
  EXPECT_EQ(native.disconnects, (std::vector<ZrDeviceHandle>{handle}));
  EXPECT_EQ(manager().getCurrentDevice(), nullptr);
  // The old object's handle is cleared, its port closed and every binding context dropped, so a
  // late message finds nothing to reach.
  EXPECT_EQ(device->pointer(), nullptr);
  EXPECT_FALSE(instance->ports().isOpen(port));
  EXPECT_EQ(binding().contextCount(), 0u);

  // Re-plug: a new device object.
  native.present = true;
  // A different handle, so the re-plugged device can be told apart from the first one.
  native.nextHandle = reinterpret_cast<ZrDeviceHandle>(uintptr_t{0x52});
  clock.advance(1000);
  auto again = manager().getCurrentDevice();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, device);
  EXPECT_EQ(again->pointer(), native.nextHandle);
  EXPECT_EQ(native.connects.size(), 2u);
}

TEST_F(DeviceWatch, RefusedConnectionAnnouncesNothingLeaksNothingAndIsRetried) {
  native.inputs = {0};
  native.outputs = {0};
  // With a null handle fakeConnect records the attempt but refuses it.
  native.nextHandle = nullptr;
  // Port ids count up in the process: the refused device's port is the next.
  const int64_t before = instance->ports().open([](const zr::PortMessage&) {});
  manager().startScanTimer();
  clock.advance(1000);
  EXPECT_EQ(native.connects.size(), 1u);
  EXPECT_TRUE(native.sendPorts.empty());
  EXPECT_TRUE(native.processContexts.empty());
  EXPECT_EQ(manager().getCurrentDevice(), nullptr);
  EXPECT_EQ(binding().contextCount(), 0u);
  EXPECT_FALSE(instance->ports().isOpen(before + 1));
  EXPECT_TRUE(log.empty());

  // The next tick retries the connect, and no context is left behind from either attempt.
  clock.advance(1000);
  EXPECT_EQ(native.connects.size(), 2u);
  EXPECT_EQ(binding().contextCount(), 0u);
}

TEST_F(DeviceWatch, DisconnectingAnUnlistedDeviceAnnouncesAndCleansWithoutANativeCall) {
  // A handle that connect never returned. Disconnecting it must still clean and announce, but must
  // not call the library.
  auto stranger = std::make_shared<ZrDevice>(*instance, reinterpret_cast<ZrDeviceHandle>(uintptr_t{0x99}));
  manager().disConnectDevice(stranger);
  // The notice is queued rather than fired inside disConnectDevice, so the pending work has to run
  // first.
  clock.runPending();
  EXPECT_TRUE(native.disconnects.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"cleanCache", "notConnected"}));
}

TEST_F(DeviceWatch, RepliesReachTheDataModelBeforeTheirNoticeInArrivalOrder) {
  auto device = connected();
  // The data model fires the push's own code while it parses.
  instance->singletons().get<ZrDataModelLink>().install(
      [this](uint32_t address, const Bytes& bytes) {
        log.push_back("analysis " + std::to_string(address) + " " + std::to_string(bytes.size()));
        // A notice fired while a reply is being read lands between that reply's analysis and its
        // own notice. The expected log shows it as notice 8961, before notice 285212673.
        if (address == 0x11000001) instance->eventBus().fire(ZrMessageNoticeEvent(0x2301));
      },
      {});
  log.clear();
  // The data context this device passed to connectDevice. Replies must carry it to be dispatched.
  const int64_t receive = native.connects[0].receive;
  ASSERT_TRUE(native.postData(device->receivePort(), receive, device->pointer(), 0x10000000, {1, 2, 3, 4}, 0x12));
  ASSERT_TRUE(native.postData(device->receivePort(), receive, device->pointer(), 0x11000001, {9, 9}, 0x12));
  ASSERT_TRUE(native.postData(device->receivePort(), receive, device->pointer(), 0x10000000, {}, 0x12));
  // Posting only queues the message. Dispatch happens when the clock runs its pending work.
  EXPECT_TRUE(log.empty());  // nothing runs inside the post
  clock.runPending();
  // Addresses are printed in decimal: 0x10000000 is 268435456 and 0x11000001 is 285212673. Each
  // reply logs its analysis and then its notice, in the order the replies were posted.
  EXPECT_EQ(log, (std::vector<std::string>{"analysis 268435456 4", "notice 268435456", "analysis 285212673 2",
                                           "notice 8961", "notice 285212673", "analysis 268435456 0",
                                           "notice 268435456"}));
}

TEST_F(DeviceWatch, AReplyTheDataModelCannotReadIsStillAnnounced) {
  auto device = connected();
  // A reader that needs four bytes, as the model's readers do for an integer.
  instance->singletons().get<ZrDataModelLink>().install(
      [this](uint32_t address, const Bytes& bytes) {
        // For a two-byte payload CoverCharListToInt throws out_of_range. The expected log shows
        // that the reply is still announced and the next reply is still read, which gives 1 from
        // {1, 0, 0, 0}.
        log.push_back("analysis " + std::to_string(address) + " " + std::to_string(CoverCharListToInt(bytes, 4)));
      },
      {});
  log.clear();
  const int64_t receive = native.connects[0].receive;
  ASSERT_TRUE(native.postData(device->receivePort(), receive, device->pointer(), 0x10000000, {1, 2}, 0x12));
  ASSERT_TRUE(native.postData(device->receivePort(), receive, device->pointer(), 0x10000001, {1, 0, 0, 0}, 0x12));
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"notice 268435456", "analysis 268435457 1", "notice 268435457"}));
}

TEST_F(DeviceWatch, AnAddressWithTheTopBitSetIsAnnouncedUnsigned) {
  auto device = connected();
  log.clear();
  // postData sends the address as an int32, which is negative for 0x80000001. It must come out as
  // 2147483649.
  native.postData(device->receivePort(), native.connects[0].receive, device->pointer(), 0x80000001, {7}, 0x12);
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"analysis 2147483649 1", "notice 2147483649"}));
}

TEST_F(DeviceWatch, ProgressFiresItsFirstThreeValuesAndStateIsOnlyLogged) {
  auto device = connected();
  log.clear();
  const int64_t progress = native.processContexts[0].second;
  // The arguments 1, 40, 200 and 2 log as "process 1 40 200". The fourth value is not passed on.
  native.postProcess(device->receivePort(), progress, device->pointer(), 1, 40, 200, 2);
  // A state message adds nothing to the log and does not drop the device.
  native.postState(device->receivePort(), native.connects[0].state, device->pointer(), -1);
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"process 1 40 200"}));
  EXPECT_EQ(manager().getCurrentDevice(), device);  // presence is the watch's to decide
}

TEST_F(DeviceWatch, MessagesWithUnknownContextsWrongShapesOrBadLayoutsAreDropped) {
  auto device = connected();
  log.clear();
  const int64_t port = device->receivePort();
  const auto& connect = native.connects[0];
  // A context that is not in the table (a code address, say).
  native.postData(port, 0x7f00deadbeef, device->pointer(), 0x10000000, {1}, 0x12);
  // The state context used for data, the data context used for progress.
  native.postData(port, connect.state, device->pointer(), 0x10000000, {1}, 0x12);
  // The data context with the progress shape is a mismatch, so the message is dropped.
  native.postProcess(port, connect.receive, device->pointer(), 1, 1, 1, 1);
  // An unknown shape.
  native.postProcess(port, connect.receive, device->pointer(), 1, 1, 1, 1);
  {
    // The shape value 7 sits next to a valid context, so only the unknown shape causes the drop.
    ZrCObject shape{};
    shape.type = ZrCObject_kInt32;
    shape.value.as_int32 = 7;
    ZrCObject context{};
    context.type = ZrCObject_kInt64;
    context.value.as_int64 = connect.receive;
    ZrCObject* values[] = {&shape, &context};
    ZrCObject array{};
    array.type = ZrCObject_kArray;
    array.value.as_array.length = 2;
    array.value.as_array.values = values;
    native.postRaw(port, &array);
    // Not a list at all.
    native.postRaw(port, &shape);
  }
  // None of the six messages may reach the data model or any listener.
  clock.runPending();
  EXPECT_TRUE(log.empty());
}

TEST_F(DeviceWatch, AReplyQueuedForADeviceThatLeftIsDropped) {
  auto device = connected();
  const int64_t port = device->receivePort();
  const int64_t receive = native.connects[0].receive;
  log.clear();
  ASSERT_TRUE(native.postData(port, receive, device->pointer(), 0x10000000, {1}, 0x12));
  // The reply is already queued. Disconnecting before it runs must make the dispatcher skip it.
  manager().disConnectDevice(device);  // before the reply's turn
  clock.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"cleanCache", "notConnected"}));
  // Once the device is gone its port is closed, so a new post fails.
  EXPECT_FALSE(native.postData(port, receive, nullptr, 0x10000000, {1}, 0x12));
}

TEST_F(DeviceWatch, ARepeatedTargetReplacesOnlyTheNewestRecordButEveryMessageIsSent) {
  auto device = connected();
  device->sendMessage(0x10010000, {{QStringLiteral("v"), ZrMapDataEle(4, "int", 1)}});
  device->sendMessage(0x10010000, {{QStringLiteral("v"), ZrMapDataEle(4, "int", 2)}});
  // Both writes went out, but the second replaced the newest record for the same target. The
  // record's handle is the second send's message id, 2.
  ASSERT_EQ(device->taskList().size(), 1u);
  EXPECT_EQ(device->taskList()[0].handle, 2);
  device->requestMessage(0x10010000);
  device->sendMessage(0x10020000, {});
  device->sendMessage(0x10010000, {{QStringLiteral("v"), ZrMapDataEle(4, "int", 3)}});
  // The sequence is write (id 2), request, write to another target, then a write to the first
  // target again. The last write does not replace record 0 because record 0 is no longer the
  // newest, which gives four records.
  ASSERT_EQ(device->taskList().size(), 4u);
  EXPECT_EQ(device->taskList()[1].kind, MSG_KIND_REQUEST);

  ASSERT_EQ(native.sent.size(), 5u);
  // The second send carries 2 as a four-byte little-endian int.
  EXPECT_EQ(native.sent[1].payload, (Bytes{2, 0, 0, 0}));
  EXPECT_EQ(native.sent[1].kind, MSG_KIND_WRITE);
  // The request goes to the live device handle with an empty payload.
  EXPECT_EQ(native.sent[2].payload, Bytes{});  // a request without fields is empty
  EXPECT_EQ(native.sent[2].kind, MSG_KIND_REQUEST);
  EXPECT_EQ(native.sent[2].handle, device->pointer());
}

TEST_F(DeviceWatch, AMalformedMapIsNeitherSentNorRecorded) {
  auto device = connected();
  device->sendMessage(0x10010000, {{QStringLiteral("v"), ZrMapDataEle(4, "int", 1)}});
  // A floatArray of length 8 with one element fails encoding before anything is sent. The record
  // from the first send, with id 1, is left untouched.
  EXPECT_THROW(device->sendMessage(0x10010000, {{QStringLiteral("eq"), ZrMapDataEle(8, "floatArray", ZrFieldValue{std::vector<ZrFieldNumber>{1.0}})}}),
               ZrEncodingError);
  EXPECT_EQ(native.sent.size(), 1u);
  ASSERT_EQ(device->taskList().size(), 1u);
  EXPECT_EQ(device->taskList()[0].handle, 1);
}

TEST_F(DeviceWatch, AStaleHandleOnlyMakesTheCallsFail) {
  auto device = connected();
  // Built from the same raw handle, so it outlives the device manager's own object.
  auto copy = std::make_shared<ZrDevice>(*instance, device->pointer());  // a settings window's copy
  native.present = false;
  // The failed presence check removes the handle from the fake's live list. Calls through the copy
  // then fail with -1 and do not throw.
  clock.advance(1000);
  copy->sendMessage(0x11000001, {{QStringLiteral("type"), ZrMapDataEle(4, "int", 0x2301)}});
  ASSERT_EQ(copy->taskList().size(), 1u);
  // A failed send is still recorded, with handle -1.
  EXPECT_EQ(copy->taskList()[0].handle, -1);
  EXPECT_EQ(copy->startUpdateFirmware(QStringLiteral("/tmp/fw.bin")), -1);
}

TEST_F(DeviceWatch, CompressionHelpersGiveAnEmptyListWhenTheLibraryRefuses) {
  // The fake compresses by reversing and refuses empty input. A refusal must come back from the
  // helper as an empty list.
  EXPECT_EQ(startCompressData(*instance, Bytes{1, 2, 3}), (Bytes{3, 2, 1}));
  EXPECT_TRUE(startCompressData(*instance, Bytes{}).empty());
  // Decompression is accepted only when the data starts with 0x11.
  EXPECT_EQ(startDecompressData(*instance, Bytes{0x11, 5}), (Bytes{0x11, 5}));
  EXPECT_TRUE(startDecompressData(*instance, Bytes{0x12, 5}).empty());
}

TEST_F(DeviceWatch, ToolPathsAreHandedOverAsUtf8) {
  // A null answer from the library becomes an empty QString.
  EXPECT_EQ(binding().getNormalWav(QStringLiteral("missing.wav")), QString());
  EXPECT_EQ(binding().getNormalWav(QStringLiteral("ir.wav")), QStringLiteral("/cache/Temporary.wav"));
}

TEST(NativeBinding, AMissingFunctionFailsOnItsFirstUseNamingIt) {
  FakeNativeLibrary::reset();
  // Only namConvertCloData is hidden. Construction and the other functions still work, and only
  // the hidden one fails, on its first call.
  ZrLibTools tools(FakeNativeLibrary::lookup({"namConvertCloData"}));
  EXPECT_EQ(tools.connectDevice(0, 0, "97", 1, 2, 3), FakeNativeLibrary::get().nextHandle);
  try {
    tools.namConvertCloData(nullptr, "", "", "", 0, 0);
    FAIL() << "no error";
  } catch (const ZrMissingExportError& error) {
    // The error text must quote the missing export's name.
    EXPECT_NE(std::string(error.what()).find("\"namConvertCloData\""), std::string::npos);
  }
}

TEST(NativeBinding, EachFunctionIsLookedUpOnce) {
  FakeNativeLibrary::reset();
  int lookups = 0;
  auto fakeLookup = FakeNativeLibrary::lookup();
  // Counts every name the binding asks the look-up for.
  ZrLibTools tools([&](const char* name) {
    ++lookups;
    return fakeLookup(name);
  });
  tools.checkDeviceConnecting(nullptr);
  tools.checkDeviceConnecting(nullptr);
  tools.disConnectDevice(nullptr);
  // Three calls to two functions make two look-ups. Construction looks nothing up, and the
  // repeated checkDeviceConnecting reuses the address it already resolved.
  EXPECT_EQ(lookups, 2);
}

}  // namespace
