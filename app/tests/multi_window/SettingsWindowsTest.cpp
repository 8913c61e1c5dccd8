// The program's multi-window service and the settings windows it hosts,
// offscreen and in virtual time, against a fake native library: calls
// between windows, creation and closing, the host's calls, and the About,
// Firmware Update and Global Settings pages.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <set>

#include "../runtime/QtTestApp.h"
#include "../usb_tools/FakeNativeLibrary.h"
#include "SwitchField.h"
#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/device_manager.h"
#include "model/ZrGlobalModel.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/QtMultiWindowService.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "main/main.h"
#include "pages/settings/about/ZrAboutBody.h"
#include "pages/settings/common/SettingsButton.h"
#include "pages/settings/global_fw_update/ZrFWUpdateBody.h"
#include "pages/settings/global_settings/ZrGlobalSettingsBody.h"
#include "runtime/VirtualClock.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "services/PlatformServices.h"
#include "services/ui/ServiceRegistrant.h"
#include "widgets/common/dialog_helper/ui/LoadingDialog.h"
#include "widgets/common/dialog_helper/ui/WarningDialog.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "widgets/settings_page_widgets/ui/border_text_container.h"
#include "widgets/settings_page_widgets/ui/global_widgets.h"
#include "widgets/common/ui/SliderTrack.h"
#include "zr_components_package/ui/zr_slider.h"

namespace {

using Json = nlohmann::ordered_json;

// Answers each pick with the scripted paths.
struct ScriptedPicker : zr::FilePicker {
  // Paths handed to every pickFiles callback; the "cancelled" firmware case answers with an empty
  // list.
  QStringList answer;
  // Counts pickFiles requests; each one is answered synchronously, inside the call.
  int asked = 0;
  void pickFiles(const Request&, FilesChosen done) override {
    ++asked;
    done(answer);
  }
  // Folder picks are answered at once with an empty path.
  void pickFolder(const QString&, FolderChosen done) override { done({}); }
};

// One method call as the main window's handler received it: method name, argument text and the
// calling window's id; the defaulted == lets whole call lists be compared with EXPECT_EQ.
struct Call {
  QString method;
  QString argument;
  int from;
  bool operator==(const Call&) const = default;
};

// A main instance on a virtual clock and a temporary folder, with its own DeviceManager on the
// fake native library, and the real QtMultiWindowService building each settings window through
// `entryPoint`. Calls the windows make to the main window are collected in `toMain`.
struct SettingsWindows : ::testing::Test {
  QApplication& app = qtTestApp();
  QTemporaryDir dir;
  zr::VirtualClock clock;
  // Declared before `main`, so by member order reset() runs before any instance exists.
  FakeNativeLibrary& native = FakeNativeLibrary::reset();
  std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
  // Built in SetUp and closed in TearDown, after every settings window has been closed.
  std::unique_ptr<zr::Instance> main;
  // Stands in for the main window in registerMainWindowServices; nothing here shows it.
  QWidget mainWindow;
  std::shared_ptr<QtMultiWindowService> service;
  // Called for each window the service creates; the service tests swap it for a bare QWidget,
  // which sets no method handler.
  std::function<QWidget*(zr::Instance&)> entryPoint = &zrMain;
  // Calls received by the main window's handler, in arrival order.
  std::vector<Call> toMain;

  // Each settings window gets a config equal to the main instance's: same virtual clock, folders,
  // preferences file and picker, so window timers run only when `clock` is advanced.
  zr::InstanceConfig config() {
    zr::InstanceConfig c;
    c.clock = &clock;
    c.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    c.preferencesFile = dir.filePath("preferences.ini");
    c.filePicker = picker;
    return c;
  }

  void SetUp() override {
    main = std::make_unique<zr::Instance>(config());
    // The main instance gets a DeviceManager before any window exists, since connect() scans
    // through it.
    main->singletons().emplace<DeviceManager>(*main, std::make_shared<ZrLibTools>(FakeNativeLibrary::lookup()));
    // The entry point is wrapped in a lambda that reads `entryPoint` at each creation, so a test
    // may replace it after SetUp.
    service = std::make_shared<QtMultiWindowService>(
        *main, [this](zr::Instance& instance) { return entryPoint(instance); },
        [this](QWidget&) { return config(); });
    registerMainWindowServices(*main, mainWindow, service);
    // Every settings window reaches the fake library as well.
    PlatformServices& services = PlatformServices::of(*main);
    // The previous hook is captured by value and called first, so what registration sets up for a
    // new window still happens before its DeviceManager is added.
    services.setNewWindowHook([hook = services.newWindowHook()](zr::Instance& instance, QWidget& window) {
      hook(instance, window);
      instance.singletons().emplace<DeviceManager>(instance,
                                                   std::make_shared<ZrLibTools>(FakeNativeLibrary::lookup()));
    });
    // Main-window calls are only recorded; since delivery is queued, tests compare `toMain` after
    // advancing the clock.
    service->setMethodHandler(MultiWindowService::kMainWindowId,
                              [this](const QString& m, const QString& a, int from) { toMain.push_back({m, a, from}); });
  }
  void TearDown() override {
    service->closeAll();
    main->close();
  }

