// The Global Settings window end to end: the real library, linked
// in-process with its virtual device, the program's multi-window service and
// the main window's manager, in virtual time. The window writes through its
// own device; the device's answer comes back through the main window.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "../runtime/QtTestApp.h"
#include "../support/RealLibraryHarness.h"
#include "SettingsWindowsOnLibrary.h"
#include "SwitchField.h"
#include "common/device_connection/ZrAfterConnectLoad.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/device_manager.h"
#include "main/main.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelPreset.h"
#include "model/ZrModelPresetControl.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/QtMultiWindowService.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/settings/global_eq/ZrEQGraphArea.h"
#include "pages/settings/global_eq/ZrEQSettingBody.h"
#include "services/PlatformServices.h"
#include "services/ui/ServiceRegistrant.h"
#include "virtual/VirtualDeviceServer.h"
#include "widgets/common/ui/SliderControl.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/menu/ZrMenuActions.h"
#include "widgets/settings_page_widgets/ui/global_widgets.h"
#include "widgets/ui/slider_eq_widget.h"

namespace {

struct SettingsWindowOnDevice : ::testing::Test {
  QApplication& app = qtTestApp();
  zr::test::RealLibraryHarness h;
  QWidget mainWindow;
  std::shared_ptr<QtMultiWindowService> service;
  zr::virt::VirtualDeviceServer* server = nullptr;

  void SetUp() override {
    server = &h.midi.serveDevice(&h.scheduler);
    zr::Instance& main = h.instance();
    installDataModel(main);
    service = zr::test::serveSettingsWindows(h, mainWindow);
    ZrMultiWindowManager::of(main);
  }
  void TearDown() override {
    service->closeAll();
    h.instance().close();
  }

  ZrGlobalSettingWindow* host(int id) {
    QWidget* window = service->window(id);
    return window != nullptr ? window->findChild<ZrGlobalSettingWindow*>() : nullptr;
  }
  void toggle(ZrGlobalSettingWindow& window, const QString& label) {
    for (QLabel* l : window.findChildren<QLabel*>()) {
      if (l->text() != label) continue;
      if (QWidget* field = switchFieldOf(*l->parentWidget())) {
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        return;
      }
    }
    ADD_FAILURE() << "no switch " << label.toStdString();
  }
};

TEST_F(SettingsWindowOnDevice, WritesThroughItsOwnDeviceAndShowsTheDevicesAnswer) {
  ASSERT_NE(h.connect(), nullptr);
  zr::Instance& main = h.instance();
  ZrMultiWindowManager::of(main).showWindow(WindowKey::globalSettings,
                                            main.singletons().get<GlobalDataStruct>().toJson());
  const int id = ZrMultiWindowManager::of(main).windowInfos().at(WindowKey::globalSettings).windowId;
  ZrGlobalSettingWindow* window = host(id);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(service->window(id)));
  h.advance(990);
  EXPECT_EQ(window->device(), nullptr);
  h.advance(10);
  ASSERT_NE(window->device(), nullptr);
  EXPECT_EQ(window->device()->pointer(), ZrDeviceManager::of(main).getCurrentDevice()->pointer());

