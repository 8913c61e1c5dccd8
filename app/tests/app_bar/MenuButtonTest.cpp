// The application menu offscreen: its entries and submenus, the settings
// windows it opens through the real window manager (on a recording
// window service), the web pages and the language switch.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <nlohmann/json.hpp>

#include "../main_window/LibrarianFixture.h"
#include "../multi_window/RecordingWindowService.h"
#include "../runtime/QtTestApp.h"
#include "../support/CaseName.h"
#include "../support/TestInstance.h"
#include "common/l10n/localizations.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "multi_window/MultiWindowService.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "runtime/Instance.h"
#include "runtime/Preferences.h"
#include "runtime/VirtualClock.h"
#include "services/PlatformServices.h"
#include "widgets/common/dialog_helper/ui/DialogSeamUi.h"
#include "widgets/common/ui/TapBox.h"
#include "widgets/menu/ZrMenuActions.h"
#include "widgets/common/ui/CurrentRowMark.h"
#include "widgets/menu/ui/ZrMenuButton.h"

namespace zr::test {
namespace {

// Warnings logged while a test runs.
std::vector<QString>& logged() {
  // A function-local static shared by every test. The fixture clears it after its own setup, so
  // each test sees only warnings logged while it runs.
  static std::vector<QString> lines;
  return lines;
}
// Only QtWarningMsg lines are kept. Messages of any other type are dropped here and are not passed
// on to the handler that was installed before.
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) logged().push_back(text);
}

// The indexes follow the order in which the menu shows its top-level entries, the order the first
// test checks by label.
enum Entry { kGlobalSettings, kGlobalEQ, kFirmwareUpdate, kHelp, kAbout, kLanguage };

