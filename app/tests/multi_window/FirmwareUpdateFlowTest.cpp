// The firmware update end to end, in virtual time: the Firmware Update
// window hands the chosen file to the main window, which puts the device into
// update mode; the device comes back on new ports as its boot code, the
// main window's connection page greets it and runs the update from the kept
// path, and the device restarts in normal mode. The real library, its
// virtual device (whose boot code checks every section it receives), the
// program's multi-window service and the main window's content.

// Before Qt, whose "slots" keyword would eat a field of the image builder.
#include "update/UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "../runtime/QtTestApp.h"
#include "../support/CaseName.h"
#include "../support/FirmwareProgressTexts.h"
#include "../support/RealLibraryHarness.h"
#include "SettingsWindowsOnLibrary.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "link/ZrMIDIDevice.h"
#include "main/MyApp.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/device_connection/ConnectionStatusController.h"
#include "pages/device_connection/FirmwareView.h"
#include "pages/device_connection/ZrDeviceConnector.h"
#include "pages/settings/common/SettingsButton.h"
#include "pages/settings/global_fw_update/ZrFWUpdateBody.h"
#include "runtime/ui/Route.h"
#include "runtime/FilePicker.h"
#include "runtime/ui/Navigator.h"
#include "virtual/VirtualDeviceServer.h"
#include "widgets/common/dialog_helper/ui/WarningDialog.h"

namespace {

constexpr uint32_t kUpdateMode = ZrMultiWindowManager::kFirmwareModeAddress;
const QString kFailed = QStringLiteral("Firmware update failed. Please try again.");

struct AnsweringPicker : zr::FilePicker {
  QStringList answer;
  void pickFiles(const Request&, FilesChosen done) override { done(answer); }
  void pickFolder(const QString&, FolderChosen done) override { done({}); }
};

struct FirmwareUpdateFlow : ::testing::Test {
  QApplication& app = qtTestApp();
  std::shared_ptr<AnsweringPicker> picker = std::make_shared<AnsweringPicker>();
  zr::test::RealLibraryHarness h;
  zr::virt::VirtualDeviceServer& device = h.midi.serveDevice(&h.scheduler);
  zr::test::UpdateImage image = zr::test::multiSectionImage();
  std::shared_ptr<zr::virt::VirtualOldUpdateResponder> boot;
  QTemporaryDir files;
  QWidget mainWindow;
  QWidget* root = nullptr;
  std::shared_ptr<QtMultiWindowService> service;
  std::vector<ConnectionStatus> statuses;
  std::vector<bool> settingsOpenAt;  // whether a settings window was open at each status
  zr::Subscription statusRecord;

  void SetUp() override { useBootCode({}); }

  // The device's boot code for this test, checking the image's sections.
  void useBootCode(zr::virt::OldUpdateScript script) {
    boot = std::make_shared<zr::virt::VirtualOldUpdateResponder>(script);
    boot->expectSections({image.kinds.begin(), image.kinds.end()});
    device.setBootCode(boot);
  }

  // The main window with its content and the settings windows' service, the
  // device found and loaded.
  void start() {
    zr::Instance& main = h.instance();
    main.preferences().setFirstInstallation(false);
    service = zr::test::serveSettingsWindows(h, mainWindow, picker);
    root = zrMain(main);
    ASSERT_NE(root, nullptr);
    (new QVBoxLayout(&mainWindow))->addWidget(root);
    mainWindow.resize(1400, 740);
    mainWindow.show();
    statusRecord = page().statusController().status.onChanged([this](const ConnectionStatus& s) {
      statuses.push_back(s);
      settingsOpenAt.push_back(!service->subWindowIds().isEmpty());
    });
    h.advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs) + 3'000);
    ASSERT_EQ(status(), ConnectionStatus::connected);
    statuses.clear();
    settingsOpenAt.clear();
  }
  void TearDown() override {
    if (service) service->closeAll();
    delete root;
    h.instance().close();
  }

  DeviceConnectorPage& page() { return static_cast<MyApp*>(root)->home(); }
  ConnectionStatus status() { return page().statusController().status.value(); }
  zr::Route* top() { return zr::Navigator::of(h.instance()).currentRoute(); }
  QString topText() {
    const auto* label = top()->findChild<QLabel*>(QStringLiteral("content"));
    return label != nullptr ? label->text() : QString();
  }
  std::size_t sentToDevice(uint32_t address) {
    std::size_t n = 0;
    for (const auto& m : h.midi.deviceMessages()) n += m.address == address ? 1 : 0;
    return n;
  }
  // Whether the firmware view offers its button (also while another view shows).
  bool buttonShown() { return !page().firmwareView().updateButton()->parentWidget()->isHidden(); }