  // Builds the creation text with the manager's own creationText, so the window is created from
  // the same text without going through showWindow.
  int create(WindowKey key, const Json& data = nullptr) {
    return service->createWindow(QString::fromStdString(ZrMultiWindowManager::creationText(key, data)));
  }
  // Null when the id has no window or its window holds no ZrGlobalSettingWindow, as happens for a
  // creation text that does not read.
  ZrGlobalSettingWindow* host(int id) {
    QWidget* window = service->window(id);
    return window != nullptr ? window->findChild<ZrGlobalSettingWindow*>() : nullptr;
  }
  // Sends as the main window, advances the clock by zero so the queued call is delivered, then
  // settles so the posted events and deletions it caused have run before the test looks.
  void call(int id, const QString& method, const QString& argument = {}) {
    service->invokeMethod(id, MultiWindowService::kMainWindowId, method, argument);
    clock.advance(0);
    settle();
  }
  // The fake library reports one input and one output port; one watch period after the scan timer
  // starts, the current device is returned, or null when none was found.
  std::shared_ptr<ZrDevice> connect() {
    native.inputs = {2};
    native.outputs = {3};
    ZrDeviceManager::of(*main).startScanTimer();
    clock.advance(ZrDeviceManager::kWatchPeriodMs);
    return ZrDeviceManager::of(*main).getCurrentDevice();
  }
  // A fixed 680x560 frame gives layouts and geometry checks a real size; a failed ASSERT here ends
  // only this helper, not the calling test.
  void showAndWait(int id) {
    service->setFrame(id, QRectF(0, 0, 680, 560));
    service->show(id);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(service->window(id)));
  }
  // Posted events first, then the deferred deletions in a second call, since sendPostedEvents()
  // with no type does not deliver DeferredDelete and deleteLater'd widgets would otherwise
  // survive.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Escape where the window system delivers it: to the window's focus
  // widget, or to the window itself when none has the focus.
  void pressEscape(int id) {
    QWidget* window = service->window(id);
    QWidget* focus = window->focusWidget();
    QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Escape);
  }
};

// ---- the service -----------------------------------------------------------------------

TEST_F(SettingsWindows, CallsWaitForTheReceiversHandlerAndArriveInOrderWithTheCallersId) {
  entryPoint = [](zr::Instance&) { return new QWidget; };  // no handler
  // A bare QWidget ignores the creation text: the window exists but has no handler yet.
  const int id = service->createWindow(QStringLiteral("{}"));
  // Two calls made before any handler exists, one from the main window (0) and one naming id 7 as
  // its caller.
  service->invokeMethod(id, 0, QStringLiteral("a"), QStringLiteral("1"));
  service->invokeMethod(id, 7, QStringLiteral("b"), QString());
  // Advancing with no handler does not lose the calls; they stay queued for the handler set next.
  clock.advance(0);
  std::vector<Call> seen;
  service->setMethodHandler(id, [&](const QString& m, const QString& a, int from) { seen.push_back({m, a, from}); });
  service->invokeMethod(id, 0, QStringLiteral("c"), QStringLiteral("3"));
  EXPECT_TRUE(seen.empty());  // never inside the call
  clock.advance(0);
  // Order holds across the late handler: the two held calls come before the one made after it,
  // each with its caller's id, and the null argument arrives as an empty text.
  EXPECT_EQ(seen, (std::vector<Call>{{"a", "1", 0}, {"b", "", 7}, {"c", "3", 0}}));
}

TEST_F(SettingsWindows, IdsCountUpAreNeverReusedAndClosedWindowsDropTheirCalls) {
  entryPoint = [](zr::Instance&) { return new QWidget; };
  const int first = service->createWindow(QString());
  const int second = service->createWindow(QString());
  // Ids start at 1 and count up in creation order.
  EXPECT_EQ(service->subWindowIds(), (QList<int>{1, 2}));
  int delivered = 0;
  service->setMethodHandler(first, [&](const QString&, const QString&, int) { ++delivered; });
  // Queued but not yet delivered when the window closes below.
  service->invokeMethod(first, 0, QStringLiteral("queued"), QString());
  QPointer<QWidget> widget = service->window(first);
  zr::Instance* instance = service->instance(first);
  ASSERT_NE(instance, nullptr);
  // The window's instance gets "multi_window", its id and the empty text it was created with as
  // arguments.
  EXPECT_EQ(instance->arguments(), (QStringList{"multi_window", "1", ""}));
  service->close(first);
  // The widget is deleted at once on close; the QPointer is null without any event loop turn.
  EXPECT_TRUE(widget.isNull());
  EXPECT_EQ(service->subWindowIds(), (QList<int>{second}));
  // Calls to a closed id and to an id never handed out are accepted and dropped.
  service->invokeMethod(first, 0, QStringLiteral("late"), QString());
  service->invokeMethod(99, 0, QStringLiteral("unknown"), QString());
  clock.advance(0);
  // Even the call queued before the close is never delivered.
  EXPECT_EQ(delivered, 0);
  // Id 3 after 1 was freed: ids are not reused.
  EXPECT_EQ(service->createWindow(QString()), 3);
  service->close(MultiWindowService::kMainWindowId);  // not a settings window: nothing happens
  EXPECT_EQ(service->subWindowIds(), (QList<int>{2, 3}));
}

TEST_F(SettingsWindows, ClosingFromTheTitleBarUnlistsTheWindowAtOnce) {
  const int id = create(WindowKey::globalAbout);
  showAndWait(id);
  zr::Instance* instance = service->instance(id);
  // Closing the widget directly, as the title bar does, must unlist the window and close its
  // instance synchronously.
  service->window(id)->close();
  EXPECT_TRUE(service->subWindowIds().isEmpty());
  EXPECT_TRUE(instance->isClosed());
  // Lets the frame's deferred deletion run before TearDown.
  settle();
}

// A tiling desktop may draw no title bar: the window's own cross and Escape
// close it as the title bar's would.
TEST_F(SettingsWindows, ItsCloseCrossAndEscapeCloseTheWindow) {
  // Each pass opens a fresh firmware window and closes it once with the cross, once with Escape.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "cross");
    const int id = create(WindowKey::globalFW);
    showAndWait(id);
    zr::Instance* instance = service->instance(id);
    // The input's own event processing may already run the frame's deferred
    // deletion, which closes the instance and frees it with the frame.
    const QPointer<QWidget> frame = service->window(id);
    if (escape) {
      pressEscape(id);
    } else {
      QAbstractButton& cross = host(id)->closeButton();
      QTest::mouseClick(&cross, Qt::LeftButton, {}, cross.rect().center());
    }
    EXPECT_TRUE(service->subWindowIds().isEmpty());
    // frame.isNull() is tested first so that `instance`, freed with the frame, is read only while
    // the frame still exists.
    EXPECT_TRUE(frame.isNull() || instance->isClosed());
    settle();
    // After settling, the frame has always been deleted.
    EXPECT_TRUE(frame.isNull());
  }
}