class AppMenu : public ::testing::Test {
 protected:
  // Window requests go to the recording service as the main window's, so opening a settings window
  // shows up as a line in service->log instead of a real window.
  AppMenu() {
    PlatformServices::of(*instance).registerMultiWindow(
        std::make_shared<MultiWindow>(service, MultiWindowService::kMainWindowId));
    shown = std::make_unique<ShownNavigator>(*instance, QSize(1400, 740));
    zr::installDialogSeam(*instance);
    // At the window's right edge, as in the app bar.
    auto* row = new QHBoxLayout;
    // The stretch pushes the button to the window's right edge. This leaves no room on the right
    // for a submenu, which the first test relies on.
    row->addStretch(1);
    button = new ZrMenuButton(*instance, shown->home);
    row->addWidget(button, 0, Qt::AlignTop);
    row->addSpacing(10);
    static_cast<QBoxLayout*>(shown->home->layout())->addLayout(row);
    static_cast<QBoxLayout*>(shown->home->layout())->addStretch(1);
    // Setup is settled and its warnings are cleared before the handler starts recording, so only
    // warnings from the test body are checked.
    settle();
    logged().clear();
    previousHandler = qInstallMessageHandler(keepWarnings);
  }
  // The handler is restored first. The navigator is released before the window closes, and posted
  // deferred deletions are then delivered so that widgets scheduled with deleteLater are gone
  // before the next test.
  ~AppMenu() override {
    qInstallMessageHandler(previousHandler);
    shown.reset();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Events are processed both before and after the virtual clock advances, so work the advance
  // makes due has run by the time the caller checks.
  void settle(qint64 ms = 0) {
    QCoreApplication::processEvents();
    clock.advance(ms);
    QCoreApplication::processEvents();
  }
  // Returns null when the click did not leave a menu open.
  ZrCascadeMenu* openMenu() {
    QTest::mouseClick(button->button(), Qt::LeftButton, {}, button->button()->rect().center());
    settle(PopupMenuPanel::kTransitionMs);
    return button->menu();
  }
  void tapEntry(ZrCascadeMenu* menu, int index) {
    ASSERT_NE(menu, nullptr);
    QWidget* entry = menu->entries().at(static_cast<std::size_t>(index));
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    settle(PopupMenuPanel::kTransitionMs);
  }
  // Opens the menu and chooses entry `index`, or `sub` of its submenu.
  void choose(int index, int sub = -1) {
    ZrCascadeMenu* menu = openMenu();
    tapEntry(menu, index);
    // The submenu is tapped only when sub is 0 or more. tapEntry asserts that the submenu exists.
    if (sub >= 0) tapEntry(menu->openSubmenu(), sub);
  }
  // Each entry is read through its accessible name.
  static QStringList labels(const ZrCascadeMenu* menu) {
    QStringList out;
    for (const QWidget* entry : menu->entries()) out << entry->accessibleName();
    return out;
  }
  // Returns the log and empties it, so each check sees only the calls made since the last take.
  std::vector<std::string> take() { return std::exchange(service->log, {}); }

  // Members initialise in declaration order, so the application exists before the TestInstance is
  // built, and window exists before instance and clock are read from it.
  QApplication& app = qtTestApp();
  std::vector<QUrl> opened;
  bool launches = true;
  // The opener records every address it is handed and returns launches. Setting launches to false
  // stands for a browser that could not be started.
  TestInstance window{nullptr, zr::UrlOpener([this](const QUrl& url) {
                        opened.push_back(url);
                        return launches;
                      })};
  zr::Instance* instance = window.instance.get();
  zr::VirtualClock& clock = window.clock;
  std::shared_ptr<RecordingWindowService> service = std::make_shared<RecordingWindowService>();
  std::unique_ptr<ShownNavigator> shown;
  ZrMenuButton* button = nullptr;
  QtMessageHandler previousHandler = nullptr;
};

TEST_F(AppMenu, OpensUnderTheButtonWithItsEntriesTranslated) {
  ZrCascadeMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(labels(menu), (QStringList{"Global Settings", "Global EQ", "Firmware Update", "Help", "About", "Language"}));
  QWidget& overlay = *shown->navigator;
  // The menu's top edge lines up with the button's bottom edge, both measured in the overlay's
  // coordinates.
  EXPECT_EQ(menu->panel()->mapTo(&overlay, QPoint(0, 0)).y(), button->mapTo(&overlay, QPoint(0, button->height())).y());
  // Kept inside the window at its right edge.
  EXPECT_LE(menu->panel()->mapTo(&overlay, QPoint(menu->panel()->width(), 0)).x(), overlay.width());
  tapEntry(menu, kHelp);
  EXPECT_EQ(labels(menu->openSubmenu()), (QStringList{"Read Manual", "Feedback"}));
  tapEntry(menu, kLanguage);
  ZrCascadeMenu* languages = menu->openSubmenu();
  ASSERT_NE(languages, nullptr);
  EXPECT_EQ(labels(languages), (QStringList{"English", "中文", "日本語"}));
  // No room on the right: the submenu opens left of the menu.
  EXPECT_LE(languages->panel()->geometry().right(), menu->panel()->geometry().left());

  // The locale is set directly rather than through the menu. A menu opened afterwards must read in
  // the new language.
  instance->locale().set(QStringLiteral("ja_JP"));
  menu->closeAll();
  settle(PopupMenuPanel::kTransitionMs);
  ZrCascadeMenu* again = openMenu();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->entries()[kGlobalSettings]->accessibleName(), zrTr(u"ja_JP", u"Global Settings"));
  EXPECT_NE(again->entries()[kGlobalSettings]->accessibleName(), QStringLiteral("Global Settings"));
}

// The language in use is marked, and so is the way to it; a switch moves
// the mark. A system locale without a table reads, and marks, English.
TEST_F(AppMenu, TheLanguageInUseIsMarked) {
  const auto marked = [](const ZrCascadeMenu& menu) {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(menu.entries().size()); ++i) {
      if (menu.isMarked(i)) out.push_back(i);
    }
    return out;
  };
  // The order -1, 2, 1, 0 first tries de_DE, which has no table and so must mark English (entry
  // 0). It then moves the mark through each language in turn.
  for (int language : {-1, 2, 1, 0}) {
    SCOPED_TRACE(language);
    if (language < 0) {
      instance->locale().set(QStringLiteral("de_DE"));
      language = 0;
    } else {
      choose(kLanguage, language);
    }
    ZrCascadeMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The top level marks the Language entry as the way to the language in use.
    EXPECT_EQ(marked(*menu), std::vector<int>{kLanguage});
    tapEntry(menu, kLanguage);
    ASSERT_NE(menu->openSubmenu(), nullptr);
    EXPECT_EQ(marked(*menu->openSubmenu()), std::vector<int>{language});
    menu->closeAll();
    settle(PopupMenuPanel::kTransitionMs);
  }
}