  // The Firmware Update window's page.
  ZrFWUpdateBody* firmwarePage() {
    auto& manager = ZrMultiWindowManager::of(h.instance());
    manager.showWindow(WindowKey::globalFW);
    QWidget* window = service->window(manager.windowInfos().at(WindowKey::globalFW).windowId);
    if (window == nullptr) return nullptr;
    auto* host = window->findChild<ZrGlobalSettingWindow*>();
    return host != nullptr ? qobject_cast<ZrFWUpdateBody*>(host->body()) : nullptr;
  }
  QString writeFile(const QString& name, const std::vector<uint8_t>& bytes) {
    QFile file(files.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return file.fileName();
  }
  QString firmwareFile() { return writeFile(QStringLiteral("update.bin"), image.plain()); }
  // Chooses `answer` in the page and presses Update.
  void chooseAndUpdate(ZrFWUpdateBody& body, QStringList answer) {
    picker->answer = std::move(answer);
    body.browse();
    h.advance(10);
    body.updateButton().click();
    h.advance(100);  // the main window's call, then the library's send
  }

  // The update's image is read on a thread of the library's; virtual time
  // goes on once it has handed over.
  void waitForLoadStep() {
    if (const auto current = ZrDeviceManager::of(h.instance()).getCurrentDevice())
      if (const auto native = h.nativeDevice(current)) native->firmware().waitForLoadStep();
  }
  // From the Update button to the boot code's first answers: the device
  // leaves, comes back in update mode and is handed the kept file.
  void updateUntilTheBootCodeTakesIt() {
    ZrFWUpdateBody* body = firmwarePage();
    ASSERT_NE(body, nullptr);
    const QString path = firmwareFile();
    chooseAndUpdate(*body, {path});
    ASSERT_EQ(sentToDevice(kUpdateMode), 1u);
    EXPECT_EQ(page().keptFirmwarePath(), path);
    for (int t = 0; t < 5'000 && status() != ConnectionStatus::connected_Firmware; t += 10) h.advance(10);
    ASSERT_EQ(status(), ConnectionStatus::connected_Firmware);
    waitForLoadStep();
    h.advance(10);
  }
};

TEST_F(FirmwareUpdateFlow, AChoiceThatDoesNotPassWarnsInItsWindowAndLeavesTheDeviceAlone) {
  start();
  ZrFWUpdateBody* body = firmwarePage();
  ASSERT_NE(body, nullptr);
  const int id = ZrMultiWindowManager::of(h.instance()).windowInfos().at(WindowKey::globalFW).windowId;
  zr::Navigator& windowRoutes = zr::Navigator::of(*service->instance(id));
  struct Case {
    const char* what;
    QStringList answer;
  };
  std::vector<uint8_t> otherTag = image.plain();
  otherTag.at(20) ^= 0x01;
  const Case cases[] = {{"cancelled", {}},
                        {"wrong extension", {writeFile(QStringLiteral("update.txt"), image.plain())}},
                        {"another device's image", {writeFile(QStringLiteral("other.bin"), otherTag)}},
                        {"unreadable", {files.filePath(QStringLiteral("gone.bin"))}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chooseAndUpdate(*body, c.answer);
    EXPECT_EQ(body->firmwarePath(), "");
    ASSERT_GT(windowRoutes.routeCount(), 1);
    EXPECT_NE(qobject_cast<WarningDialog*>(windowRoutes.currentRoute()->content()), nullptr);
    while (windowRoutes.routeCount() > 1) windowRoutes.pop();
    h.advance(10);
  }
  h.advance(2'000);
  EXPECT_EQ(sentToDevice(kUpdateMode), 0u);
  EXPECT_FALSE(device.inUpdateMode());
  EXPECT_EQ(status(), ConnectionStatus::connected);
  EXPECT_EQ(page().keptFirmwarePath(), "");
}

TEST_F(FirmwareUpdateFlow, RunsFromTheFirmwareWindowThroughUpdateModeBackToANormalDevice) {
  start();
  ZrFWUpdateBody* body = firmwarePage();
  ASSERT_NE(body, nullptr);
  const QString path = firmwareFile();
  chooseAndUpdate(*body, {path});
  EXPECT_EQ(sentToDevice(kUpdateMode), 1u);
  EXPECT_TRUE(device.inUpdateMode());
  EXPECT_EQ(page().keptFirmwarePath(), path);
  EXPECT_FALSE(buttonShown());

  // The device left: the Firmware window closes with the old connection;
  // the new one answers the handshake and takes the kept file.
  for (int t = 0; t < 5'000 && status() != ConnectionStatus::connected_Firmware; t += 10) h.advance(10);
  ASSERT_EQ(status(), ConnectionStatus::connected_Firmware);
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses[0], ConnectionStatus::notConnected);
  EXPECT_FALSE(settingsOpenAt[0]);
  EXPECT_EQ(statuses[1], ConnectionStatus::connecting);
  EXPECT_TRUE(service->subWindowIds().isEmpty());
  EXPECT_EQ(page().keptFirmwarePath(), "");
  waitForLoadStep();

  std::vector<QString> texts;
  for (int t = 0; t < 10'000 && !boot->jumped(); t += 10) {
    h.advance(10);
    if (const zr::Route* dialog = page().firmwareDialog()) {
      const QString text = dialog->findChild<QLabel*>(QStringLiteral("message"))->text();
      if (texts.empty() || texts.back() != text) texts.push_back(text);
      EXPECT_TRUE(page().firmwareView().updatingLine()->isVisible());
    }
  }
  ASSERT_TRUE(boot->jumped());
  EXPECT_EQ(boot->problems(), std::vector<std::string>{});
  EXPECT_EQ(boot->rebuiltSections(), (std::map<int, std::vector<uint8_t>>{image.kinds.begin(), image.kinds.end()}));
  zr::test::expectGrowingPercentages(texts);

  // Restarted in normal mode on new ports: a new connection and its load.
  h.advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs) + 4'000);
  EXPECT_FALSE(device.inUpdateMode());
  EXPECT_EQ(status(), ConnectionStatus::connected);
  EXPECT_EQ(page().firmwareDialog(), nullptr);
  EXPECT_EQ(zr::Navigator::of(h.instance()).routeCount(), 1);
  EXPECT_EQ(sentToDevice(kUpdateMode), 1u);
}

// ---- what goes wrong in update mode -------------------------------------------------------

struct UpdateFault {
  std::string what;
  zr::virt::OldUpdateScript script;
};

using Script = zr::virt::OldUpdateScript;
Script script(void (*set)(Script&)) {
  Script s;
  set(s);
  return s;
}

class FailingUpdate : public FirmwareUpdateFlow, public ::testing::WithParamInterface<UpdateFault> {};

TEST_P(FailingUpdate, EndsInTheFailureShownInTheMainWindowWithTheDeviceStillInUpdateMode) {
  useBootCode(GetParam().script);
  start();
  updateUntilTheBootCodeTakesIt();
  for (int t = 0; t < 60'000 && topText() != kFailed; t += 10) h.advance(10);
  h.advance(100);
  EXPECT_FALSE(boot->jumped());
  EXPECT_EQ(page().firmwareDialog(), nullptr);
  ASSERT_EQ(zr::Navigator::of(h.instance()).routeCount(), 2);
  EXPECT_EQ(topText(), kFailed);
  EXPECT_EQ(page().firmwareProgressMarker(), 0.0);
  EXPECT_TRUE(buttonShown());
  EXPECT_EQ(status(), ConnectionStatus::connected_Firmware);
  EXPECT_TRUE(device.inUpdateMode());
}

INSTANTIATE_TEST_SUITE_P(
    BootCode, FailingUpdate,
    ::testing::Values(UpdateFault{"Silent", script([](Script& s) { s.silent = true; })},
                      UpdateFault{"DamagedQueryAnswer", script([](Script& s) { s.queryAnswer = Script::QueryAnswer::Short; })},
                      UpdateFault{"RefusesEveryDataFrame", script([](Script& s) { s.refuseEveryDataFrame = true; })},
                      UpdateFault{"FallsSilentMidUpdate", script([](Script& s) { s.answerOnly = 12; })}),
    zr::test::CaseName());

TEST_F(FirmwareUpdateFlow, AnUnplugMidUpdateClosesItsDialogAndTheDeviceComesBackInUpdateMode) {
  start();
  updateUntilTheBootCodeTakesIt();
  for (int t = 0; t < 5'000 && page().firmwareDialog() == nullptr; t += 10) h.advance(10);
  ASSERT_NE(page().firmwareDialog(), nullptr);
  h.midi.unplugDevice();
  h.advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs));
  EXPECT_EQ(status(), ConnectionStatus::notConnected);
  EXPECT_EQ(page().firmwareDialog(), nullptr);
  EXPECT_EQ(zr::Navigator::of(h.instance()).routeCount(), 1);
  EXPECT_EQ(page().firmwareProgressMarker(), 0.0);
  h.advance(20'000);  // nothing of the ended update wakes up
  EXPECT_EQ(zr::Navigator::of(h.instance()).routeCount(), 1);

  // Still the boot code: greeted as a device in update mode, ready for another try.
  h.midi.plugDevice();
  h.advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs) + 1'000);
  EXPECT_EQ(status(), ConnectionStatus::connected_Firmware);
  EXPECT_TRUE(buttonShown());
  EXPECT_EQ(zr::Navigator::of(h.instance()).routeCount(), 1);
  EXPECT_FALSE(boot->jumped());
}

}  // namespace
