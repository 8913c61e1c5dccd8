#pragma once
// The connected main window driven through its application menu: entries
// and the language submenu chosen by clicks, as the user chooses them.

#include <QTest>

#include "../main_window/LibrarianFixture.h"
#include "common/l10n/localizations.h"
#include "pages/main_window/ZrAppBar.h"
#include "widgets/common/ui/TapBox.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/menu/ui/ZrCascadeMenu.h"
#include "widgets/menu/ui/ZrMenuButton.h"

namespace zr::test {

// The application menu's entries, and its languages in their order.
enum MenuEntry { kGlobalSettings, kGlobalEQ, kFirmwareUpdate, kHelp, kAbout, kLanguage };
inline int languageEntry(QStringView locale) {
  const QStringView language = zrLocaleLanguage(locale);
  return language == u"zh" ? 1 : language == u"ja" ? 2 : 0;
}

class MainWindowMenu : public ConnectedLibrarian {
 protected:
  void click(QWidget* widget, QPoint at) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    advance(PopupMenuPanel::kTransitionMs);
  }
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    click(widget, widget->rect().center());
  }
  // Entry `entry` of the application menu, or entry `sub` of its submenu.
  void chooseFromMenu(int entry, int sub = -1) {
    ZrMenuButton& button = *page->appBar()->menuButton();
    click(button.button());
    ZrCascadeMenu* menu = button.menu();
    ASSERT_NE(menu, nullptr);
    click(menu->entries().at(static_cast<std::size_t>(entry)));
    if (sub < 0) return;
    ZrCascadeMenu* submenu = menu->openSubmenu();
    ASSERT_NE(submenu, nullptr);
    click(submenu->entries().at(static_cast<std::size_t>(sub)));
  }
  void switchLanguage(QStringView locale) {
    chooseFromMenu(kLanguage, languageEntry(locale));
    ASSERT_EQ(zrLocaleLanguage(instance().locale().value()), zrLocaleLanguage(locale));
  }
};

}  // namespace zr::test