  const std::size_t before = h.midi.deviceMessages().size();
  toggle(*window, QStringLiteral("No CAB Mode(R)"));
  ASSERT_FALSE(window->device()->taskList().empty());
  EXPECT_GE(window->device()->taskList().back().handle, 0);
  EXPECT_EQ(window->globalData()->globalDataIO.noCabModel[1], 0);
  h.advance(300);
  const auto received = h.midi.deviceMessages();
  ASSERT_EQ(received.size(), before + 1);
  EXPECT_EQ(received.back().address, 0x11000001u);
  EXPECT_EQ(received.back().body, (std::vector<uint8_t>{0x01, 0x23, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));
  // The push reached the main window, whose manager relayed the snapshot.
  EXPECT_EQ(main.singletons().get<GlobalDataStruct>().globalDataIO.noCabModel[1], 1);
  EXPECT_EQ(window->globalData()->globalDataIO.noCabModel[1], 1);
}

// The Global EQ page: inert until the window's device arrives, then a band
// handle's drag end writes frequency then gain, both reaching the device, and
// the device's answer comes back through the main window into the page.
TEST_F(SettingsWindowOnDevice, TheGlobalEqPageSendsADragEndAndShowsTheDevicesAnswer) {
  ASSERT_NE(h.connect(), nullptr);
  zr::Instance& main = h.instance();
  auto& manager = ZrMultiWindowManager::of(main);
  manager.showWindow(WindowKey::globalEQ, nlohmann::ordered_json(main.singletons().get<ZrGlobalEQModel>().toJson()));
  const int id = manager.windowInfos().at(WindowKey::globalEQ).windowId;
  ZrGlobalSettingWindow* window = host(id);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(service->window(id)));
  auto* page = qobject_cast<ZrEQSettingBody*>(window->body());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->devicePresent());
  h.advance(1000);
  ASSERT_NE(window->device(), nullptr);
  EXPECT_TRUE(page->devicePresent());

  const std::size_t before = h.midi.deviceMessages().size();
  page->graph().setGlobalEQValue(kEqBand2, {302.6, 104}, false);
  page->graph().setGlobalEQValue(kEqBand2, {302.6, 104}, true);
  h.advance(500);
  const auto received = h.midi.deviceMessages();
  ASSERT_EQ(received.size(), before + 2);
  EXPECT_EQ(received[before].body, (std::vector<uint8_t>{0x0C, 0, 0, 0, 0x27, 0x1D, 0x1E, 0x44}));
  EXPECT_EQ(received[before + 1].body, (std::vector<uint8_t>{0x0E, 0, 0, 0, 0, 0, 0, 0}));
  // The device's answers reached the main window, whose manager relayed
  // its model to the page.
  EXPECT_NEAR(main.singletons().get<ZrGlobalEQModel>().globalEQBand2Freq, 632.4555, 1e-3);
  EXPECT_NEAR(window->eqModel()->globalEQBand2Freq, 632.4555, 1e-3);
  // A change the page did not make (here the main window's own write) shows
  // there once the device has answered it.
  main.singletons().get<ZrGlobalEQModel>().setEQValue(main, 16, 3000, true);
  main.singletons().get<ZrGlobalEQModel>().globalEQBand3Freq = 1600;
  h.advance(500);
  EXPECT_EQ(window->eqModel()->globalEQBand3Freq, 3000);
  EXPECT_EQ(page->slider(kEqBand3, ZrEQSettingBody::kFrequency)->displayText(), "3000Hz");
}

TEST_F(SettingsWindowOnDevice, AnUnplugClosesEverySettingsWindow) {
  ASSERT_NE(h.connect(), nullptr);
  zr::Instance& main = h.instance();
  auto& manager = ZrMultiWindowManager::of(main);
  manager.showWindow(WindowKey::globalSettings, main.singletons().get<GlobalDataStruct>().toJson());
  manager.showWindow(WindowKey::globalAbout);
  h.advance(1000);
  const int id = manager.windowInfos().at(WindowKey::globalSettings).windowId;
  ZrGlobalSettingWindow* window = host(id);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->device(), nullptr);

  h.midi.unplugDevice();
  h.advance(1000);  // the watch finds the device gone: every settings window closes
  EXPECT_TRUE(service->subWindowIds().isEmpty());
}

TEST_F(SettingsWindowOnDevice, AStaleHandleOnlyMakesTheWritesFail) {
  ASSERT_NE(h.connect(), nullptr);
  zr::Instance& main = h.instance();
  auto& manager = ZrMultiWindowManager::of(main);
  manager.showWindow(WindowKey::globalSettings, main.singletons().get<GlobalDataStruct>().toJson());
  h.advance(1000);
  ZrGlobalSettingWindow* window = host(manager.windowInfos().at(WindowKey::globalSettings).windowId);
  ASSERT_NE(window, nullptr);
  // The main window lets the device go while the settings window still holds
  // the handle (the close of the settings windows follows the event).
  ZrDeviceManager::of(main).disConnectDevice(ZrDeviceManager::of(main).getCurrentDevice());
  toggle(*window, QStringLiteral("AUX to USB"));
  ASSERT_FALSE(window->device()->taskList().empty());
  EXPECT_EQ(window->device()->taskList().back().handle, -1);
  h.advance(100);
  EXPECT_TRUE(service->subWindowIds().isEmpty());
}

// ---- a window open while its data arrives --------------------------------------------------------

// The after-connect load runs again (as after its timeout warning's OK)
// while the device holds other settings, EQ and current preset than the
// first load read; the device answers the request of what a window shows
// 3 s late, and the window is opened before that answer, from what the main
// window holds then. It shows that, and the answer once it comes, as it
// shows the unit's own pushes.
struct LateLoadAnswer {
  const char* name;
  WindowKey key;
  zr::virt::MessageMatch request;
  // What the window shows of the device: its state at the first load
  // (false) or now, which the main window holds by then.
  void (*expectShown)(ZrGlobalSettingWindow& window, zr::Instance& main, bool answered);
};
void PrintTo(const LateLoadAnswer& c, std::ostream* out) { *out << c.name; }

class OpenBeforeTheLoadsAnswer : public SettingsWindowOnDevice,
                                 public ::testing::WithParamInterface<LateLoadAnswer> {
 public:
  void startLoad() {
    outcome.reset();
    load.start([this](ZrAfterConnectLoad::Outcome o, const QString&) { outcome = o; });
  }
  // Lets the load run until it ends, `ms` at most.
  void runLoad(int ms) {
    for (int waited = 0; waited < ms && !outcome; waited += 100) h.advance(100);
  }

  ZrAfterConnectLoad load{h.instance()};
  std::optional<ZrAfterConnectLoad::Outcome> outcome;
};

