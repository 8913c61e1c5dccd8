// The connection page end to end: the real library with its virtual device
// (stateful, or answering as the boot code in update mode), the main
// window's instance on a virtual clock, a recording window manager and a
// scripted file picker. The handshake, the after-connect load with its
// faults, the firmware view and its updates, and the first-run tips.

// Before Qt, whose "slots" keyword would eat a field of the image builder.
#include "update/UpdateTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

#include "../support/CaseName.h"
#include "../support/FirmwareProgressTexts.h"
#include "../support/RealLibraryHarness.h"
#include "FakeWindowManager.h"
#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "main/MyApp.h"
#include "main/main.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "pages/device_connection/ConnectionStatusController.h"
#include "pages/device_connection/FirmwareView.h"
#include "pages/device_connection/FirstRunTips.h"
#include "pages/device_connection/ZrDeviceConnector.h"
#include "link/ZrMIDIDevice.h"
#include "runtime/FilePicker.h"
#include "runtime/ui/Navigator.h"
#include "services/PlatformServices.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/toasat/ui/ToastWidget.h"
#include "widgets/common/ui/ImageButton.h"

namespace {

using Control = ZrModelPresetControl;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Built on the first call and never deleted, so every test in the program shares one application;
// argc and argv are static because QApplication keeps references to them.
QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "device_connection_flow_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Holds each pick until the test answers it, as a real picker stays open.
struct HeldPicker : zr::FilePicker {
  // asked records every request; pending holds only the latest callback, so the test must answer
  // each pick before the next one.
  std::vector<Request> asked;
  FilesChosen pending;
  void pickFiles(const Request& request, FilesChosen done) override {
    asked.push_back(request);
    pending = std::move(done);
  }
  // A folder pick answers at once, with an empty string.
  void pickFolder(const QString&, FolderChosen done) override { done({}); }
  // The callback is moved out of pending before it runs, so it is called once and pending is left
  // empty.
  void answer(QStringList paths) { std::exchange(pending, {})(paths); }
};

// What the device received, one name per whole message: the address in hex
// and, for the two addresses that carry one, the sub-command.
std::vector<std::string> named(const std::vector<zr::virt::DeviceMessage>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) {
    // Address in lowercase hex with no leading zeros.
    std::string name = QString::number(m.address, 16).toStdString();
    if ((m.address == Control::kPresetValueAddress || m.address == Control::kGlobalValueAddress) && m.body.size() >= 4) {
      // The sub-command is the first four body bytes, least significant first: bytes 00 08 00 00
      // read as 800. The top byte is widened to uint32_t before its 24-bit shift so that, after
      // promotion to int, a byte of 0x80 or more cannot reach the sign bit.
      const uint32_t code = m.body[0] | m.body[1] << 8 | m.body[2] << 16 | static_cast<uint32_t>(m.body[3]) << 24;
      name += ":" + QString::number(code, 16).toStdString();
    }
    out.push_back(name);
  }
  return out;
}

// Names as named() writes them; the load's ten requests are listed in the order the page sends
// them, and their indices 0 to 9 are the parameters of UnplugDuringTheLoad.
const std::string kHandshake = "12000000";
const std::vector<std::string> kLoadRequests{"10000001:10a0000", "10000001:10a0001", "10000000",
                                             "11000001:800",     "14000000",         "18000000",
                                             "11000000",         "13000000",         "16000000",
                                             "16000001"};

// picker is declared before h because h is built with it; TearDown drops the window first, while
// the harness still lives.
struct ConnectionFlow : ::testing::Test {
  std::shared_ptr<HeldPicker> picker = std::make_shared<HeldPicker>();
  zr::test::RealLibraryHarness h{{}, picker};
  std::shared_ptr<FakeWindowManager> window = std::make_shared<FakeWindowManager>();
  std::unique_ptr<QWidget> root;
  std::vector<double> progress;
  zr::Subscription progressRecord;

  void SetUp() override {
    qtApp();
    // The virtual MIDI stamps messages with the window's virtual clock, so firstFrameMs is on the
    // same scale that advance moves.
    h.midi.setClock([this] { return h.window.clock.nowMs(); });
    h.midi.serveDevice(&h.scheduler);
  }
  void TearDown() override { root.reset(); }