// Escape closes what opened over the page first; a dialog that refuses it
// keeps the window open too.
TEST_F(SettingsWindows, EscapeClosesADialogOverThePageBeforeTheWindow) {
  for (const bool refuses : {false, true}) {
    SCOPED_TRACE(refuses ? "refuses" : "dismissible");
    const int id = create(WindowKey::globalFW);
    showAndWait(id);
    zr::RouteOptions options;
    // A dismissible route may be popped by Escape; with refusesBack set it stays.
    options.barrierDismissible = true;
    options.refusesBack = refuses;
    auto* dialog = new QLabel(QStringLiteral("dialog"));
    dialog->setFocusPolicy(Qt::StrongFocus);
    // The page is the first route and the dialog the second.
    host(id)->navigator().push(dialog, options);
    dialog->setFocus();
    pressEscape(id);
    // A dismissible dialog is popped, leaving only the page; a refusing one stays. Either way the
    // window stays listed.
    EXPECT_EQ(host(id)->navigator().routeCount(), refuses ? 2 : 1);
    EXPECT_EQ(service->subWindowIds(), QList<int>{id});
    // The refusing dialog is popped by hand so the second Escape reaches the page and closes the
    // window.
    if (refuses) host(id)->navigator().pop();
    settle();
    pressEscape(id);
    EXPECT_TRUE(service->subWindowIds().isEmpty());
    settle();
  }
}

TEST_F(SettingsWindows, ClosingAWindowWithTheDeviceMakesNoLibraryCall) {
  ASSERT_NE(connect(), nullptr);
  const int id = create(WindowKey::globalSettings, GlobalDataStruct().toJson());
  // "51" is a handle text of the form TakesOnlyAWellFormedHandleAndKeepsTheFirst accepts.
  call(id, QStringLiteral("sendDeviceObject"), QStringLiteral("51"));
  ASSERT_NE(host(id)->device(), nullptr);
  service->close(id);
  // Closing a window that holds the device sends no disconnect and no presence check to the
  // library.
  EXPECT_TRUE(native.disconnects.empty());
  EXPECT_EQ(native.presenceChecks.size(), 0u);
}

