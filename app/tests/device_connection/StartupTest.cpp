// Start-up of the main window's instance and the connection page, with a
// recording window manager and a fake native library, in virtual time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include "../usb_tools/FakeNativeLibrary.h"
#include "FakeWindowManager.h"
#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/style/ui/SourceFont.h"
#include "main/MyApp.h"
#include "main/main.h"
#include "model/ZrModelManagerCenter.h"
#include "pages/device_connection/ConnectionStatusController.h"
#include "pages/device_connection/FirmwareView.h"
#include "pages/device_connection/ZrDeviceConnector.h"
#include "pages/main_window/ZrAppLayoutPage.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "runtime/VirtualClock.h"
#include "services/PlatformServices.h"
#include "services/ui/QtWindowManager.h"
#include "services/ui/ServiceRegistrant.h"

namespace {

// This hint appears under the no-device message once the device has gone; while connecting, it is
// expected to be absent.
const QString kRestartHint =
    QStringLiteral("If the device is not connected for a long time, please try restarting the device or software.");

// Creates one QApplication for the whole test binary on the first call and never deletes it, so
// every test shares it. argc and argv are static because QApplication needs them to stay valid for
// its lifetime.
QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "device_connection_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Each test gets a fresh temporary folder, its own virtual clock and a freshly reset fake native
// library. The instance and the root widget are built only when the test calls makeInstance or
// start.
struct Startup : ::testing::Test {
  QTemporaryDir dir;
  zr::VirtualClock clock;
  FakeNativeLibrary& native = FakeNativeLibrary::reset();
  std::shared_ptr<FakeWindowManager> window = std::make_shared<FakeWindowManager>();
  std::unique_ptr<zr::Instance> instance;
  std::unique_ptr<QWidget> root;

  // Only makes sure the shared QApplication exists; nothing of the application starts here.
  void SetUp() override { qtApp(); }

  QString preferencesFile() const { return dir.filePath("preferences.ini"); }

  // Writes one value straight into the INI file, as an earlier run would have left it. It must be
  // called before start. The QSettings object writes the value out when it is destroyed at the end
  // of the call.
  void store(const char* key, const QVariant& value) {
    QSettings settings(preferencesFile(), QSettings::IniFormat);
    settings.setValue(QLatin1String(key), value);
  }

  // Builds the instance on the virtual clock and the temporary folders. It then installs a device
  // manager over the fake native library and the recording window manager, so that they are in
  // place before zrMain runs.
  void makeInstance(QStringList arguments = {}) {
    zr::InstanceConfig config;
    config.arguments = std::move(arguments);
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    config.preferencesFile = preferencesFile();
    instance = std::make_unique<zr::Instance>(std::move(config));
    instance->singletons().emplace<DeviceManager>(*instance, std::make_shared<ZrLibTools>(FakeNativeLibrary::lookup()));
    PlatformServices::of(*instance).registerWindowManager(window);
  }

  void start(QStringList arguments = {}) {
    makeInstance(std::move(arguments));
    // For the settings-window arguments zrMain returns nullptr, which the settings-window test
    // checks.
    root.reset(zrMain(*instance));
    // Runs the callback the application handed to waitUntilReadyToShow, if there is one, because
    // the fake never calls it on its own.
    if (window->ready) window->ready();
  }

  // Precondition: start produced a root, which is then a MyApp.
  DeviceConnectorPage& page() { return static_cast<MyApp*>(root.get())->home(); }

  // The texts of the page's labels that are on show, top to bottom.
  QStringList shownTexts() {
    QList<QLabel*> labels;
    for (QLabel* label : page().findChildren<QLabel*>()) {
      // isVisibleTo(&page()) asks whether the label would show if the page were shown. This
      // matters because the root is only shown in tests that call firstFrame; elsewhere isVisible
      // would reject every label.
      if (label->isVisibleTo(&page()) && !label->text().isEmpty()) labels.append(label);
    }
    // Sorting by each label's top edge in page coordinates makes the list read top to bottom as on
    // screen.
    std::sort(labels.begin(), labels.end(),
              [this](QLabel* a, QLabel* b) { return a->mapTo(&page(), QPoint()).y() < b->mapTo(&page(), QPoint()).y(); });
    QStringList texts;
    for (QLabel* label : labels) texts.append(label->text());
    return texts;
  }