TEST_F(AppMenu, TheButtonClosesItsOpenMenu) {
  ASSERT_NE(openMenu(), nullptr);
  // The button lies under the menu's barrier.
  QTest::mouseClick(shown->navigator.get(), Qt::LeftButton, {},
                    button->mapTo(shown->navigator.get(), button->rect().center()));
  settle(PopupMenuPanel::kTransitionMs);
  EXPECT_EQ(button->menu(), nullptr);
  // toggleMenu opens a closed menu, and the second call closes it again.
  button->toggleMenu();
  settle(PopupMenuPanel::kTransitionMs);
  ASSERT_NE(button->menu(), nullptr);
  button->toggleMenu();
  settle(PopupMenuPanel::kTransitionMs);
  EXPECT_EQ(button->menu(), nullptr);
}

TEST_F(AppMenu, EveryLevelIsDrawnOnTheDarkCardNotOverTheWindow) {
  ZrCascadeMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  tapEntry(menu, kLanguage);
  ZrCascadeMenu* languages = menu->openSubmenu();
  ASSERT_NE(languages, nullptr);
  const QColor card = QColor::fromRgba(0xFF181819);
  for (ZrCascadeMenu* level : {menu, languages}) {
    PopupMenuPanel* panel = level->panel();
    const QImage shown = panel->grab().toImage();
    // The grab is in device pixels, so widget points are scaled by the ratio before reading a
    // pixel.
    const qreal ratio = shown.devicePixelRatio();
    // Above the first entry and beside its label (the pointer rests on
    // another entry); a marked entry has the mark's fill.
    QWidget* first = level->entries().front();
    // Half the horizontal padding lands in the padding before the label, so the sample shows the
    // entry's fill and not its text.
    const int inset = ZrCascadeMenu::kHorizontalPadding / 2;
    const QColor entryFill = level->isMarked(0) ? QColor::fromRgba(kCurrentRowFill) : card;
    EXPECT_EQ(shown.pixelColor(first->mapTo(panel, QPoint(inset, first->height() / 2)) * ratio), entryFill)
        << first->accessibleName().toStdString();
    // Half the vertical padding lands above the first entry, in the card itself.
    EXPECT_EQ(shown.pixelColor(QPoint(inset, ZrCascadeMenu::kVerticalPadding / 2) * ratio), card);
  }
}

TEST_F(AppMenu, SettingsEntriesOpenTheirWindowsWithWhatTheyEdit) {
  // These values are set before the cases are built, so each expected creation text carries them.
  GlobalDataStruct& globals = instance->singletons().get<GlobalDataStruct>();
  globals.globalDataFS.globalBpm = 133;
  ZrGlobalEQModel& eq = instance->singletons().get<ZrGlobalEQModel>();
  eq.globalEQVolume = 2.5;
  struct Case {
    Entry entry;
    WindowKey key;
    nlohmann::ordered_json data;
  } cases[] = {
      {kGlobalSettings, WindowKey::globalSettings, globals.toJson()},
      {kGlobalEQ, WindowKey::globalEQ, nlohmann::ordered_json(eq.toJson())},
      {kFirmwareUpdate, WindowKey::globalFW, nullptr},
      {kAbout, WindowKey::globalAbout, nullptr},
  };
  for (const Case& c : cases) {
    choose(c.entry);
    const std::vector<std::string> log = take();
    ASSERT_FALSE(log.empty()) << windowKeyText(c.key).toStdString();
    // The first logged call must be the creation of the entry's window, with its data as
    // creationText formats it.
    EXPECT_EQ(log.front(), "create " + ZrMultiWindowManager::creationText(c.key, c.data));
    EXPECT_EQ(button->menu(), nullptr);
  }
  // An open window is raised, not made again.
  choose(kGlobalSettings);
  // The global settings window was created first and has id 1, so choosing it again only logs show
  // 1.
  EXPECT_EQ(take(), (std::vector<std::string>{"show 1"}));
}

TEST_F(AppMenu, HelpOpensTheLanguagesPageWhenTheOpenerCan) {
  choose(kHelp, 0);
  choose(kHelp, 1);
  instance->locale().set(QStringLiteral("ja_JP"));
  choose(kHelp, 0);
  // Read Manual and then Feedback in English, then Read Manual again under ja_JP, which adds a
  // language segment to the address.
  EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://www.korvane.example/products/korvane-ii-pro"),
                                       QUrl("https://www.korvane.example/contact"),
                                       QUrl("https://www.korvane.example/ja-jp/products/korvane-ii-pro")}));
  // A page that opens logs no warning.
  EXPECT_TRUE(logged().empty());
}

// No browser could be started: the window says so in its language, names
// the address (selectable) and Copy puts it on the clipboard.
struct NotOpened {
  const char* what;
  const char* locale;
  int sub;  // Read Manual, Feedback
  const char* address;
};