TEST_F(SettingsWindows, AFrameLargerThanTheScreenShrinksToItAndAFixedWindowKeepsItsSize) {
  const int id = create(WindowKey::globalAbout);
  QWidget* window = service->window(id);
  const QSize free = window->screen()->availableGeometry().size();
  // Wider than the screen's available area by 300: the width is clamped to that area, the height
  // of 200 kept.
  service->setFrame(id, QRectF(0, 0, free.width() + 300, 200));
  EXPECT_EQ(window->size(), QSize(free.width(), 200));
  service->setFrame(id, QRectF(0, 0, 600, 430));
  // Not resizable pins both minimum and maximum to the current 600x430.
  service->setResizable(id, false);
  EXPECT_EQ(window->minimumSize(), QSize(600, 430));
  EXPECT_EQ(window->maximumSize(), QSize(600, 430));
  // Resizable again lifts the maximum to QWIDGETSIZE_MAX.
  service->setResizable(id, true);
  EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST_F(SettingsWindows, TwoWindowsHaveTheirOwnBusLanguageModelAndDevices) {
  const int a = create(WindowKey::globalSettings, GlobalDataStruct().toJson());
  const int b = create(WindowKey::globalAbout);
  zr::Instance& first = *service->instance(a);
  zr::Instance& second = *service->instance(b);
  int heardInSecond = 0;
  auto subscription = second.eventBus().on<ZrMessageNoticeEvent>([&](const ZrMessageNoticeEvent&) { ++heardInSecond; });
  // An event fired on the first window's bus is not heard on the second's, even after the clock
  // runs.
  first.eventBus().fire(ZrMessageNoticeEvent(1));
  clock.advance(0);
  EXPECT_EQ(heardInSecond, 0);
  // Language, singletons and current device all belong to one instance: changing the first leaves
  // the second as it was.
  call(a, QStringLiteral("updateLocale"), QStringLiteral("ja"));
  EXPECT_EQ(first.locale().value(), "ja");
  EXPECT_EQ(second.locale().value(), "en_US");
  EXPECT_NE(&first.singletons().get<GlobalDataStruct>(), &second.singletons().get<GlobalDataStruct>());
  call(a, QStringLiteral("sendDeviceObject"), QStringLiteral("51"));
  EXPECT_NE(ZrDeviceManager::of(first).getCurrentDevice(), nullptr);
  EXPECT_EQ(ZrDeviceManager::of(second).getCurrentDevice(), nullptr);
}

// ---- the host ---------------------------------------------------------------------------

TEST_F(SettingsWindows, ACreationTextThatDoesNotReadLeavesTheWindowEmpty) {
  // Texts that do not read: not JSON, a JSON array, a key naming no window kind, and Global
  // Settings and Global EQ data of the wrong shape.
  const char* texts[] = {
      "not json",
      "[1]",
      R"({"key":"WindowKey.globalNothing","title":"x","data":null})",
      R"({"key":"WindowKey.globalSettings","title":"Global Settings","data":{"globalDataIO":1}})",
      R"({"key":"WindowKey.globalEQ","title":"Global EQ","data":{"not":"a text"}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const int id = service->createWindow(QString::fromUtf8(text));
    EXPECT_EQ(host(id), nullptr);
    // The window is still created and listed, only without a settings host.
    EXPECT_TRUE(service->subWindowIds().contains(id));
  }
  // An empty text reads as an empty description: no kind either.
  EXPECT_EQ(host(service->createWindow(QString())), nullptr);
}

TEST_F(SettingsWindows, TakesOnlyAWellFormedHandleAndKeepsTheFirst) {
  const int id = create(WindowKey::globalAbout);
  // Each text leaves the window without a device: empty, zero in two spellings, a prefix, a
  // non-digit letter, padding, a sign and seventeen digits.
  for (const char* bad : {"", "0", "00", "0x51", "5G", "ABC", " 51", "-51", "12345678901234567"}) {
    SCOPED_TRACE(bad);
    call(id, QStringLiteral("sendDeviceObject"), QString::fromLatin1(bad));
    EXPECT_EQ(host(id)->device(), nullptr);
  }
  // Sixteen f's, the longest allowed text, is taken.
  call(id, QStringLiteral("sendDeviceObject"), QStringLiteral("ffffffffffffffff"));
  ASSERT_NE(host(id)->device(), nullptr);
  const ZrDeviceHandle first = host(id)->device()->pointer();
  // A second good handle is ignored: the first stays the window's current device.
  call(id, QStringLiteral("sendDeviceObject"), QStringLiteral("51"));
  EXPECT_EQ(ZrDeviceManager::of(*service->instance(id)).getCurrentDevice()->pointer(), first);
}

TEST_F(SettingsWindows, RaisesAndOtherWindowsSendTheHandleAgainButAWindowBorrowsItOnce) {
  ASSERT_NE(connect(), nullptr);
  ZrMultiWindowManager& windows = ZrMultiWindowManager::of(*main);
  windows.showWindow(WindowKey::globalAbout, nullptr);
  // kCreateSyncDelayMs after showWindow, the new window already holds a device.
  clock.advance(ZrMultiWindowManager::kCreateSyncDelayMs);
  settle();
  const int about = windows.windowInfos().at(WindowKey::globalAbout).windowId;
  ASSERT_NE(host(about)->device(), nullptr);
  // Two raises of the open About window; the handle is sent again after each.
  for (int raise = 0; raise < 2; ++raise) {
    windows.showWindow(WindowKey::globalAbout, nullptr);
    clock.advance(ZrMultiWindowManager::kRaiseSyncDelayMs);
    settle();
  }
  // Opening another window sends the handle once more.
  windows.showWindow(WindowKey::globalSettings, GlobalDataStruct().toJson());
  clock.advance(ZrMultiWindowManager::kCreateSyncDelayMs);
  settle();
  EXPECT_EQ(service->subWindowIds().size(), 2);
  // Despite the repeated handles, About's manager holds one device, the same one its host shows.
  EXPECT_EQ(ZrDeviceManager::of(*service->instance(about)).devices().size(), 1u);
  EXPECT_EQ(ZrDeviceManager::of(*service->instance(about)).getCurrentDevice(), host(about)->device());
}

TEST_F(SettingsWindows, ARefreshOfTheWrongShapeChangesNothing) {
  GlobalDataStruct data;
  data.globalDataIO.inputLevel = 5;
  const int id = create(WindowKey::globalSettings, data.toJson());
  ASSERT_NE(host(id), nullptr);
  // Null, a quoted text, an array, broken JSON and an object whose globalDataIO is a text: none
  // changes the snapshot, so inputLevel stays 5.
  for (const char* bad : {"null", "\"{}\"", "[]", "{", R"({"globalDataIO":"{}"})"}) {
    SCOPED_TRACE(bad);
    call(id, QStringLiteral("refreshUI"), QString::fromLatin1(bad));
    EXPECT_EQ(host(id)->globalData()->globalDataIO.inputLevel, 5);
  }
  // A well-formed refresh is taken as is, negative level included.
  data.globalDataIO.inputLevel = -7;
  call(id, QStringLiteral("refreshUI"), QString::fromStdString(data.toJson().dump()));
  EXPECT_EQ(host(id)->globalData()->globalDataIO.inputLevel, -7);
}

TEST_F(SettingsWindows, TheWindowShowsItsTranslatedTitleAndFollowsTheLanguage) {
  const int id = create(WindowKey::globalFW);
  QLabel* title = nullptr;
  // The title label is found either by the app bar's height or by its English text.
  for (QLabel* label : host(id)->findChildren<QLabel*>())
    if (label->height() == ZrGlobalSettingWindow::kAppBarHeight || label->text() == "Firmware Update") title = label;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Firmware Update");
  call(id, QStringLiteral("updateLocale"), QStringLiteral("zh"));
  // After the change it shows the zh translation, which differs from the English.
  EXPECT_EQ(title->text(), zrTr(u"zh", u"Firmware Update"));
  EXPECT_NE(title->text(), "Firmware Update");
}

// ---- About ------------------------------------------------------------------------------

TEST_F(SettingsWindows, AboutShowsTheVersionThePictureOfTheLanguageAndAsksTheMainWindowToKnowMore) {
  const int id = create(WindowKey::globalAbout);
  auto* about = qobject_cast<ZrAboutBody*>(host(id)->body());
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->versionLine().text(), "Version: 1.3.1");
  // The picture is chosen by language; under Japanese it becomes the _jp file.
  EXPECT_EQ(about->pictureName(), "assets/image/settings/settings_about_en.png");
  // At the window's size the picture fills its area's height: nothing of it
  // waits below, cut at the area's edge.
  service->setFrame(id, QRectF(0, 0, 600, 430));
  service->show(id);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(service->window(id)));
  settle();
  const auto* area = about->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // The picture's widget is exactly as tall as the viewport, so the vertical scroll range is 0.
  EXPECT_EQ(area->widget()->height(), area->viewport()->height());
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
  call(id, QStringLiteral("updateLocale"), QStringLiteral("ja"));
  EXPECT_EQ(about->versionLine().text(), QStringLiteral("バージョン：1.3.1"));
  EXPECT_EQ(about->pictureName(), "assets/image/settings/settings_about_jp.png");
  EXPECT_EQ(about->knowMore().text(), zrTr(u"ja", u"Know More"));
  // Know More sends the main window a Know_More call with an empty argument and the About window's
  // id, delivered once the clock runs.
  about->knowMore().click();
  clock.advance(0);
  EXPECT_EQ(toMain, (std::vector<Call>{{"Know_More", "", id}}));
}