  // Shows the window and waits until its first frame is painted and the
  // work held back for it has run.
  void firstFrame() {
    root->resize(1400, 740);  // the fake window manager sizes nothing
    root->show();
    // If the offscreen window is never exposed, the ASSERT fails the test but returns only from
    // this helper, so the caller keeps running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    // One virtual millisecond lets the work held back for the first frame run. The tests compare
    // state before and after this call.
    clock.advance(1);
  }

  // The page's labels that show a picture.
  int pictures() {
    const QList<QLabel*> labels = page().findChildren<QLabel*>();
    // A label counts as a picture once its pixmap is set. The start-up test expects 0 before the
    // first frame and 2 after it.
    return static_cast<int>(std::count_if(labels.begin(), labels.end(),
                                          [](const QLabel* label) { return !label->pixmap().isNull(); }));
  }

  void TearDown() override {
    // The root widget was built from the instance by zrMain, so it is destroyed first.
    root.reset();
    instance.reset();
  }
};

TEST_F(Startup, WithoutStoredPreferencesTheWindowOpensAtTheMinimumSizeCentredAndFixed) {
  start();
  // With no stored preferences, setSize brackets center, and the run ends with setResizable 0. The
  // next test stores firstInstallation false, and its sequence ends at focus with the window still
  // resizable.
  EXPECT_EQ(window->calls, (QStringList{"setMinimumSize 1400x740", "setSize 1400x740", "center", "setSize 1400x740",
                                        "show", "focus", "setResizable 0"}));
  EXPECT_EQ(window->title, "Korvane II PRO");
  // With no stored language, the locale follows the system's.
  EXPECT_EQ(instance->locale().value(), QLocale::system().name());
}

TEST_F(Startup, AStoredSizeIsRestoredAndAKnownUserKeepsAResizableWindow) {
  // A fractional width checks that stored sizes reach setSize unchanged, so 1600.5 is logged as
  // "1600.5x900".
  store("window_width", 1600.5);
  store("window_height", 900.0);
  store("firstInstallation", false);
  start();
  EXPECT_EQ(window->calls, (QStringList{"setMinimumSize 1400x740", "setSize 1600.5x900", "center",
                                        "setSize 1600.5x900", "show", "focus"}));
  EXPECT_TRUE(window->isResizable());
}

TEST_F(Startup, TheStoredLanguageWinsWithOrWithoutItsCountry) {
  makeInstance();
  // de_DE is passed as the system locale, so "ja" or "zh_CN" can only come from the stored
  // preference. An empty country yields the bare language.
  instance->preferences().setSoftwareLanguage(QStringLiteral("ja"), {});
  EXPECT_EQ(startLocaleName(*instance, QLocale(QStringLiteral("de_DE"))), "ja");
  instance->preferences().setSoftwareLanguage(QStringLiteral("zh"), QStringLiteral("CN"));
  EXPECT_EQ(startLocaleName(*instance, QLocale(QStringLiteral("de_DE"))), "zh_CN");
  // The first instance is dropped so that start builds a new one that reads the INI file written
  // below.
  instance.reset();

  store("software_language", "zh");
  store("software_language_country", "CN");
  start();
  EXPECT_EQ(instance->locale().value(), "zh_CN");
  QStringList texts;
  for (const QLabel* label : page().findChildren<QLabel*>()) texts << label->text();
  // Searches the page's label texts for the expected Chinese string, so the locale reached the
  // page's strings and not only instance->locale().
  EXPECT_TRUE(texts.contains(QStringLiteral("无设备连接"))) << texts.join('|').toStdString();
}

TEST_F(Startup, ASettingsWindowsInstanceReadsAndWritesNoPreferences) {
  // With these arguments zrMain builds no main window. The test expects no root, no window-manager
  // calls, no preferences file and, after five virtual seconds, no scan filters.
  start({"multi_window", "1", "{}"});
  EXPECT_EQ(root, nullptr);
  EXPECT_TRUE(window->calls.isEmpty());
  EXPECT_FALSE(QFile::exists(preferencesFile()));
  clock.advance(5000);
  EXPECT_TRUE(native.scanFilters.empty());
}

TEST_F(Startup, ThePageRegistersItsStatusPreventsCloseAndStartsTheWatch) {
  start();
  // The page's status controller is registered before any device appears, and it starts at
  // notConnected.
  ASSERT_TRUE(instance->controllers().isRegistered<ConnectionStatusController>());
  EXPECT_EQ(page().statusController().status.value(), ConnectionStatus::notConnected);
  EXPECT_TRUE(window->isPreventClose());
  EXPECT_TRUE(page().firstRun());
  EXPECT_EQ(page().tips(), nullptr) << "the tips come with the first connection";
  // After one virtual second the device watch has set two scan filters on the fake native library.
  clock.advance(1000);
  EXPECT_EQ(native.scanFilters.size(), 2u);
}

TEST_F(Startup, ThePageFollowsTheDeviceAndClosesDialogsWhenItLeaves) {
  start();
  // One input port and one output port on the fake library are enough for the page to start
  // connecting.
  native.inputs = {0};
  native.outputs = {0};
  clock.advance(1000);
  EXPECT_EQ(page().statusController().status.value(), ConnectionStatus::connecting);
  // While connecting, the page shows view 3. After the device leaves it shows view 0, whose texts
  // are the no-device message and the hint.
  EXPECT_EQ(page().currentView(), 3);
  EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Device Connected")})
      << "not the no-device view, and no hint for a device that is not connected";

  zr::Navigator& navigator = navigatorKey(*instance);
  // Two pushed routes plus the page's own make three. Losing the device must pop the navigator
  // back to one route.
  navigator.push(new QWidget());
  navigator.push(new QWidget());
  ASSERT_EQ(navigator.routeCount(), 3);
  // The fake now reports no device, so the next scan one second later finds nothing.
  native.present = false;
  clock.advance(1000);
  EXPECT_EQ(page().statusController().status.value(), ConnectionStatus::notConnected);
  EXPECT_EQ(navigator.routeCount(), 1);
  EXPECT_EQ(page().currentView(), 0);
  EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("No Device Connected"), kRestartHint}));
}

