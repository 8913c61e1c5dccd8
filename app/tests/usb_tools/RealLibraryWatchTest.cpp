// The device watch against the real native library (linked in-process) and
// its virtual "Korvane II PRO", with both sides in virtual time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../support/RealLibraryHarness.h"
#include "ZrUSBTools.h"
#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrDataModelLink.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "link/ZrMIDIDevice.h"
#include "runtime/MessagePorts.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Counted pass-throughs of the two calls whose number matters.
int connectCalls = 0;
int portRegistrations = 0;

// Takes the library's connectDevice entry through the harness table in the constructor, counting
// each attempt before passing all six arguments on unchanged.
ZrDeviceHandle countedConnect(int in, int out, const char* id, int64_t receive, int64_t state, int64_t send) {
  ++connectCalls;
  return connectDevice(in, out, id, receive, state, send);
}

// Counts each send-port registration, then forwards it, so a test can tell a connect that got as
// far as a port from one that failed before it.
void countedRegisterSendPort(ZrDeviceHandle handle, int64_t port) {
  ++portRegistrations;
  registerSendPort(handle, port);
}

// One reply with a fixed address and a four-byte body, pushed by the late destructor and by the
// traffic thread.
zr::virt::Reply pushedReply() {
  zr::virt::Reply reply;
  reply.address = 0x10000001;
  reply.body = Bytes{1, 2, 3, 4};
  return reply;
}

// A static built after the library's runtime and before the port table: it
// is destroyed after the table and before the runtime, while the library
// still runs its devices. Its destructor makes the device talk once more and
// checks that the port is still there for the library to post to.
struct LateTraffic {
  zr::virt::VirtualMidiDevice* midi = nullptr;
  int64_t port = 0;
  // Returns at once when midi was never set, which is the case in every test but the process-end
  // one. Exit code 3, taken without running further destructors, lets the death test tell a
  // vanished port from a clean end (0) or a missing device (2).
  ~LateTraffic() {
    if (midi == nullptr) return;
    midi->push(pushedReply());
    midi->flushInput();
    ZrCObject message{};
    message.type = ZrCObject_kInt64;
    message.value.as_int64 = 1;
    if (!zr::MessagePorts::post(port, &message)) std::_Exit(3);
  }
};

struct RealLibraryWatch : ::testing::Test, zr::test::RealLibraryHarness {
  std::vector<std::string> log;
  std::vector<zr::Subscription> subscriptions;

  // The harness resolves these two names to the counting functions instead of the library's own.
  RealLibraryWatch()
      : RealLibraryHarness({{"connectDevice", reinterpret_cast<void*>(&countedConnect)},
                            {"registerSendPort", reinterpret_cast<void*>(&countedRegisterSendPort)}}) {}

  void SetUp() override {
    // The counters are globals shared by every test, so each test starts them from zero.
    connectCalls = 0;
    portRegistrations = 0;
    // The data-model link logs each reply as "analysis <address> <bytes>": address 0x10000000 with
    // bytes {9, 8, 7} logs "analysis 268435456 9 8 7". A cache clear logs "cleanCache".
    instance().singletons().get<ZrDataModelLink>().install(
        [this](uint32_t address, const Bytes& bytes) {
          std::string text = "analysis " + std::to_string(address);
          for (const uint8_t b : bytes) text += " " + std::to_string(b);
          log.push_back(text);
        },
        [this] { log.push_back("cleanCache"); });
    // Every status other than connecting is logged as "notConnected". The subscriptions are held
    // in the fixture for the length of each test.
    subscriptions.push_back(instance().eventBus().on<ZrDeviceStateChangeEvent>([this](const ZrDeviceStateChangeEvent& e) {
      log.push_back(e.status == ConnectionStatus::connecting ? "connecting" : "notConnected");
    }));
    subscriptions.push_back(instance().eventBus().on<ZrMessageNoticeEvent>(
        [this](const ZrMessageNoticeEvent& e) { log.push_back("notice " + std::to_string(e.cmd)); }));
    subscriptions.push_back(instance().eventBus().on<ZrMessageProcessEvent>([this](const ZrMessageProcessEvent& e) {
      log.push_back("process " + std::to_string(e.kind) + " " + std::to_string(e.current) + " " +
                    std::to_string(e.total));
    }));
  }