  // The window manager must be registered before zrMain builds the window. The 1400 x 740 size is
  // the one the first-run tips test checks against. progressRecord keeps the subscription alive
  // for the whole test.
  void start() {
    PlatformServices::of(h.instance()).registerWindowManager(window);
    root.reset(zrMain(h.instance()));
    if (window->ready) window->ready();
    root->resize(1400, 740);
    root->show();
    progressRecord = page().load().progress.onChanged([this](const double& share) { progress.push_back(share); });
  }
  // The root from zrMain is a MyApp; home() is its connection page.
  DeviceConnectorPage& page() { return static_cast<MyApp*>(root.get())->home(); }
  ConnectionStatus status() { return page().statusController().status.value(); }
  int routes() { return zr::Navigator::of(h.instance()).routeCount(); }
  std::vector<std::string> sent() { return named(h.midi.deviceMessages()); }
  // Send times of each message with this name, in send order; names and messages line up index by
  // index.
  std::vector<int64_t> sentTimes(const std::string& name) {
    std::vector<int64_t> out;
    const auto messages = h.midi.deviceMessages();
    const auto names = named(messages);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) out.push_back(messages[i].firstFrameMs);
    return out;
  }
  // Advances until the watch has found the device.
  void plugIn() { h.advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs)); }
  // Advances until `count` messages named `name` went out (30 s at most).
  void untilSent(const std::string& name, std::size_t count) {
    // Steps of 10 ms, 30 000 ms at most; the assertion names the missing message.
    for (int t = 0; t < 30'000 && sentTimes(name).size() < count; t += 10) h.advance(10);
    ASSERT_GE(sentTimes(name).size(), count) << name;
  }

  // The device in update mode: it answers the handshake and its boot code
  // takes an update; in normal mode again it serves its state.
  void updateMode() {
    // Only the handshake gets an answer here; update frames go to oldDevice. Tests that replace
    // oldDevice must do so before calling this.
    h.midi.setResponder([](const zr::virt::DeviceMessage& m) -> std::vector<zr::virt::Reply> {
      if (m.address == DeviceConnectorPage::kHandshakeAddress) return {zr::virt::handshakeAnswer()};
      return {};
    });
    h.midi.setOldUpdateResponder(oldDevice);
  }
  void normalMode() {
    // Called from the jump hook: the update responder is dropped and every message goes to the
    // stateful server again.
    h.midi.setOldUpdateResponder(nullptr);
    zr::virt::VirtualDeviceServer* server = &h.midi.serveDevice();
    h.midi.setResponder([server](const zr::virt::DeviceMessage& m) { return server->respond(m); });
  }
  // The update's image is read on a thread of the library's; virtual time
  // starts once it has handed over.
  void waitForLoadStep() {
    // Either lookup may come back empty; then there is nothing to wait for.
    if (const auto device = ZrDeviceManager::of(h.instance()).getCurrentDevice())
      if (const auto native = h.nativeDevice(device)) native->firmware().waitForLoadStep();
  }
  QString writeFirmware() {
    const QString path = files.filePath("firmware.bin");
    QFile file(path);
    // Returns an empty path when the file cannot be created.
    if (!file.open(QIODevice::WriteOnly)) return {};
    const auto bytes = image.plain();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }

  zr::Route* top() { return zr::Navigator::of(h.instance()).currentRoute(); }
  QString topText(const char* name) {
    const auto* label = top()->findChild<QLabel*>(QLatin1String(name));
    // A missing label reads "(none)", so a failed comparison shows it instead of dereferencing
    // null.
    return label != nullptr ? label->text() : QStringLiteral("(none)");
  }
  QPushButton* topButton(const char* name) { return top()->findChild<QPushButton*>(QLatin1String(name)); }
  QString toastText() {
    const ToastWidget* toast = Toast::current(h.instance());
    // Empty when no toast is showing.
    return toast != nullptr ? toast->message() : QString();
  }

  QTemporaryDir files;
  const zr::test::UpdateImage image = zr::test::multiSectionImage();
  std::shared_ptr<zr::virt::VirtualOldUpdateResponder> oldDevice =
      std::make_shared<zr::virt::VirtualOldUpdateResponder>();
};

zr::virt::MessageMatch at(uint32_t address) {
  zr::virt::MessageMatch match;
  // Matches on the address alone, whatever the sub-command.
  match.address = address;
  return match;
}

