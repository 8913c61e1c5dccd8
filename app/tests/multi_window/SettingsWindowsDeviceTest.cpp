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
#include "model/ZrGlobalModel.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/QtMultiWindowService.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "services/PlatformServices.h"
#include "services/ui/ServiceRegistrant.h"
#include "virtual/VirtualDeviceServer.h"
#include "widgets/settings_page_widgets/ui/global_widgets.h"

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