// The window maps sooner without them: the no-device picture is decoded
// while the window is shown; the catalogue read, the connecting and firmware
// views built and the connecting picture decoded once the first frame is
// painted.
TEST_F(Startup, TheCatalogueTheHiddenViewsAndThePicturesWaitForTheWindow) {
  start();
  clock.advance(100);
  // Before the first frame the catalogue singleton does not exist yet, and the only labels are the
  // three of the no-device view.
  EXPECT_EQ(instance->singletons().find<ZrModelManagerCenter>(), nullptr);
  EXPECT_EQ(pictures(), 0);
  EXPECT_EQ(page().findChild<FirmwareView*>(), nullptr);
  EXPECT_EQ(page().findChildren<QLabel*>().size(), 3) << "only the no-device view's";

  firstFrame();
  ASSERT_NE(instance->singletons().find<ZrModelManagerCenter>(), nullptr);
  EXPECT_TRUE(instance->singletons().find<ZrModelManagerCenter>()->isCatalogueReady());
  EXPECT_EQ(pictures(), 2);
  EXPECT_NE(page().findChild<FirmwareView*>(), nullptr);
}

// A crashed run's clone rendering goes once the window is up; a running
// copy's and the test signal stay.
TEST_F(Startup, TheFirstFrameRemovesTheRenderingACrashedRunLeft) {
  const QString wavs = dir.filePath("support/wavs/");
  ASSERT_TRUE(QDir().mkpath(wavs));
  const QString crashed = wavs + QStringLiteral("work-1073741800-outputFile.wav");
  // This name carries this process's id, so it counts as the running copy's rendering and must
  // survive the clean-up.
  const QString running = wavs + QStringLiteral("work-%1-outputFile.wav").arg(QCoreApplication::applicationPid());
  // The test signal has no work- prefix and must stay.
  const QString signal = wavs + QStringLiteral("nam_input_wav.wav");
  for (const QString& path : {crashed, running, signal}) {
    // Opening for writing creates each file empty; QFile closes it when it goes out of scope at
    // the end of the loop body.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  start();
  clock.advance(100);
  // The clean-up has not happened yet after 100 virtual ms; it waits for the first frame.
  EXPECT_TRUE(QFileInfo::exists(crashed));
  firstFrame();
  EXPECT_FALSE(QFileInfo::exists(crashed));
  EXPECT_TRUE(QFileInfo::exists(running));
  EXPECT_TRUE(QFileInfo::exists(signal));
}

TEST_F(Startup, ADeviceFoundBeforeTheFirstFrameIsShownWithItsPicture) {
  start();
  native.inputs = {0};
  native.outputs = {0};
  clock.advance(1000);
  ASSERT_EQ(page().currentView(), 3);
  // One picture is decoded even though the window was never shown and firstFrame was never called.
  EXPECT_EQ(pictures(), 1);
}

TEST_F(Startup, EachConnectionShowsAFreshMainPageThatGoesWithTheDevice) {
  start();
  native.inputs = {0};
  native.outputs = {0};
  clock.advance(1000);  // connecting: the page controllers are registered
  auto& status = page().statusController().status;
  // The status is set directly rather than through the fake device, to test only how the page
  // reacts to each status.
  status.set(ConnectionStatus::connected);
  QPointer<ZrAppLayoutPage> first = page().findChild<ZrAppLayoutPage*>();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisibleTo(&page()));
  status.set(ConnectionStatus::notConnected);
  // The old main page is deleted only when the posted DeferredDelete events are delivered, which
  // this line forces; only then does the QPointer read null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(first, nullptr);
  status.set(ConnectionStatus::connected);
  ZrAppLayoutPage* second = page().findChild<ZrAppLayoutPage*>();
  ASSERT_NE(second, nullptr);
  // After reconnecting there is exactly one main page: the old one was deleted, not kept hidden.
  EXPECT_EQ(page().findChildren<ZrAppLayoutPage*>().size(), 1);
}