// The main window could not open Know More's page: the About window says
// so in its language and names the address, which Copy puts on the
// clipboard.
TEST_F(SettingsWindows, AboutTellsAPageThatCouldNotBeOpenedAndCopiesItsAddress) {
  const int id = create(WindowKey::globalAbout);
  call(id, QStringLiteral("updateLocale"), QStringLiteral("ja"));
  const QString address = QStringLiteral("https://www.korvane.example/ja-jp/");
  // pageNotOpened carries the address as its argument.
  call(id, QStringLiteral("pageNotOpened"), address);
  settle();
  auto* dialog = service->window(id)->findChild<WarningDialog*>();
  ASSERT_NE(dialog, nullptr) << "nothing told";
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("content"))->text(),
            zrTr(u"ja", u"The web page could not be opened. You can copy its address:"));
  auto* named = dialog->findChild<QLabel*>(QStringLiteral("subject"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->text(), address);
  // The address can be selected with the mouse as well as copied.
  EXPECT_TRUE(named->textInteractionFlags() & Qt::TextSelectableByMouse);
  auto* copy = dialog->findChild<QAbstractButton*>(QStringLiteral("confirm"));
  EXPECT_EQ(copy->text(), zrTr(u"ja", u"Copy"));
  // Cleared first so the check below sees only what Copy put there.
  QGuiApplication::clipboard()->clear();
  copy->click();
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
}

// ---- Firmware Update --------------------------------------------------------------------

struct FirmwarePage : SettingsWindows {
  // Each test starts with a firmware window created but not shown.
  int id = 0;
  ZrFWUpdateBody* page = nullptr;
  void SetUp() override {
    SettingsWindows::SetUp();
    id = create(WindowKey::globalFW);
    page = qobject_cast<ZrFWUpdateBody*>(host(id)->body());
    ASSERT_NE(page, nullptr);
  }
  // Writes 16 bytes of 0x7F, then `tag`, then 9 zero bytes, and returns the full path; the
  // accepted file and the "another device's image" file differ only in the tag.
  QString file(const QString& name, QByteArrayView tag = "VEK-310") {
    QFile out(dir.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(16, '\x7F') + tag.toByteArray() + QByteArray(9, '\0'));
    return out.fileName();
  }
  // The window's own navigator: the page is the first route and dialogs are pushed above it.
  zr::Navigator& navigator() { return zr::Navigator::of(*service->instance(id)); }
  // True when a route lies above the page and the top one is a WarningDialog.
  bool warningShown() {
    return navigator().routeCount() > 1 &&
           qobject_cast<WarningDialog*>(navigator().routeAt(navigator().routeCount() - 1)->content()) != nullptr;
  }
  // Checks every route, the page included, for a LoadingDialog, either as its content or inside
  // it.
  bool loadingShown() {
    for (int i = 0; i < navigator().routeCount(); ++i)
      if (navigator().routeAt(i)->content()->findChild<LoadingDialog*>() != nullptr ||
          qobject_cast<LoadingDialog*>(navigator().routeAt(i)->content()) != nullptr)
        return true;
    return false;
  }
  // Pops down to the page and lets the popped dialogs be deleted.
  void closeDialogs() {
    while (navigator().routeCount() > 1) navigator().pop();
    settle();
  }
  // The picker answers synchronously with `answer`; the zero advance and settle then let the page
  // act on it.
  void choose(QStringList answer) {
    picker->answer = std::move(answer);
    page->browse();
    clock.advance(0);
    settle();
  }
};

