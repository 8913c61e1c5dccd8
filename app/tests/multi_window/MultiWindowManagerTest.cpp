// The main window's manager of the settings windows against a recording
// multi-window service and a fake native library, in virtual time: what it
// creates and sends, when, and to which window.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "../usb_tools/FakeNativeLibrary.h"
#include "RecordingWindowService.h"
#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/device_manager.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelManagerCenter.h"
#include "multi_window/MultiWindowService.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"
#include "services/PlatformServices.h"

namespace {

using RecordingService = zr::test::RecordingWindowService;

// Each test gets an Instance on a virtual clock with temporary folders. Its URL opener records
// every URL and reports `launches`. A device manager sits on the fake native library, and the
// recording service is the multi-window service.
struct Manager : ::testing::Test {
  QTemporaryDir dir;
  zr::VirtualClock clock;
  // reset() runs when the fixture is built, so each test starts with a fresh fake's ports,
  // presence and sent messages.
  FakeNativeLibrary& native = FakeNativeLibrary::reset();
  std::vector<QUrl> opened;
  // What the URL opener reports. Setting it to false makes a browser launch fail.
  bool launches = true;
  std::unique_ptr<zr::Instance> instance;
  std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();

  void SetUp() override {
    zr::InstanceConfig config;
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    config.preferencesFile = dir.filePath("preferences.ini");
    config.urlOpener = zr::UrlOpener([this](const QUrl& url) {
      opened.push_back(url);
      return launches;
    });
    instance = std::make_unique<zr::Instance>(std::move(config));
    // The device manager goes into the singletons here, so connect() and manager() in every test
    // find one built on the fake.
    instance->singletons().emplace<DeviceManager>(*instance, std::make_shared<ZrLibTools>(FakeNativeLibrary::lookup()));
    PlatformServices::of(*instance).registerMultiWindow(
        std::make_shared<MultiWindow>(service, MultiWindowService::kMainWindowId));
  }
  // Closing the instance ends its timers and subscriptions before the fixture's members are
  // destroyed.
  void TearDown() override { instance->close(); }

  ZrMultiWindowManager& manager() { return ZrMultiWindowManager::of(*instance); }
  // Gives the fake one input and one output port, starts scanning, and advances one watch period
  // so the scan finds the device. Returns null if no device was found.
  std::shared_ptr<ZrDevice> connect() {
    native.inputs = {2};
    native.outputs = {3};
    ZrDeviceManager::of(*instance).startScanTimer();
    clock.advance(ZrDeviceManager::kWatchPeriodMs);
    return ZrDeviceManager::of(*instance).getCurrentDevice();
  }
  // Takes the log and leaves it empty, so each expectation sees only what happened since the last
  // take.
  std::vector<std::string> take() { return std::exchange(service->log, {}); }
  // advance(0) runs the work the event queued for the current virtual time, so the relay is logged
  // before take().
  void fire(int64_t address) {
    instance->eventBus().fire(ZrMessageNoticeEvent(address));
    clock.advance(0);
  }
};

// A first window gets id 1. It is framed at 0,0 at its size, then centred and shown, and the
// locale is sent in the same call without waiting.
TEST_F(Manager, CreatesTheWindowFromItsCreationTextPlacesItAndSendsTheLanguageAtOnce) {
  manager().showWindow(WindowKey::globalFW);
  EXPECT_EQ(take(), (std::vector<std::string>{
                        R"js(create {"key":"WindowKey.globalFW","size":"Size(680.0, 570.0)","title":"Firmware Update","data":null})js",
                        "frame 1 0,0 680x570", "center 1", "show 1", "resizable 1 0", "call 1 from 0 updateLocale en"}));
  EXPECT_EQ(manager().windowInfos().at(WindowKey::globalFW).windowId, 1);
}

// ordered_json keeps the keys in order b, a, and 20.0 keeps its fraction. The EQ window's data is
// a JSON string, so it is embedded as an escaped string, not as an object.
TEST_F(Manager, EmbedsTheModelsJsonUnchangedAndKeepsTheFraction) {
  nlohmann::ordered_json data = nlohmann::ordered_json::parse(R"js({"b":20.0,"a":1})js");
  EXPECT_EQ(ZrMultiWindowManager::creationText(WindowKey::globalSettings, data),
            R"js({"key":"WindowKey.globalSettings","size":"Size(680.0, 980.0)","title":"Global Settings","data":{"b":20.0,"a":1}})js");
  EXPECT_EQ(ZrMultiWindowManager::creationText(WindowKey::globalEQ, nlohmann::ordered_json(R"js({"x":1.5})js")),
            R"js({"key":"WindowKey.globalEQ","size":"Size(700.0, 664.0)","title":"Global EQ","data":"{\"x\":1.5}"})js");
}

// Each creation starts its own one-second timer. Both timers fire at 1000ms, and each sends the
// handle to both open windows, which makes four calls. Nothing is sent at 999ms.
TEST_F(Manager, SendsTheHandleToEveryWindowOneSecondAfterACreationAndNotBefore) {
  ASSERT_NE(connect(), nullptr);
  instance->locale().set(QStringLiteral("ja"));
  manager().showWindow(WindowKey::globalAbout);
  manager().showWindow(WindowKey::globalSettings, GlobalDataStruct().toJson());
  const std::vector<std::string> created = take();
  EXPECT_EQ(created.back(), "call 2 from 0 updateLocale ja");
  EXPECT_EQ(created[created.size() - 2], "call 1 from 0 updateLocale ja");
  clock.advance(999);
  EXPECT_EQ(take(), (std::vector<std::string>{}));
  clock.advance(1);
  // Each creation's sync goes to every window open then.
  EXPECT_EQ(take(), (std::vector<std::string>{"call 1 from 0 sendDeviceObject 51", "call 2 from 0 sendDeviceObject 51",
                                               "call 1 from 0 sendDeviceObject 51", "call 2 from 0 sendDeviceObject 51"}));
}

// Showing a window that is already open only raises it: one "show", no "create". Its handle
// follows 50ms later instead of a second later.
TEST_F(Manager, RaisesAnOpenWindowAndSendsTheHandle50msLaterWithoutCreating) {
  ASSERT_NE(connect(), nullptr);
  manager().showWindow(WindowKey::globalFW);
  clock.advance(1000);
  take();
  manager().showWindow(WindowKey::globalFW);
  EXPECT_EQ(take(), (std::vector<std::string>{"show 1"}));
  clock.advance(49);
  EXPECT_EQ(take(), (std::vector<std::string>{}));
  clock.advance(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"call 1 from 0 sendDeviceObject 51"}));
}