TEST_F(Startup, TheFontSizePreferenceShiftsTheTextScale) {
  store("font_size", 2);
  start();
  // A stored font size of 2 gives a text-scale offset of -2.
  EXPECT_EQ(instance->textSizeScale().offset(), -2);
}

TEST_F(Startup, ResizesAreStoredOnce500MsAfterTheLast) {
  start();
  // Two resizes 300 ms apart. The 500 ms wait restarts at the second one, so at 799 ms after the
  // first nothing is stored yet. At 800 ms the second size, 1600x820, is written.
  window->userResizes(QSizeF(1500, 800));
  clock.advance(300);
  window->userResizes(QSizeF(1600, 820));
  clock.advance(499);
  // A fresh QSettings reads what is currently on disk, not a cached value.
  EXPECT_FALSE(QSettings(preferencesFile(), QSettings::IniFormat).contains("window_width"));
  clock.advance(1);
  QSettings stored(preferencesFile(), QSettings::IniFormat);
  EXPECT_EQ(stored.value("window_width").toDouble(), 1600.0);
  EXPECT_EQ(stored.value("window_height").toDouble(), 820.0);
}

TEST_F(Startup, TheCloseButtonLiftsPreventCloseAndClosesTheWindow) {
  start();
  // The page turned prevent-close on at start, so userCloses only notifies it. The page then lifts
  // the flag and closes the window itself.
  window->userCloses();
  EXPECT_FALSE(window->isPreventClose());
  EXPECT_TRUE(window->closed);
}

TEST(PlatformServicesRegistration, MainWindowAndSettingsWindowsGetTheirServicesInOrder) {
  qtApp();
  QTemporaryDir dir;
  zr::VirtualClock clock;
  auto config = [&] {
    zr::InstanceConfig c;
    c.clock = &clock;
    c.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    c.preferencesFile = dir.filePath("preferences.ini");
    return c;
  };
  zr::Instance main(config());
  QWidget mainWindow;
  // The order list records each service in the order it was registered. The main window gets all
  // six and installs the hook that later windows use.
  registerMainWindowServices(main, mainWindow);
  const PlatformServices& services = PlatformServices::of(main);
  EXPECT_EQ(services.registrationOrder(),
            (QStringList{"compression", "folders", "screen_info", "preferences", "url_opener", "window_manager"}));
  ASSERT_TRUE(services.newWindowHook());

  zr::Instance settings(config());
  QWidget settingsWindow;
  // Through the hook, a settings window gets only the window manager, screen info and preferences.
  // Asking it for compression throws std::logic_error.
  services.newWindowHook()(settings, settingsWindow);
  EXPECT_EQ(PlatformServices::of(settings).registrationOrder(),
            (QStringList{"window_manager", "screen_info", "preferences"}));
  EXPECT_THROW(PlatformServices::of(settings).compression(), std::logic_error);
}