TEST_F(FirmwarePage, AChoiceThatDoesNotPassClearsThePathAndWarnsAndNothingIsSent) {
  const QString good = file("update.bin");
  struct Case {
    const char* what;
    QStringList answer;
  } cases[] = {{"cancelled", {}},
               {"wrong extension", {file("update.txt")}},
               {"another device's image", {file("other.bin", "VEK-300")}},
               {"unreadable", {dir.filePath("gone.bin")}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a good choice, so the clearing of the path can be seen.
    choose({good});
    EXPECT_EQ(page->firmwarePath(), good);
    EXPECT_FALSE(warningShown());
    choose(c.answer);
    EXPECT_EQ(page->firmwarePath(), "");
    EXPECT_TRUE(warningShown());
    EXPECT_FALSE(loadingShown());  // never left up, not even for a file that cannot be read
    closeDialogs();
  }
  // No case ever calls the main window.
  EXPECT_TRUE(toMain.empty());
}

TEST_F(FirmwarePage, UpdateHandsTheChosenPathToTheMainWindowEachTime) {
  page->updateButton().click();
  clock.advance(0);
  settle();
  EXPECT_TRUE(warningShown());  // nothing chosen yet
  EXPECT_TRUE(toMain.empty());
  closeDialogs();
  const QString path = file("update.bin");
  choose({path});
  // Two clicks make two calls: the path is handed over each time, not only once.
  page->updateButton().click();
  page->updateButton().click();
  clock.advance(0);
  EXPECT_EQ(toMain, (std::vector<Call>{{"fw_update", path, id}, {"fw_update", path, id}}));
}

// ---- Global Settings --------------------------------------------------------------------

struct GlobalSettingsPage : SettingsWindows {
  int id = 0;
  GlobalDataStruct data;

  // Creates and shows the window with `snapshot`; with a device it connects the main instance and
  // hands the window handle "51". The library's sent list is then cleared, so writes() sees only
  // the test's own writes.
  void open(const GlobalDataStruct& snapshot, bool withDevice = true) {
    data = snapshot;
    id = create(WindowKey::globalSettings, data.toJson());
    showAndWait(id);
    if (withDevice) {
      ASSERT_NE(connect(), nullptr);
      call(id, QStringLiteral("sendDeviceObject"), QStringLiteral("51"));
    }
    settle();
    native.sent.clear();
  }
  ZrGlobalSettingsBody& page() { return *qobject_cast<ZrGlobalSettingsBody*>(host(id)->body()); }
  // A row is the parent of a label with exactly this text that is visible within the page; hidden
  // rows read as missing, which is how tests check rows a snapshot removes.
  QWidget* row(const QString& label) {
    for (QLabel* l : page().findChildren<QLabel*>())
      if (l->text() == label && l->isVisibleTo(&page())) return l->parentWidget();
    return nullptr;
  }
  DropdownSearch<QString>& dropdown(const QString& label) {
    QWidget* r = row(label);
    EXPECT_NE(r, nullptr) << label.toStdString();
    // The dropdown is the first DropdownSearch<QString> found under the row.
    return *r->findChild<DropdownSearch<QString>*>();
  }
  void pick(const QString& label, int entry) {
    DropdownSearch<QString>& field = dropdown(label);
    scrollToTop(field);
    // A click at (20,15), inside the box, opens the menu, which is up one transition time later.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(20, 15));
    clock.advance(PopupMenuPanel::kTransitionMs);
    auto& rows = *static_cast<SelectionWidget*>(field.menu()->content());
    // rowRect is relative to the viewport, so adding the current scroll value gives the entry's
    // offset in the list; scrolling there puts the entry at the top, inside the viewport for the
    // click.
    rows.verticalScrollBar()->setValue(rows.rowRect(entry).top() + rows.verticalScrollBar()->value());
    settle();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect(entry).center());
    // One more transition time for the menu to close after the pick.
    clock.advance(PopupMenuPanel::kTransitionMs);
    settle();
  }
  // The page scrolled so that `widget` is near the top, with room below
  // for its menu.
  void scrollToTop(QWidget& widget) {
    QScrollBar& bar = *page().scrollArea().verticalScrollBar();
    // Puts the widget's top 20 px below the top of the visible area.
    bar.setValue(widget.mapTo(&page().content(), QPoint()).y() - 20);
    settle();
  }
  void toggle(const QString& label) {
    QWidget* r = row(label);
    ASSERT_NE(r, nullptr) << label.toStdString();
    QWidget* field = switchFieldOf(*r);
    ASSERT_NE(field, nullptr) << label.toStdString();
    scrollToTop(*field);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  }
  // The writes sent since the last look, as (type, value).
  std::vector<std::pair<int, int>> writes() {
    std::vector<std::pair<int, int>> out;
    // Every write must go to address 0x11000001 with an 8-byte payload; any other write fails the
    // test and is skipped.
    for (const auto& sent : native.sent) {
      EXPECT_EQ(sent.address, 0x11000001u);
      EXPECT_EQ(sent.payload.size(), 8u);
      if (sent.payload.size() != 8) continue;
      // Little-endian: bytes at, at+1, at+2, at+3 from low to high, so 0x00,0x22,0x00,0x00 reads
      // 0x2200.
      const auto int32 = [&](int at) {
        return int(uint32_t(sent.payload[at]) | uint32_t(sent.payload[at + 1]) << 8 |
                   uint32_t(sent.payload[at + 2]) << 16 | uint32_t(sent.payload[at + 3]) << 24);
      };
      // Type from bytes 0–3, value from bytes 4–7.
      out.emplace_back(int32(0), int32(4));
    }
    // Cleared so the next call sees only newer writes.
    native.sent.clear();
    return out;
  }
};

TEST_F(GlobalSettingsPage, EveryDropdownRowSendsItsTypeAndTheChosenValue) {
  GlobalDataStruct d;
  // exp2Mode {0, 2} shows the Mode row and both EXT FS tap rows, which the cases need.
  d.globalDataEXPs.exp2Mode = {0, 2};
  open(d);
  struct Case {
    const char* label;
    int entry;
    int type;
    int value;
  } cases[] = {
      {"Input Mode", 2, 0x2200, 2},     {"Rec Mode(L)", 1, 0x3400, 1},     {"Rec Mode(R)", 1, 0x3401, 1},
      {"Working Mode", 1, 0x5200, 1},   {"Bank Sel Mode", 1, 0x5100, 1},  {"Mode", 1, 0x4101, 1},
      {"EXT FS 1 Tap", 8, 0x4200, 19},  {"EXT FS 2 Tap", 13, 0x4202, 11}, {"MIDI In Source", 2, 0x6200, 2},
      {"Input Ch (TRS)", 0, 0x6100, 0}, {"Input Ch (TRS)", 16, 0x6100, 16}, {"Input Ch (USB)", 3, 0x6101, 3},
      {"Output Ch (TRS)", 0, 0x6102, -1}, {"Output Ch (TRS)", 1, 0x6102, 0}, {"Output Ch (USB)", 17, 0x6103, 16},
      {"Clock Source", 4, 0x6300, 4},
  };
  // Each case picks menu entry `entry` and expects one write; entry and value differ where the
  // list order does, e.g. Output Ch (TRS) entry 0 sends -1 and entry 1 sends 0, and EXT FS 1 Tap
  // entry 8 sends 19.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    pick(QString::fromLatin1(c.label), c.entry);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{c.type, c.value}}));
  }
}

TEST_F(GlobalSettingsPage, EverySwitchSendsItsTypeAndTheClockSwitchesKeepTheOtherBit) {
  GlobalDataStruct d;
  // clkOut starts at 1, the mask both Clock Out switches write from.
  d.globalDataMIDI.clkOut = 1;
  open(d);
  struct Case {
    const char* label;
    int type;
    int value;
  } cases[] = {{"No CAB Mode(L)", 0x2300, 1}, {"No CAB Mode(R)", 0x2301, 1}, {"AUX to USB", 0x3300, 1},
               {"Auto CAB Match", 0x0500, 1}, {"Global Tempo ON/OFF", 0x2500, 1},
               {"Clock Out (USB)", 0x6400, 3}, {"Clock Out (TRS)", 0x6400, 0}};
  // No toggle refreshes the snapshot, so both Clock Out writes start from 1: USB on gives 3, and
  // TRS, the bit already set, off gives 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    toggle(QString::fromLatin1(c.label));
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{c.type, c.value}}));
  }
  // The mask comes from the last snapshot: with 3 received, TRS off sends 2.
  d.globalDataMIDI.clkOut = 3;
  // A refresh to 3 changes the mask the next TRS toggle starts from.
  call(id, QStringLiteral("refreshUI"), QString::fromStdString(d.toJson().dump()));
  toggle(QStringLiteral("Clock Out (TRS)"));
  EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{0x6400, 2}}));
}