  ZrDeviceManager& manager() { return ZrDeviceManager::of(instance()); }
  // Turns the handle's pointer value into the 64-bit key that the library runtime's manager looks
  // devices up by.
  bool isListed(ZrDeviceHandle handle) {
    return zr::ZrLibraryRuntime::instance().manager().find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle))) !=
           nullptr;
  }

  // Connects, keeps the device talking and ends the process without closing
  // anything, as exit() does wherever it is called.
  [[noreturn]] void endTheProcessWithTrafficFlowing() {
    static LateTraffic late;
    manager().startScanTimer();
    advance(1000);
    const auto device = manager().getCurrentDevice();
    // Code 2 marks a failed connect, distinct from the destructor's 3 and the expected 0.
    if (!device) std::_Exit(2);
    late.midi = &midi;
    late.port = device->receivePort();
    // The detached thread keeps pushing replies, so traffic is still flowing while exit() runs the
    // static destructors.
    std::thread([this] {
      for (int i = 0; i < 100000; ++i) {
        midi.push(pushedReply());
        midi.flushInput();
      }
    }).detach();
    std::exit(0);
  }
};

TEST_F(RealLibraryWatch, PlugConnectsOnceUnplugDisposesAndReplugMakesANewDevice) {
  manager().startScanTimer();
  advance(1000);
  auto device = manager().getCurrentDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"connecting"}));
  // One plug gives exactly one connect and one port registration.
  EXPECT_EQ(connectCalls, 1);
  EXPECT_EQ(portRegistrations, 1);
  ASSERT_NE(nativeDevice(device), nullptr);
  // The native device posts to the same port the application receives on.
  EXPECT_EQ(nativeDevice(device)->sendPort(), device->receivePort());
  EXPECT_EQ(midi.openInputCount(), 1u);
  EXPECT_EQ(midi.openOutputCount(), 1u);

  // Three more scan ticks pass without a second connect.
  advance(3000);  // still there
  EXPECT_EQ(connectCalls, 1);
  EXPECT_EQ(manager().getCurrentDevice(), device);

  log.clear();
  midi.unplugDevice();
  advance(1000);
  // On unplug the cache is cleared before the status change is announced.
  EXPECT_EQ(log, (std::vector<std::string>{"cleanCache", "notConnected"}));
  EXPECT_EQ(manager().getCurrentDevice(), nullptr);
  EXPECT_EQ(device->pointer(), nullptr);
  EXPECT_EQ(instance().singletons().get<DeviceManager>().contextCount(), 0u);
  advance(200);  // the library frees the device object later
  EXPECT_EQ(midi.openInputCount(), 0u);
  EXPECT_EQ(midi.openOutputCount(), 0u);

  log.clear();
  midi.plugDevice();
  advance(1000);
  auto again = manager().getCurrentDevice();
  ASSERT_NE(again, nullptr);
  // A replug builds a new device object and does not reuse the old one.
  EXPECT_NE(again, device);
  EXPECT_EQ(log, (std::vector<std::string>{"connecting"}));
  EXPECT_EQ(connectCalls, 2);
  EXPECT_EQ(portRegistrations, 2);
}

TEST_F(RealLibraryWatch, APortThatRefusesToOpenIsAnnouncedNeverAndLeaksNothing) {
  midi.setRefuseOpen(midi.deviceOutput(), true);
  manager().startScanTimer();
  advance(3000);
  EXPECT_EQ(connectCalls, 3);  // tried again every second
  // No connect succeeded, so no port was ever registered.
  EXPECT_EQ(portRegistrations, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(manager().getCurrentDevice(), nullptr);
  EXPECT_EQ(instance().singletons().get<DeviceManager>().contextCount(), 0u);
  EXPECT_EQ(midi.openInputCount(), 0u);
  EXPECT_EQ(midi.openOutputCount(), 0u);

  midi.setRefuseOpen(midi.deviceOutput(), false);
  advance(1000);
  EXPECT_NE(manager().getCurrentDevice(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"connecting"}));
}

TEST_F(RealLibraryWatch, RepliesAndProgressReachTheApplicationInOrder) {
  manager().startScanTimer();
  advance(1000);
  auto device = manager().getCurrentDevice();
  ASSERT_NE(device, nullptr);
  log.clear();

  auto native = nativeDevice(device);
  native->reciveMidiData(0x10000000, Bytes{9, 8, 7}, 0x12);
  native->reportProcess(1, 5, 10, 2);
  native->reciveMidiData(0x14000000, Bytes{}, 0x12);
  native->reportState(-1);
  // The native calls are queued, and nothing reaches the application until the clock runs.
  EXPECT_TRUE(log.empty());
  advance(10);
  // Each reply gives an analysis and then a notice, and the progress report keeps its place
  // between them. The empty reply logs its address with no bytes, and reportState(-1) adds no
  // line.
  EXPECT_EQ(log, (std::vector<std::string>{"analysis 268435456 9 8 7", "notice 268435456", "process 1 5 10",
                                           "analysis 335544320", "notice 335544320"}));
}