TEST(QtWindowManagerTest, NeverMakesTheWindowSmallerThanItsMinimumAndHonoursPreventClose) {
  qtApp();
  zr::VirtualClock clock;
  zr::InstanceConfig c;
  c.clock = &clock;
  QTemporaryDir dir;
  c.preferencesFile = dir.filePath("p.ini");
  c.folders = zr::Folders(dir.filePath("s"), dir.filePath("t"));
  zr::Instance instance(std::move(c));
  QWidget window;
  QtWindowManager manager(window, instance.timers());
  manager.setMinimumSize(QSizeF(1400, 740));
  // 800x600 is below the 1400x740 minimum, so the size comes out at the minimum.
  manager.setSize(QSizeF(800, 600), false);
  EXPECT_EQ(manager.size(), QSizeF(1400, 740));
  manager.setResizable(false);
  // While the window is not resizable, setSize also pins the widget's minimum to the new size,
  // 1500x800. Making it resizable again restores the 1400x740 minimum.
  manager.setSize(QSizeF(1500, 800), false);
  EXPECT_EQ(window.minimumSize(), QSize(1500, 800));
  manager.setResizable(true);
  EXPECT_EQ(window.minimumSize(), QSize(1400, 740));

  int closeRequests = 0;
  auto listening = manager.addListener({{}, [&] { ++closeRequests; }});
  manager.setPreventClose(true);
  window.show();
  // With close prevented, a close request reaches the listener once and the widget stays visible.
  // After the flag is lifted, manager.close() hides it.
  window.close();
  EXPECT_EQ(closeRequests, 1);
  EXPECT_TRUE(window.isVisible());
  manager.setPreventClose(false);
  manager.close();
  EXPECT_FALSE(window.isVisible());
}

// The close button as the window system reports it: a close event to the
// native window (QWindow::close() would not do: on the offscreen platform
// Qt's re-entry guard swallows the close the page makes inside it).
TEST_F(Startup, TheWindowSystemsCloseRunsThePageAndClosesTheWindow) {
  makeInstance();
  QWidget top;
  // The real window manager drives `top` on the instance's timers, so the virtual clock decides
  // when its deferred work runs.
  auto manager = std::make_shared<QtWindowManager>(top, instance->timers());
  PlatformServices::of(*instance).registerWindowManager(manager);
  root.reset(zrMain(*instance));
  (new QVBoxLayout(&top))->addWidget(root.get());
  // Runs the deferred start-up work, which shows `top` through the real window manager.
  clock.runPending();
  ASSERT_TRUE(top.isVisible());
  ASSERT_TRUE(manager->isPreventClose());
  QWindow* nativeWindow = top.windowHandle();
  ASSERT_NE(nativeWindow, nullptr);

  QCloseEvent close;
  QCoreApplication::sendEvent(nativeWindow, &close);
  EXPECT_FALSE(manager->isPreventClose());
  EXPECT_FALSE(top.isVisible());
  EXPECT_FALSE(nativeWindow->isVisible());
  root.release();  // owned by `top` now
}

TEST_F(Startup, MenusOfTheWindowTakeTheThemesColoursAndTheSourceFontAtTwelvePixels) {
  // Japanese is stored so that the expected families come from sourceFontFamilies for that
  // language and not the default.
  store("software_language", "ja");
  start();
  firstFrame();
  QMenu menu(root.get());
  menu.addAction(QStringLiteral("item"));
  // Polishing applies the application's style, font and palette before they are read.
  menu.ensurePolished();
  EXPECT_EQ(menu.font().families(), sourceFontFamilies(u"ja"));
  EXPECT_EQ(menu.font().pixelSize(), MyApp::kMenuFontPixels);
  EXPECT_EQ(menu.palette().color(QPalette::Window), QColor(MyApp::kMenuColour));
  EXPECT_EQ(menu.palette().color(QPalette::WindowText), QColor(MyApp::kTextColour));
}

}  // namespace