// Clearing the service's open set stands for a close from the title bar. The manager then creates
// the window again and does not reuse id 1.
TEST_F(Manager, AWindowTheUserClosedIsCreatedAnewUnderANewId) {
  manager().showWindow(WindowKey::globalAbout);
  service->open.clear();  // closed from its title bar: the manager is not told
  take();
  manager().showWindow(WindowKey::globalAbout);
  EXPECT_EQ(take().front().rfind("create ", 0), 0u);
  EXPECT_EQ(manager().windowInfos().at(WindowKey::globalAbout).windowId, 2);
}

// With no device connected, even two seconds after a creation nothing is sent.
TEST_F(Manager, SendsNoHandleWithoutADevice) {
  manager().showWindow(WindowKey::globalAbout);
  take();
  clock.advance(2000);
  EXPECT_EQ(take(), (std::vector<std::string>{}));
}

// The windows are created in order and get ids 1, 2 and 3. Each address must reach only its kind's
// window, or nothing for the last two. Payloads can be long, so only their start is compared.
TEST_F(Manager, RelaysEachReplyToTheWindowOfItsKindOnly) {
  for (WindowKey key : {WindowKey::globalSettings, WindowKey::globalEQ, WindowKey::patchSettings})
    manager().showWindow(key, nullptr);
  take();
  auto& catalogue = instance->singletons().get<ZrModelManagerCenter>();
  // One name holds a quote, to check that it is escaped in the JSON array sent to the window.
  catalogue.userIRList = {{QStringLiteral("Room")}, {QStringLiteral("Hall \"B\"")}};
  catalogue.userCloneList = {{QStringLiteral("Amp")}};
  const std::string settings = GlobalDataStruct().toJson().dump();
  struct Case {
    int64_t address;
    std::string expected;  // empty: nothing relayed
  } cases[] = {
      {0x11000001, "call 1 from 0 refreshUI " + settings},
      {0x16000001, "call 2 from 0 refreshUI \""},
      {0x16000002, "call 2 from 0 refreshUI \""},
      {0x16000000, "call 2 from 0 refreshUI \""},
      {0x10000000, "call 3 from 0 refreshUI null"},
      {0x10000001, "call 3 from 0 refreshUI null"},
      {0x14000000, R"js(call 3 from 0 overrideIRName ["Room","Hall \"B\""])js"},
      {0x18000000, R"js(call 3 from 0 overrideCloneName ["Amp"])js"},
      {0x11000000, "call 1 from 0 refreshUI " + settings},
      {0x13000000, ""},
      {0x01010001, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    fire(c.address);
    const std::vector<std::string> sent = take();
    if (c.expected.empty()) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].substr(0, c.expected.size()), c.expected);
    }
  }
}