TEST_F(RealLibraryWatch, TheTaskListKeepsOneRecordPerRepeatedTarget) {
  manager().startScanTimer();
  advance(1000);
  auto device = manager().getCurrentDevice();
  ASSERT_NE(device, nullptr);
  device->sendMessage(0x10010000, {{QStringLiteral("v"), ZrMapDataEle(4, "int", 1)}});
  device->sendMessage(0x10010000, {{QStringLiteral("v"), ZrMapDataEle(4, "int", 2)}});
  device->requestMessage(0x10010000);
  // The two writes to the same address collapse into one write record, and the request adds a
  // second record.
  ASSERT_EQ(device->taskList().size(), 2u);
  EXPECT_EQ(device->taskList()[0].kind, MSG_KIND_WRITE);
  EXPECT_EQ(device->taskList()[1].kind, MSG_KIND_REQUEST);
}

TEST_F(RealLibraryWatch, ARequestTravelsToTheDeviceAndItsReplyReachesTheDataModel) {
  // The virtual device answers any message with a reply at the same address and the body {5, 6,
  // 7}.
  midi.setResponder([](const zr::virt::DeviceMessage& message) {
    zr::virt::Reply reply;
    reply.address = message.address;
    reply.body = Bytes{5, 6, 7};
    return std::vector<zr::virt::Reply>{reply};
  });
  manager().startScanTimer();
  advance(1000);
  auto device = manager().getCurrentDevice();
  ASSERT_NE(device, nullptr);
  log.clear();

  device->requestMessage(0x14000000);
  ASSERT_EQ(device->taskList().size(), 1u);
  EXPECT_EQ(device->taskList()[0].handle, 0);  // the library's first queued message
  advance(100);
  const auto received = midi.deviceMessages();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].address, 0x14000000u);
  EXPECT_EQ(received[0].type, MSG_KIND_REQUEST);
  EXPECT_EQ(log, (std::vector<std::string>{"analysis 335544320 5 6 7", "notice 335544320"}));
}

TEST_F(RealLibraryWatch, ClosingTheMainWindowDisconnectsItsDeviceAndClosingASettingsWindowDoesNot) {
  manager().startScanTimer();
  advance(1000);
  const auto device = manager().getCurrentDevice();
  ASSERT_NE(device, nullptr);
  const ZrDeviceHandle handle = device->pointer();

  {
    // A second instance in multi_window mode shares the harness window's clock and folders and
    // borrows the main instance's handle.
    zr::InstanceConfig config;
    config.arguments = {QStringLiteral("multi_window")};
    config.clock = &window.clock;
    config.folders = zr::Folders(window.dir.filePath("support"), window.dir.filePath("tmp"));
    config.preferencesFile = window.dir.filePath("preferences.ini");
    zr::Instance settings(std::move(config));
    settings.singletons().emplace<DeviceManager>(settings, std::make_shared<ZrLibTools>(zr::test::linkedLibrary()));
    ZrDevice borrowed(settings, handle);
    borrowed.sendMessage(0x11000001, {{QStringLiteral("v"), ZrMapDataEle(4, "int", 1)}});
    settings.close();
  }
  // Closing the settings instance leaves the device listed and its input port open.
  EXPECT_TRUE(isListed(handle));
  EXPECT_EQ(midi.openInputCount(), 1u);

  instance().close();
  // Closing the main instance removes the device from the library's list at once.
  EXPECT_FALSE(isListed(handle));
  advance(200);  // the library frees the device object later
  EXPECT_EQ(midi.openInputCount(), 0u);
  EXPECT_EQ(midi.openOutputCount(), 0u);
}

TEST_F(RealLibraryWatch, TheProcessEndsCleanlyWithADeviceConnectedAndTrafficFlowing) {
  // The threadsafe style runs the statement in a freshly started child process, so the static
  // destructor and the detached thread live only there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endTheProcessWithTrafficFlowing(), testing::ExitedWithCode(0), "");
}

}  // namespace