constexpr int kLateMs = 3000;
// The device's values at the first load (its factory state) and after.
constexpr uint32_t kAuxLevelCode = 0x2400;
constexpr int kFirstAuxLevel = 50;
constexpr int kAuxLevel = 73;
constexpr int kEqBand2FrequencyIndex = 12;
constexpr double kFirstBand2Frequency = 500.0;
constexpr float kBand2Frequency = 800.0F;
constexpr int kFirstPreset = 0;
constexpr int kPreset = 7;

void expectGlobalSettingsShown(ZrGlobalSettingWindow& window, zr::Instance&, bool answered) {
  ASSERT_TRUE(window.globalData());
  const int level = answered ? kAuxLevel : kFirstAuxLevel;
  EXPECT_EQ(window.globalData()->globalDataIO.outputAuxInLevel, level);
  SliderControl* aux = nullptr;
  for (auto* slider : window.findChildren<SliderControl*>()) {
    if (slider->objectName() == QLatin1String("Aux Level") && slider->isVisible()) aux = slider;
  }
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(aux->track().value(), level);
}

void expectGlobalEqShown(ZrGlobalSettingWindow& window, zr::Instance&, bool answered) {
  ASSERT_TRUE(window.eqModel());
  EXPECT_EQ(window.eqModel()->globalEQBand2Freq, answered ? kBand2Frequency : kFirstBand2Frequency);
  auto* page = qobject_cast<ZrEQSettingBody*>(window.body());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->slider(kEqBand2, ZrEQSettingBody::kFrequency)->displayText(), answered ? "800Hz" : "500Hz");
}

void expectPresetShown(ZrGlobalSettingWindow& window, zr::Instance& main, bool answered) {
  const ZrModelPresetControl& played = main.singletons().get<ZrModelPresetControl>();
  ASSERT_EQ(played.currentPresetIndex, answered ? kPreset : kFirstPreset);
  ASSERT_NE(played.currentPreset, nullptr);
  ASSERT_NE(window.preset(), nullptr);
  EXPECT_EQ(window.preset()->toJson(), played.currentPreset->toJson());
}

TEST_P(OpenBeforeTheLoadsAnswer, ShowsTheAnswerOnceItComes) {
  ASSERT_NE(h.connect(), nullptr);
  startLoad();
  runLoad(10000);
  ASSERT_EQ(outcome, ZrAfterConnectLoad::Outcome::loaded);
  ASSERT_EQ(server->snapshot().currentIndex(), kFirstPreset);
  server->edit([](zr::virt::VirtualDeviceState& state) {
    state.setSetting(kAuxLevelCode, kAuxLevel);
    state.setEqValue(kEqBand2FrequencyIndex, kBand2Frequency);
    state.select(kPreset);
  });
  server->addFault(zr::virt::ScriptedFault::late(GetParam().request, kLateMs));
  startLoad();
  // The late request has gone by then, and its answer not come.
  runLoad(kLateMs / 2);
  ASSERT_FALSE(outcome);
  // As the application menu and the preset strip open them.
  zr::Instance& main = h.instance();
  auto& manager = ZrMultiWindowManager::of(main);
  if (GetParam().key == WindowKey::patchSettings) {
    const auto& preset = main.singletons().get<ZrModelPresetControl>().currentPreset;
    ASSERT_NE(preset, nullptr);
    manager.showWindow(WindowKey::patchSettings, nlohmann::ordered_json(preset->toJson()));
  } else {
    menu_actions::showSettingsWindow(main, GetParam().key);
  }
  ZrGlobalSettingWindow* window = host(manager.windowInfos().at(GetParam().key).windowId);
  ASSERT_NE(window, nullptr);
  h.advance(10);
  ASSERT_NO_FATAL_FAILURE(GetParam().expectShown(*window, main, false));

  runLoad(10000);
  ASSERT_EQ(outcome, ZrAfterConnectLoad::Outcome::loaded);
  h.advance(100);
  GetParam().expectShown(*window, main, true);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, OpenBeforeTheLoadsAnswer,
    ::testing::Values(LateLoadAnswer{"GlobalSettings", WindowKey::globalSettings,
                                     {ZrModelPresetControl::kGlobalDataAddress, {}}, expectGlobalSettingsShown},
                      LateLoadAnswer{"GlobalEQ", WindowKey::globalEQ, {ZrModelPresetControl::kGlobalEQAddress, {}},
                                     expectGlobalEqShown},
                      LateLoadAnswer{"PresetSettings", WindowKey::patchSettings,
                                     {ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kCurrentPreset},
                                     expectPresetShown}),
    [](const ::testing::TestParamInfo<LateLoadAnswer>& info) { return info.param.name; });

}  // namespace
