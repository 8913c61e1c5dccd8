// The main window's app bar on the native library's virtual device: the
// drum-machine panel playing, its pattern menu, the application menu with
// its help and language submenus in each of the three languages, and the
// main window after a switch to Japanese or Chinese, also with an IR module
// selected before the switch.

#include <QApplication>
#include <QMouseEvent>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "runtime/Instance.h"
#include "runtime/Preferences.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "widgets/common/ui/TapBox.h"
#include "widgets/drum_control_panel/ui/ZrDrumWidget.h"
#include "widgets/menu/ui/ZrMenuButton.h"

namespace {

// A left click in the middle of `widget`, as the window system delivers it.
void click(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

// Waits for the main page (in `language`, as a start with that choice
// stored; empty: the default) and hands its drum panel and menu button on.
GalleryView appBar(const char* name, std::function<void(GalleryStage&, ZrDrumWidget&, ZrMenuButton&)> then,
                   QString language = {}, QString country = {}) {
  return {QString::fromLatin1(name), true, QStringLiteral("virtual"), [then, language, country](GalleryStage& stage) {
            if (!language.isEmpty()) stage.instance().preferences().setSoftwareLanguage(language, country);
            ZrPresetListWidget* list = showConnected(stage);
            if (list == nullptr) return;
            QWidget* page = list->window();
            auto* drum = page->findChild<ZrDrumWidget*>();
            auto* menu = page->findChild<ZrMenuButton*>();
            if (drum && menu) then(stage, *drum, *menu);
          }};
}

// Opens the application menu and, when given, the submenu of entry `index`.
void openAppMenu(GalleryStage& stage, ZrMenuButton& menu, int index = -1) {
  click(menu.button());
  stage.run(400);
  if (index >= 0 && menu.menu()) {
    menu.menu()->activate(index);
    stage.run(400);
  }
}

constexpr int kHelpEntry = 3;
constexpr int kLanguageEntry = 5;
constexpr int kChinese = 1;
constexpr int kJapanese = 2;

// Chooses language `index` from the application menu.
void switchLanguage(GalleryStage& stage, ZrMenuButton& menu, int index) {
  openAppMenu(stage, menu, kLanguageEntry);
  if (ZrCascadeMenu* open = menu.menu()) {
    if (ZrCascadeMenu* languages = open->openSubmenu()) languages->activate(index);
  }
  stage.run(600);
}

// Puts an IR module second in the chain and selects it, then switches to
// language `index`: the model editor words its button, description and
// parameters again.
void irThenSwitch(GalleryStage& stage, ZrMenuButton& menu, int index) {
  auto& chain = stage.instance().controllers().find<EffectController>();
  chain.coverEffect(chain.newEffect(QStringLiteral("IR")), 1);
  stage.run(500);
  chain.setCurrentIndex(1);
  stage.run(2500);  // the toast has gone
  switchLanguage(stage, menu, index);
}

}  // namespace

std::vector<GalleryView> appBarViews() {
  return {
      appBar("drum-panel",
             [](GalleryStage& stage, ZrDrumWidget& drum, ZrMenuButton&) {
               click(drum.syncButton());
               click(drum.playButton());
               stage.run(300);
             }),
      appBar("drum-pattern-menu",
             [](GalleryStage& stage, ZrDrumWidget& drum, ZrMenuButton&) {
               click(drum.patternChooser());
               stage.run(400);
               if (ZrCascadeMenu* categories = drum.categoryMenu()) categories->activate(0);
               stage.run(400);
             }),
      appBar("app-menu",
             [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { openAppMenu(stage, menu, kHelpEntry); }),
      appBar("app-menu-language",
             [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { openAppMenu(stage, menu, kLanguageEntry); }),
      appBar("app-menu-zh", [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { openAppMenu(stage, menu, kHelpEntry); },
             QStringLiteral("zh"), QStringLiteral("CN")),
      appBar("app-menu-language-zh",
             [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { openAppMenu(stage, menu, kLanguageEntry); },
             QStringLiteral("zh"), QStringLiteral("CN")),
      appBar("app-menu-ja", [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { openAppMenu(stage, menu, kHelpEntry); },
             QStringLiteral("ja"), QStringLiteral("JP")),
      appBar("app-menu-language-ja",
             [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { openAppMenu(stage, menu, kLanguageEntry); },
             QStringLiteral("ja"), QStringLiteral("JP")),
      appBar("main-window-ja",
             [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { switchLanguage(stage, menu, kJapanese); }),
      appBar("main-window-zh",
             [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { switchLanguage(stage, menu, kChinese); }),
      appBar("model-editor-ir-ja",
             [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { irThenSwitch(stage, menu, kJapanese); }),
      appBar("model-editor-ir-zh",
             [](GalleryStage& stage, ZrDrumWidget&, ZrMenuButton& menu) { irThenSwitch(stage, menu, kChinese); }),
  };
}