// Gives gtest the case's what text for failure messages.
void PrintTo(const NotOpened& c, std::ostream* out) { *out << c.what; }

class APageNotOpened : public AppMenu, public ::testing::WithParamInterface<NotOpened> {};

TEST_P(APageNotOpened, IsToldWithItsAddressToCopy) {
  const NotOpened& c = GetParam();
  instance->locale().set(QString::fromLatin1(c.locale));
  launches = false;
  choose(kHelp, c.sub);
  // The extra settle lets the dialog finish appearing before it is looked up.
  settle(PopupMenuPanel::kTransitionMs);
  zr::Route* told = topDialog(*shown->navigator);
  ASSERT_NE(told, nullptr) << "nothing told";
  const QString locale = QString::fromLatin1(c.locale);
  auto* text = told->content()->findChild<QLabel*>(QStringLiteral("content"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), zrTr(locale, u"The web page could not be opened. You can copy its address:"));
  auto* named = told->content()->findChild<QLabel*>(QStringLiteral("subject"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->text(), QString::fromLatin1(c.address));
  EXPECT_TRUE(named->textInteractionFlags() & Qt::TextSelectableByMouse);
  QAbstractButton* copy = dialogButton(told, "confirm");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->text(), zrTr(locale, u"Copy"));
  // The clipboard is cleared first, so the address checked below can only come from Copy.
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(copy, Qt::LeftButton);
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.address));
  // Copy also closes the dialog.
  EXPECT_EQ(topDialog(*shown->navigator), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, APageNotOpened,
    ::testing::Values(NotOpened{"ReadManual", "en_US", 0, "https://www.korvane.example/products/korvane-ii-pro"},
                      NotOpened{"FeedbackInJapanese", "ja_JP", 1, "https://www.korvane.example/ja-jp/contact"},
                      NotOpened{"ReadManualInChinese", "zh_CN", 0, "https://www.korvane.example/zh-cn/products/korvane-ii-pro"}),
    CaseName{});

TEST_F(AppMenu, APageThatFailsToOpenIsLoggedAndAPageTheOpenerRefusesIsNotTried) {
  launches = false;
  choose(kHelp, 1);
  // The opener is tried once even though it reports failure, and the address is logged as a
  // warning.
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(logged(), (std::vector<QString>{"Could not launch https://www.korvane.example/contact"}));
  // An address the opener cannot open (not http or https) is never handed on.
  launches = true;
  // Even with launches set to true, an address that is not http or https is refused before the
  // opener, so opened stays at one.
  EXPECT_FALSE(menu_actions::openWebPage(*instance, QStringLiteral("file:///etc/passwd")));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(AppMenu, ALanguageSwitchStoresTheChoiceAndTellsEveryOpenWindow) {
  choose(kAbout);
  choose(kGlobalSettings);
  // The creation calls are discarded so that only the locale calls remain to be checked.
  take();
  choose(kLanguage, 2);
  EXPECT_EQ(instance->locale().value(), QStringLiteral("ja_JP"));
  EXPECT_EQ(instance->preferences().softwareLanguage(), QStringLiteral("ja"));
  EXPECT_EQ(instance->preferences().softwareLanguageCountry(), QStringLiteral("JP"));
  // Each open window, with ids 1 and 2, gets updateLocale from window 0 with the language code
  // only.
  EXPECT_EQ(take(), (std::vector<std::string>{"call 1 from 0 updateLocale ja", "call 2 from 0 updateLocale ja"}));
  // What the next start reads back.
  zr::Preferences stored(window.dir.filePath("preferences.ini"));
  EXPECT_EQ(stored.softwareLanguage(), QStringLiteral("ja"));

  choose(kLanguage, 1);
  EXPECT_EQ(instance->locale().value(), QStringLiteral("zh_CN"));
  EXPECT_EQ(take(), (std::vector<std::string>{"call 1 from 0 updateLocale zh", "call 2 from 0 updateLocale zh"}));
}

TEST_F(AppMenu, WithNoSettingsWindowOpenALanguageSwitchStoresTheChoiceAndSendsNothing) {
  // English is stored as en and US even though no window is open to tell.
  choose(kLanguage, 0);
  EXPECT_EQ(instance->locale().value(), QStringLiteral("en_US"));
  EXPECT_EQ(instance->preferences().softwareLanguage(), QStringLiteral("en"));
  EXPECT_EQ(instance->preferences().softwareLanguageCountry(), QStringLiteral("US"));
  EXPECT_EQ(take(), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace zr::test
