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
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/device_manager.h"
#include "main/main.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/QtMultiWindowService.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/settings/global_eq/ZrEQGraphArea.h"
#include "pages/settings/global_eq/ZrEQSettingBody.h"
#include "services/PlatformServices.h"
#include "services/ui/ServiceRegistrant.h"
#include "virtual/VirtualDeviceServer.h"
#include "widgets/settings_page_widgets/ui/global_widgets.h"
#include "widgets/ui/slider_eq_widget.h"

namespace {

struct SettingsWindowOnDevice : ::testing::Test {
  QApplication& app = qtTestApp();
  zr::test::RealLibraryHarness h;
  QWidget mainWindow;
  std::shared_ptr<QtMultiWindowService> service;

  void SetUp() override {
    h.midi.serveDevice(&h.scheduler);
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

}  // namespace