TEST_F(GlobalSettingsPage, ShowsTheSnapshotsValuesAndTheRowsThatDependOnIt) {
  GlobalDataStruct d;
  d.globalDataFS.group = 1;
  d.globalDataFS.recMode = {0, 1};
  d.globalDataMIDI.channel = {16, 0, -1, 0};
  d.globalDataEXPs.exp2Mode = {0, 1};
  d.globalDataEXPs.exp2FsFun = {19, 0, 11};
  open(d);
  EXPECT_EQ(dropdown(QStringLiteral("Bank Sel Mode")).shownText(), "Initial");
  EXPECT_EQ(dropdown(QStringLiteral("Input Ch (TRS)")).shownText(), "16");
  // On the output rows -1 shows as OFF and 0 as Omni.
  EXPECT_EQ(dropdown(QStringLiteral("Output Ch (TRS)")).shownText(), "OFF");
  EXPECT_EQ(dropdown(QStringLiteral("Output Ch (USB)")).shownText(), "Omni");
  EXPECT_EQ(dropdown(QStringLiteral("EXT FS 1 Tap")).shownText(), "Drum Preset-");
  // exp2Mode {0,1} hides EXT FS 2 Tap; Global Tempo stays hidden until the snapshot's
  // globalTempoSwitch is 1, below.
  EXPECT_EQ(row(QStringLiteral("EXT FS 2 Tap")), nullptr);
  EXPECT_EQ(row(QStringLiteral("Global Tempo")), nullptr);
  pick(QStringLiteral("Bank Sel Mode"), 0);
  // With group 1 the Bank Sel Mode row writes type 0x5101, not the 0x5100 it writes for the
  // snapshot used above.
  EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{0x5101, 0}}));

  // The refresh shows and hides rows but must keep this scroll position.
  const int scrolled = 120;
  page().scrollArea().verticalScrollBar()->setValue(scrolled);
  d.globalDataFS.globalTempoSwitch = 1;
  // exp2Mode {0,0} hides EXT FS 1 Tap as well.
  d.globalDataEXPs.exp2Mode = {0, 0};
  call(id, QStringLiteral("refreshUI"), QString::fromStdString(d.toJson().dump()));
  settle();
  EXPECT_NE(row(QStringLiteral("Global Tempo")), nullptr);
  EXPECT_EQ(row(QStringLiteral("EXT FS 1 Tap")), nullptr);
  EXPECT_EQ(page().scrollArea().verticalScrollBar()->value(), scrolled);
}

TEST_F(GlobalSettingsPage, DeviceValuesOutsideTheListsShowTheFirstEntryAndShortListsReadZero) {
  GlobalDataStruct d;
  d.globalDataIO.inputMode = 9;
  d.globalDataIO.noCabModel = {};
  d.globalDataUSBAudio.recMode = {-3};
  d.globalDataEXPs.exp2Mode = {0};
  d.globalDataEXPs.exp2FsFun = {};
  d.globalDataMIDI.channel = {40};
  d.globalDataMIDI.clkSource = -1;
  open(d);
  // Out-of-range values (input mode 9, rec mode -3, channel 40, clock source -1) show the list's
  // first entry.
  EXPECT_EQ(dropdown(QStringLiteral("Input Mode")).shownText(), "A.GT");
  EXPECT_EQ(dropdown(QStringLiteral("Rec Mode(L)")).shownText(), "Dry");
  // Reads the second element of a one-element list: missing elements count as 0.
  EXPECT_EQ(dropdown(QStringLiteral("Rec Mode(R)")).shownText(), "Dry");
  EXPECT_EQ(dropdown(QStringLiteral("Mode")).shownText(), "EXP");
  EXPECT_EQ(dropdown(QStringLiteral("Input Ch (TRS)")).shownText(), "Omni");
  // channel holds one element, so the USB output row reads 0 and shows Omni.
  EXPECT_EQ(dropdown(QStringLiteral("Output Ch (USB)")).shownText(), "Omni");
  EXPECT_EQ(dropdown(QStringLiteral("Clock Source")).shownText(), "Internal");
  // The rows stay usable.
  pick(QStringLiteral("Rec Mode(R)"), 1);
  EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{0x3401, 1}}));
}

// Each dropdown opened near the window's top and near its bottom: its menu
// shows eight whole rows (all of a shorter list) beside its box, never over
// it.
TEST_F(GlobalSettingsPage, EveryMenuShowsEightWholeRowsBesideItsBox) {
  GlobalDataStruct d;
  d.globalDataEXPs.exp2Mode = {0, 2};
  open(d);
  const zr::Navigator& overlay = host(id)->navigator();
  QScrollBar& bar = *page().scrollArea().verticalScrollBar();
  const QList<DropdownSearchField*> fields = page().findChildren<DropdownSearchField*>();
  // Fourteen dropdowns with both EXT FS rows shown.
  ASSERT_EQ(fields.size(), 14);
  for (DropdownSearchField* field : fields) {
    for (const bool nearTop : {true, false}) {
      SCOPED_TRACE(field->shownText().toStdString() + (nearTop ? " near the top" : " near the bottom"));
      const int y = field->mapTo(&page().content(), QPoint()).y();
      // Near the top, the field sits 20 px below the visible area's top; near the bottom, its top
      // sits 50 px above that area's bottom edge.
      bar.setValue(nearTop ? y - 20 : y - page().scrollArea().viewport()->height() + 50);
      settle();
      QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 15));
      clock.advance(PopupMenuPanel::kTransitionMs);
      ASSERT_TRUE(field->isMenuOpen());
      auto& rows = *static_cast<SelectionWidget*>(field->menu()->content());
      const int count = static_cast<int>(field->menuTexts().size());
      // kLeastRows rows, or every row of a shorter list.
      EXPECT_EQ(rows.shownRows(), std::min(count, SelectionWidget::kLeastRows));
      // Whole rows only: the viewport height is an exact multiple of the row height.
      EXPECT_EQ(rows.viewport()->height(), rows.shownRows() * SelectionWidget::kRowHeight);
      QWidget& box = *field->parentWidget();
      // The box is taken in the overlay's coordinates, which the menu's geometry is compared in.
      const QRect boxInWindow(box.mapTo(&overlay, QPoint()), box.size());
      EXPECT_FALSE(field->menu()->geometry().intersects(boxInWindow));
      field->closeDropDownSearch();
      clock.advance(PopupMenuPanel::kTransitionMs);
      settle();
    }
  }
}