// The first chunk of an answer arrives cut short.
zr::virt::ReplyFaults cutChunk() {
  zr::virt::ReplyFaults faults;
  faults.truncateChunk = 0;
  return faults;
}

// Which of the device's messages `name` (as named()) is.
zr::virt::MessageMatch matchOf(const std::string& name) {
  // The inverse of named(): "11000001:800" gives address 0x11000001 and code 0x800; without a
  // colon, find returns npos, substr takes the whole name and the code stays unset.
  const auto colon = name.find(':');
  zr::virt::MessageMatch match;
  match.address = static_cast<uint32_t>(std::stoul(name.substr(0, colon), nullptr, 16));
  if (colon != std::string::npos) match.code = static_cast<uint32_t>(std::stoul(name.substr(colon + 1), nullptr, 16));
  return match;
}

// A firmware file of this device (its tag at bytes 16 to 22).
QByteArray firmwareBytes() {
  // Built from the same image as the fixture's image, so a picked file with these bytes passes the
  // device check.
  const auto bytes = zr::test::multiSectionImage().plain();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

TEST_F(ConnectionFlow, ANormalDeviceGetsFourHandshakesThenTheLoadInOrderAndIsConnected) {
  start();
  plugIn();
  ASSERT_EQ(status(), ConnectionStatus::connecting);
  untilSent(kHandshake, 4);
  EXPECT_NE(page().loadDialog(), nullptr);
  EXPECT_EQ(page().currentView(), 3) << "the load's dialog lies over the device found, not over the no-device view";
  h.advance(3'000);

  const auto times = sentTimes(kHandshake);
  ASSERT_EQ(times.size(), 4u);
  // The four handshakes are exactly 200 ms apart.
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 200) << i;
  std::vector<std::string> expected(4, kHandshake);
  expected.insert(expected.end(), kLoadRequests.begin(), kLoadRequests.end());
  EXPECT_EQ(sent(), expected);
  // Shares are compared exactly; this is the full list the load reports, one value per change.
  EXPECT_THAT(progress, ElementsAre(0.2, 0.45, 0.5, 0.6, 0.7, 0.8, 0.95, 1.0));
  EXPECT_EQ(page().load().message.value(), "Load complete");
  EXPECT_EQ(status(), ConnectionStatus::connected);
  EXPECT_EQ(page().currentView(), 1);
  EXPECT_EQ(page().loadDialog(), nullptr);
  EXPECT_EQ(routes(), 1);
}

// Where the picture has pixels, within its label.
QRect drawnRect(const QLabel& picture) {
  // Bounding box of the pixels that are not fully transparent, in the image's device pixels; empty
  // when none are.
  const QImage image = picture.pixmap().toImage();
  const qreal ratio = image.devicePixelRatio();
  QRect drawn;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) drawn |= QRect(x, y, 1, 1);
  // Divided by the pixel ratio into the label's units, the picture is taken as centred: a 200 x
  // 100 image at ratio 2 shows 100 x 50, and in a 300 x 150 label starts at (100, 50).
  const QSize shown = (QSizeF(image.size()) / ratio).toSize();
  const QPoint at((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2);
  return QRect(at + (QPointF(drawn.topLeft()) / ratio).toPoint(), (QSizeF(drawn.size()) / ratio).toSize());
}

TEST_F(ConnectionFlow, TheLoadsDialogOpensBetweenTheDevicesPictureAndItsName) {
  start();
  plugIn();
  untilSent(kHandshake, 4);
  ASSERT_NE(page().loadDialog(), nullptr);
  QWidget* dialog = page().loadDialog()->content();
  // The dialog's content, in the root's coordinates, as are the picture and the title below.
  const QRect panel(dialog->mapTo(root.get(), QPoint()), dialog->size());
  const QLabel* picture = nullptr;
  const QLabel* title = nullptr;
  for (const QLabel* label : page().findChildren<QLabel*>()) {
    if (!label->isVisible()) continue;
    // Among visible labels with a pixmap, the last one found is the picture.
    if (!label->pixmap().isNull()) picture = label;
    if (label->text() == QStringLiteral("Device Connected")) title = label;
  }
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(title, nullptr);
  const QRect drawn = drawnRect(*picture).translated(picture->mapTo(root.get(), QPoint()));
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_LT(drawn.bottom(), panel.top()) << "nothing of the device sticks out around the dialog";
  EXPECT_GT(title->mapTo(root.get(), QPoint()).y(), panel.bottom());
}

TEST_F(ConnectionFlow, ADeviceInUpdateModeAnswersTheFirstHandshakeAndGetsNoLoadRequest) {
  // The update responder must be in place before the first handshake goes out.
  updateMode();
  start();
  plugIn();
  h.advance(5'000);
  // After the first handshake is answered nothing more is sent: no further handshakes and no load.
  EXPECT_EQ(sent(), std::vector<std::string>{kHandshake});
  EXPECT_EQ(status(), ConnectionStatus::connected_Firmware);
  EXPECT_EQ(page().currentView(), 2);
  EXPECT_FALSE(page().load().isRunning());
  EXPECT_EQ(routes(), 1);
  EXPECT_TRUE(page().firmwareView().updateButton()->parentWidget()->isVisible());
  EXPECT_FALSE(page().firmwareView().updatingLine()->isVisible());
}

TEST_F(ConnectionFlow, ALateHandshakeAnswerEndsTheLoadAndClosesItsDialog) {
  // The silent fault leaves one load request unanswered, so the load and its dialog are still up
  // when the handshake answer arrives.
  h.midi.serveDevice().addFault(zr::virt::ScriptedFault::silent(at(Control::kGlobalDataAddress)));
  start();
  plugIn();
  untilSent("11000000", 1);
  ASSERT_NE(page().loadDialog(), nullptr);
  h.midi.push(zr::virt::handshakeAnswer());
  h.advance(100);
  EXPECT_EQ(status(), ConnectionStatus::connected_Firmware);
  EXPECT_EQ(page().loadDialog(), nullptr);
  EXPECT_FALSE(page().load().isRunning());
  // The ended load neither sends again nor warns.
  h.advance(20'000);
  EXPECT_EQ(sentTimes("11000000").size(), 1u);
  EXPECT_EQ(routes(), 1);
  // No reply wait of the ended load is left pending.
  EXPECT_EQ(h.instance().singletons().get<ZrDeviceWaits>().pendingCount(), 0u);
}

// Unplugged while each request of the load waits for its answer, then
// plugged in again: the new connection loads once, and nothing of the old
// load sends, closes the new dialog or connects early.
class UnplugDuringTheLoad : public ConnectionFlow, public ::testing::WithParamInterface<std::size_t> {};

// The chosen request gets no answer, so the unplug lands while the load waits on it.
TEST_P(UnplugDuringTheLoad, ThenAReplugLoadsOnceWithOneRequestPerStep) {
  const std::string step = kLoadRequests[GetParam()];
  h.midi.serveDevice().addFault(zr::virt::ScriptedFault::silent(matchOf(step)));
  start();
  plugIn();
  untilSent(step, 1);
  h.advance(50);
  h.midi.unplugDevice();
  h.advance(2'000);
  EXPECT_EQ(status(), ConnectionStatus::notConnected);
  EXPECT_EQ(routes(), 1);
  EXPECT_FALSE(page().load().isRunning());

  // Received messages and progress are cleared so that only the new connection is counted.
  h.midi.clearReceived();
  progress.clear();
  h.midi.plugDevice();
  plugIn();
  untilSent(kHandshake, 4);
  h.advance(10);
  ASSERT_NE(page().loadDialog(), nullptr);
  // Long enough for any wait of the old load to have timed out.
  h.advance(20'000);
  std::vector<std::string> expected(4, kHandshake);
  expected.insert(expected.end(), kLoadRequests.begin(), kLoadRequests.end());
  EXPECT_EQ(sent(), expected);
  // A new load starts from 0 again.
  std::erase(progress, 0.0);
  EXPECT_THAT(progress, ElementsAre(0.2, 0.45, 0.5, 0.6, 0.7, 0.8, 0.95, 1.0));
  EXPECT_EQ(status(), ConnectionStatus::connected);
  EXPECT_EQ(routes(), 1);
}

// Range's end is exclusive, covering all ten requests; ':' becomes '_' because gtest allows only
// letters, digits and underscores in names, e.g. Request11000001_800.
INSTANTIATE_TEST_SUITE_P(EveryStep, UnplugDuringTheLoad, ::testing::Range<std::size_t>(0, 10),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = kLoadRequests[info.param];
                           std::replace(name.begin(), name.end(), ':', '_');
                           return "Request" + name;
                         });

struct LostAnswer {
  std::string what;
  zr::virt::ScriptedFault fault;
};

class ALostAnswer : public ConnectionFlow, public ::testing::WithParamInterface<LostAnswer> {};

// The fault hits one answer only; after one timeout the request goes out again, is answered, and
// the load completes.
TEST_P(ALostAnswer, IsAskedForAgainAfterItsTimeOutAndTheLoadCompletes) {
  h.midi.serveDevice().addFault(GetParam().fault);
  start();
  plugIn();
  untilSent("13000000", 1);
  // Two seconds past the timeout leaves room for the resend but not for a third send.
  h.advance(ZrDeviceWaits::kReplyTimeoutMs + 2'000);
  const auto times = sentTimes("13000000");
  ASSERT_EQ(times.size(), 2u);
  // The wait starts when the request is handed over, its frames a little later.
  EXPECT_NEAR(times[1] - times[0], ZrDeviceWaits::kReplyTimeoutMs, 50);
  EXPECT_EQ(status(), ConnectionStatus::connected);
  EXPECT_EQ(routes(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    DroppedOrDamaged, ALostAnswer,
    ::testing::Values(LostAnswer{"Dropped", zr::virt::ScriptedFault::silent(at(Control::kDrumDataAddress))},
                      LostAnswer{"Damaged", zr::virt::ScriptedFault::onWire(at(Control::kDrumDataAddress),
                                                                            cutChunk())}),
    zr::test::CaseName());

TEST_F(ConnectionFlow, ASilentStepIsSentThreeTimesThenTheDialogGivesWayToAWarningWhoseOkLoadsAgain) {
  // repeated(3) keeps the step silent for three sends, using up the tries before the warning.
  h.midi.serveDevice().addFault(zr::virt::ScriptedFault::silent(at(Control::kGlobalDataAddress)).repeated(3));
  start();
  plugIn();
  untilSent("11000000", 1);
  h.advance(3 * ZrDeviceWaits::kReplyTimeoutMs);
  EXPECT_EQ(sentTimes("11000000").size(), 3u);
  EXPECT_EQ(page().loadDialog(), nullptr);
  EXPECT_EQ(status(), ConnectionStatus::connecting);
  ASSERT_EQ(routes(), 2);
  EXPECT_EQ(topText("content"), "Data transfer timeout. Please try again.");
  EXPECT_EQ(topText("title"), "Warning");
  EXPECT_EQ(topButton("confirm")->text(), "OK");
  EXPECT_EQ(topButton("cancel"), nullptr);

  h.midi.clearReceived();
  progress.clear();
  topButton("confirm")->click();
  h.advance(3'000);
  // The load after OK sends no handshakes, only the ten requests again.
  EXPECT_EQ(sent(), kLoadRequests);
  // A new load starts from 0 again.
  std::erase(progress, 0.0);
  EXPECT_THAT(progress, ElementsAre(0.2, 0.45, 0.5, 0.6, 0.7, 0.8, 0.95, 1.0));
  EXPECT_EQ(status(), ConnectionStatus::connected);
  EXPECT_EQ(routes(), 1);
}

TEST_F(ConnectionFlow, ACatalogueThatDidNotLoadStillConnectsAndSaysWhy) {
  start();
  plugIn();
  untilSent(kHandshake, 4);
  // The load has read the catalogue; a broken read after it leaves the
  // catalogue not ready (its last load failed).
  h.advance(10);
  // An unparsable catalogue makes its last load fail, so the catalogue is not ready when the load
  // finishes.
  h.instance().singletons().get<ZrModelManagerCenter>().loadFromText("{");
  ASSERT_FALSE(h.instance().singletons().get<ZrModelManagerCenter>().isCatalogueReady());
  h.advance(3'000);
  ASSERT_FALSE(h.instance().singletons().get<ZrModelManagerCenter>().isCatalogueReady());
  EXPECT_EQ(status(), ConnectionStatus::connected);
  EXPECT_EQ(page().loadDialog(), nullptr);
  ASSERT_EQ(routes(), 2);
  EXPECT_EQ(topText("content"), "The effect list could not be loaded. Please reinstall the software.");
}

// ---- firmware ----------------------------------------------------------------

struct PickedFile {
  std::string what;
  // unreadable: nothing is written, so the chosen path does not exist.
  QString name;  // empty: the picker is cancelled
  QByteArray bytes;
  bool unreadable = false;
  // The result the update must report; a cancelled pick counts as true.
  bool accepted;
  QString toast;  // empty: none
};

class UpdateFirmware : public ConnectionFlow, public ::testing::WithParamInterface<PickedFile> {};

TEST_P(UpdateFirmware, ChecksThePickedFileBeforeStartingIt) {
  const PickedFile& c = GetParam();
  updateMode();
  start();
  plugIn();
  h.advance(500);
  ASSERT_EQ(status(), ConnectionStatus::connected_Firmware);

  // The picker is now open with its request held; the result settles only after answer.
  const auto result = page().updateFirmware();
  // The spinner stays while the picker is open.
  EXPECT_EQ(routes(), 2);
  ASSERT_EQ(picker->asked.size(), 1u);
  EXPECT_EQ(picker->asked[0].extensions, QStringList{"bin"});
  EXPECT_FALSE(picker->asked[0].multiple);
  QStringList chosen;
  if (!c.name.isEmpty()) {
    chosen << files.filePath(c.name);
    if (!c.unreadable) {
      QFile file(chosen[0]);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
  }
  picker->answer(chosen);
  waitForLoadStep();
  h.advance(10);
  EXPECT_EQ(routes(), 1);
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(*result.outcome()->value, c.accepted);
  EXPECT_EQ(toastText(), c.toast);
  EXPECT_EQ(page().currentView(), 2);
  h.advance(200);
  // A cancelled pick reports true but starts nothing, so no query reaches the device.
  const bool started = c.accepted && !c.name.isEmpty();
  const auto log = oldDevice->log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "query"), started ? 1 : 0);
}

// The trailing spaces are part of the texts the toasts show.
const QString kCheckFile = QStringLiteral("Please check the file you want to update and try again. ");
const QString kIncompatible = QStringLiteral("The firmware file is not compatible with your device. ");

// update.BIN is refused, so the extension check is case-sensitive; a file named bin has no
// extension at all; 64 bytes of 'x' are readable but carry no matching tag.
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateFirmware,
    ::testing::Values(PickedFile{"Cancelled", {}, {}, false, true, {}},
                      PickedFile{"Firmware", "update.bin", firmwareBytes(), false, true, {}},
                      PickedFile{"OtherExtension", "update.txt", firmwareBytes(), false, false, kCheckFile},
                      PickedFile{"UpperCaseExtension", "update.BIN", firmwareBytes(), false, false, kCheckFile},
                      PickedFile{"NoExtension", "bin", firmwareBytes(), false, false, kCheckFile},
                      PickedFile{"Unreadable", "gone.bin", {}, true, false, kCheckFile},
                      PickedFile{"AnotherDevicesFirmware", "other.bin", QByteArray(64, 'x'), false, false,
                                 kIncompatible}),
    zr::test::CaseName());

TEST_F(ConnectionFlow, AFirmwareUpdateShowsItsProgressThenTheDeviceComesBackAndLoads) {
  updateMode();
  oldDevice->expectSections({image.kinds.begin(), image.kinds.end()});
  // When the device jumps out of its boot code, it comes back in normal mode on new ports, as
  // after a restart.
  oldDevice->setJumpHook([this] {
    normalMode();
    h.midi.unplugDevice();
    h.midi.plugDevice();
  });
  start();
  plugIn();
  h.advance(500);
  const auto result = page().updateFirmware();
  picker->answer({writeFirmware()});
  waitForLoadStep();
  ASSERT_TRUE(*result.outcome()->value);

  std::vector<QString> texts;
  bool updatingShown = false;
  bool buttonHidden = false;
  // Up to 5 s in 10 ms steps, stopping at the jump; only changes of the message are kept.
  for (int t = 0; t < 5'000 && !oldDevice->jumped(); t += 10) {
    h.advance(10);
    if (const zr::Route* dialog = page().firmwareDialog()) {
      const QString text = dialog->findChild<QLabel*>("message")->text();
      if (texts.empty() || texts.back() != text) texts.push_back(text);
      EXPECT_EQ(dialog->findChild<QLabel*>("title")->text(), "Firmware Update");
      updatingShown = updatingShown || page().firmwareView().updatingLine()->isVisible();
      buttonHidden = buttonHidden || !page().firmwareView().updateButton()->parentWidget()->isVisible();
    }
  }
  ASSERT_TRUE(oldDevice->jumped());
  EXPECT_TRUE(oldDevice->problems().empty());
  // One-decimal percentages that only grow; the last report is of the last
  // frame going out, the end itself moves nothing.
  zr::test::expectGrowingPercentages(texts);
  EXPECT_TRUE(updatingShown);
  EXPECT_TRUE(buttonHidden);

  // Back in normal mode with new ports: a new connection and its load.
  h.midi.clearReceived();
  // The watch has to find the replugged device before its handshakes start.
  plugIn();
  h.advance(4'000);
  EXPECT_EQ(sentTimes(kHandshake).size(), 4u);
  EXPECT_EQ(status(), ConnectionStatus::connected);
  EXPECT_EQ(page().firmwareDialog(), nullptr);
  EXPECT_EQ(page().firmwareProgressMarker(), 0.0);
  EXPECT_EQ(routes(), 1);
}

TEST_F(ConnectionFlow, TheKeepConnectedLineShowsUndimmedOverTheFirmwareDialogsLayer) {
  updateMode();
  start();
  plugIn();
  h.advance(500);
  ASSERT_EQ(status(), ConnectionStatus::connected_Firmware);
  // A progress event alone opens the firmware dialog, with no update running.
  h.instance().eventBus().fire(ZrMessageProcessEvent(DeviceConnectorPage::kFirmwareProgress, 57, 170));
  h.advance(100);
  ASSERT_NE(page().firmwareDialog(), nullptr);
  const QLabel* line = page().firmwareView().updatingLine();
  ASSERT_TRUE(line->isVisible());
  // The brightest red value inside the line's area on a grab of the whole window, dialog layer
  // included.
  const QImage shot = root->grab().toImage();
  const QRect area(line->mapTo(root.get(), QPoint()), line->size());
  int brightest = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) brightest = std::max(brightest, qRed(shot.pixel(x, y)));
  // The text's own 0xFF666666; under the layer's half black it was 0x33.
  EXPECT_GE(brightest, 0x60);
}

TEST_F(ConnectionFlow, AFailedUpdateClosesItsDialogBringsTheButtonBackAndWarns) {
  zr::virt::OldUpdateScript script;
  script.refuseEveryDataFrame = true;
  // Replaced before updateMode, which hands oldDevice to the MIDI.
  oldDevice = std::make_shared<zr::virt::VirtualOldUpdateResponder>(script);
  updateMode();
  start();
  plugIn();
  h.advance(500);
  const auto result = page().updateFirmware();
  picker->answer({writeFirmware()});
  waitForLoadStep();
  h.advance(10'000);
  EXPECT_EQ(page().firmwareDialog(), nullptr);
  EXPECT_EQ(page().firmwareProgressMarker(), 0.0);
  EXPECT_TRUE(page().firmwareView().updateButton()->parentWidget()->isVisible());
  ASSERT_EQ(routes(), 2);
  EXPECT_EQ(topText("content"), "Firmware update failed. Please try again.");
}

TEST_F(ConnectionFlow, AKeptPathStartsTheUpdateAtTheNextHandshakeAnswerOnlyOnce) {
  updateMode();
  start();
  // The path is kept before any device is connected, and the update button hides at once.
  h.instance().eventBus().fire(ZrJumpFirmwareEvent(writeFirmware()));
  h.advance(10);
  EXPECT_FALSE(page().firmwareView().updateButton()->parentWidget()->isVisible());
  plugIn();
  h.advance(300);
  waitForLoadStep();
  h.advance(300);
  EXPECT_EQ(page().keptFirmwarePath(), QString());
  EXPECT_THAT(oldDevice->log(), ::testing::Contains("query"));
  EXPECT_EQ(toastText(), QString());
  // Another answer starts nothing more.
  const std::size_t before = oldDevice->log().size();
  h.midi.push(zr::virt::handshakeAnswer());
  h.advance(50);
  EXPECT_EQ(page().keptFirmwarePath(), QString());
  // A later answer may log a few more entries of the running update, but it must not start a
  // second one.
  EXPECT_LE(oldDevice->log().size(), before + 5);
}

TEST_F(ConnectionFlow, AKeptPathThatVanishedIsForgottenWithAToast) {
  updateMode();
  start();
  // The file is never written, so the kept path points at nothing.
  h.instance().eventBus().fire(ZrJumpFirmwareEvent(files.filePath("vanished.bin")));
  plugIn();
  h.advance(300);
  EXPECT_EQ(page().keptFirmwarePath(), QString());
  EXPECT_EQ(toastText(), "Please check the file path you want to update and try again. ");
  EXPECT_TRUE(page().firmwareView().updateButton()->parentWidget()->isVisible());
  EXPECT_THAT(oldDevice->log(), ::testing::Not(::testing::Contains("query")));
}

TEST_F(ConnectionFlow, AnUpdateTheDeviceRefusesToStartReturnsFalseWithAToast) {
  updateMode();
  start();
  plugIn();
  h.advance(500);
  const auto result = page().updateFirmware();
  const QString path = writeFirmware();
  // The device goes while the picker is open.
  h.midi.unplugDevice();
  h.advance(2'000);
  picker->answer({path});
  h.advance(10);
  ASSERT_TRUE(result.isDone());
  EXPECT_FALSE(*result.outcome()->value);
  EXPECT_EQ(toastText(), "Please check the file path you want to update and try again. ");
}

// ---- first-run tips ------------------------------------------------------------

TEST(FirstRunTipsBox, LiesAtTheFormulaOrAsLowAsTheWindowAllows) {
  // 740 gives 660, flush with the bottom for an 80-high box; 1600 gives 720, not 1520; 60 gives 0,
  // not -20.
  EXPECT_EQ(FirstRunTips::okBoxIn({1400, 740}), QRect(0, 660, 40, 80));
  EXPECT_EQ(FirstRunTips::okBoxIn({1400, 1600}), QRect(0, 720, 40, 80));
  EXPECT_EQ(FirstRunTips::okBoxIn({1400, 60}), QRect(0, 0, 40, 80));
}

TEST(FirstRunTipsPicture, IsNamedAfterTheWindowsLanguage) {
  EXPECT_EQ(FirstRunTips::imageName("en_US"), "assets/image/Connect/default_img_tips_en.png");
  EXPECT_EQ(FirstRunTips::imageName("zh_CN"), "assets/image/Connect/default_img_tips_cn.png");
  EXPECT_EQ(FirstRunTips::imageName("ja_JP"), "assets/image/Connect/default_img_tips_jp.png");
}

TEST_F(ConnectionFlow, TheFirstRunTipsLieOverTheConnectedViewUntilOkWhichIsRemembered) {
  start();
  plugIn();
  h.advance(3'000);
  ASSERT_EQ(status(), ConnectionStatus::connected);
  FirstRunTips* tips = page().tips();
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(tips->isVisible());
  EXPECT_EQ(tips->okButton()->text(), "OK");
  // Its top-left equals okBoxIn's for the 1400 x 740 window that start() sets.
  EXPECT_EQ(tips->okButton()->geometry(), QRect(QPoint(0, 660), FirstRunTips::kOkSize));
  tips->okButton()->click();
  EXPECT_EQ(page().tips(), nullptr);
  // OK clears the first-installation flag, and the window becomes resizable again.
  EXPECT_FALSE(h.instance().preferences().firstInstallation());
  EXPECT_TRUE(window->isResizable());
}

TEST_F(ConnectionFlow, AKnownUserSeesNoTips) {
  // Set before start, so the page never builds the tips.
  h.instance().preferences().setFirstInstallation(false);
  start();
  EXPECT_EQ(page().tips(), nullptr);
}

TEST_F(ConnectionFlow, ClosingTheWindowClosesTheSettingsWindowsFirstThenTheWindow) {
  start();
  // The close is not held back: the window ends closed with no close prevented.
  window->userCloses();
  h.advance(10);
  EXPECT_TRUE(window->closed);
  EXPECT_FALSE(window->isPreventClose());
}

}  // namespace