// Preset addresses go nowhere while no preset settings window exists.
TEST_F(Manager, PresetRepliesBeforeAnyPresetSettingsWindowAreNotRelayed) {
  manager().showWindow(WindowKey::globalSettings, GlobalDataStruct().toJson());
  take();
  fire(0x10000000);
  fire(0x10000001);
  EXPECT_TRUE(take().empty());
  // A reply for a kind whose window is closed goes nowhere either.
  service->open.clear();
  // After the open set is cleared, a global settings reply is dropped too.
  fire(0x11000001);
  EXPECT_TRUE(take().empty());
}

// When the device goes away, the next watch period closes every open window in id order. Ids keep
// counting, so the next window gets 3.
TEST_F(Manager, ALostDeviceClosesEverySettingsWindow) {
  ASSERT_NE(connect(), nullptr);
  manager().showWindow(WindowKey::globalAbout);
  manager().showWindow(WindowKey::globalFW);
  take();
  native.present = false;
  clock.advance(ZrDeviceManager::kWatchPeriodMs);
  EXPECT_EQ(take(), (std::vector<std::string>{"close 1", "close 2"}));
  manager().showWindow(WindowKey::globalAbout);
  EXPECT_EQ(manager().windowInfos().at(WindowKey::globalAbout).windowId, 3);
}

// A "fw_update" request from a window sends one message and fires ZrJumpFirmwareEvent with the
// file's path, but only while a device is connected.
TEST_F(Manager, FirmwareUpdateSwitchesTheDeviceAndTellsTheConnectionPage) {
  std::vector<QString> jumps;
  auto subscription =
      instance->eventBus().on<ZrJumpFirmwareEvent>([&](const ZrJumpFirmwareEvent& e) { jumps.push_back(e.path); });
  // Building the manager installs the main window's handler, which the next line checks.
  manager();
  ASSERT_TRUE(service->mainHandler);

  // Without a device: nothing sent, nothing fired.
  service->mainHandler(QStringLiteral("fw_update"), QStringLiteral("/fw/a.bin"), 1);
  clock.advance(0);
  EXPECT_TRUE(native.sent.empty());
  EXPECT_TRUE(jumps.empty());

  ASSERT_NE(connect(), nullptr);
  native.sent.clear();
  service->mainHandler(QStringLiteral("fw_update"), QStringLiteral("/fw/a.bin"), 1);
  clock.advance(0);
  ASSERT_EQ(native.sent.size(), 1u);
  EXPECT_EQ(native.sent[0].address, 0x0500000Eu);
  EXPECT_EQ(native.sent[0].kind, 0x12);
  EXPECT_EQ(jumps, (std::vector<QString>{QStringLiteral("/fw/a.bin")}));
}

// "Know_More" opens the page for the current locale, so changing to "ja" changes the address. An
// unknown request name opens nothing.
TEST_F(Manager, KnowMoreOpensTheBrandsPageOfTheMainWindowsLanguage) {
  manager();
  service->mainHandler(QStringLiteral("Know_More"), QString(), 4);
  instance->locale().set(QStringLiteral("ja"));
  service->mainHandler(QStringLiteral("Know_More"), QString(), 4);
  service->mainHandler(QStringLiteral("unknown"), QString(), 4);
  EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://www.korvane.example/")),
                                       QUrl(QStringLiteral("https://www.korvane.example/ja-jp/"))}));
}

// No browser could be started: the About window, where the user asked, is
// told the address.
TEST_F(Manager, APageKnowMoreCannotOpenIsToldToTheAboutWindow) {
  // When the opener reports failure, the About window, id 1 here, is sent the address it could not
  // open.
  manager().showWindow(WindowKey::globalAbout);
  take();
  launches = false;
  service->mainHandler(QStringLiteral("Know_More"), QString(), 1);
  EXPECT_EQ(take(), (std::vector<std::string>{"call 1 from 0 pageNotOpened https://www.korvane.example/"}));
}

}  // namespace