// The page's sliders read as one column: their tracks end at one x, the
// levels' narrow values among the others.
TEST_F(GlobalSettingsPage, TheSlidersTracksEndAtOneX) {
  GlobalDataStruct d;
  // Tempo switch on so the Global Tempo slider exists: five sliders in all.
  d.globalDataFS.globalTempoSwitch = 1;
  open(d);
  std::set<int> ends;
  const QList<ZrSlider*> sliders = page().findChildren<ZrSlider*>();
  ASSERT_EQ(sliders.size(), 5);
  for (ZrSlider* slider : sliders) {
    // Each track's right end, mapped into page coordinates; one x for all leaves a set of size 1.
    ends.insert(slider->track().mapTo(&page(), QPoint(slider->track().width(), 0)).x());
  }
  EXPECT_EQ(ends.size(), 1u);
}

// A rebuild shows its own five boxes only: the ones it released stay
// hidden until they are deleted, a turn of the event loop later.
TEST_F(GlobalSettingsPage, ARebuildShowsOnlyItsOwnBoxes) {
  open(GlobalDataStruct());
  // Sent without settle(), unlike call(), so the released boxes still exist but must already be
  // hidden.
  service->invokeMethod(id, MultiWindowService::kMainWindowId, QStringLiteral("refreshUI"),
                        QString::fromStdString(GlobalDataStruct().toJson().dump()));
  clock.advance(0);  // delivered and rebuilt; nothing deleted yet
  int shown = 0;
  // Direct children of the content only; old and new boxes both sit there until deletion.
  for (QWidget* box : page().content().findChildren<ZrBorderTextWidget*>(Qt::FindDirectChildrenOnly)) {
    if (box->isVisibleTo(&page())) ++shown;
  }
  EXPECT_EQ(shown, 5);
  // Deletes the released boxes before TearDown.
  settle();
}

TEST_F(GlobalSettingsPage, IsInertUntilTheWindowHasADevice) {
  open(GlobalDataStruct(), false);
  // Opened without a device: the page's content stays disabled until a handle arrives.
  EXPECT_FALSE(page().content().isEnabled());
  ASSERT_NE(connect(), nullptr);
  call(id, QStringLiteral("sendDeviceObject"), QStringLiteral("51"));
  EXPECT_TRUE(page().content().isEnabled());
}

TEST_F(GlobalSettingsPage, SlidersSendTheNearestIntegerHalvesAwayFromZero) {
  // Half away from zero: 12.5 gives 13, -12.5 gives -13, 12.49 gives 12, -0.4 gives 0.
  const std::pair<double, int> cases[] = {{12.5, 13}, {-12.5, -13}, {12.49, 12}, {-0.4, 0}, {300, 300}};
  for (const auto& [dragged, sent] : cases) EXPECT_EQ(ZrGlobalSettingsBody::deviceValueOfSlider(dragged), sent);
}

TEST_F(GlobalSettingsPage, ARebuildShowsItsOwnBoxesOnlyWhileTheOldOnesWaitToBeDeleted) {
  open(GlobalDataStruct());
  const auto shownBoxes = [this] {
    int shown = 0;
    for (QWidget* box : page().content().findChildren<ZrBorderTextWidget*>(Qt::FindDirectChildrenOnly))
      shown += box->isVisibleTo(&page()) ? 1 : 0;
    return shown;
  };
  ASSERT_EQ(shownBoxes(), 5);
  // A language change rebuilds the page as a refresh does.
  service->invokeMethod(id, MultiWindowService::kMainWindowId, QStringLiteral("updateLocale"), QStringLiteral("ja"));
  clock.advance(0);
  QCoreApplication::sendPostedEvents();  // not the deferred deletions
  // Five shown: the rebuild's new boxes, while the old ones wait hidden.
  EXPECT_EQ(shownBoxes(), 5);
}

TEST_F(GlobalSettingsPage, TheMidiLinesLoseTheirSpacersInJapanese) {
  open(GlobalDataStruct());
  const auto gap = [this] {
    // Labels are looked up in the window's current language, so the same lambda still finds the
    // rows after the switch.
    QWidget* first = row(zrTr(service->instance(id)->locale().value(), u"MIDI In Source"));
    QWidget* second = row(zrTr(service->instance(id)->locale().value(), u"Input Ch (USB)"));
    // The space between the bottom of the MIDI In Source row and the top of the Input Ch (USB)
    // row.
    return second->mapTo(&page(), QPoint()).y() - first->mapTo(&page(), QPoint()).y() - first->height();
  };
  settle();
  EXPECT_EQ(gap(), ZrGlobalSettingsBody::kRowGap);
  call(id, QStringLiteral("updateLocale"), QStringLiteral("ja"));
  settle();
  // In Japanese the two rows touch.
  EXPECT_EQ(gap(), 0);
}

}  // namespace
