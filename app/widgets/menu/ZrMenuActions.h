#pragma once
// What the application menu's entries do, apart from its widgets: open a
// settings window with the main window's models, open a web page whose
// address is a translation key, and switch the language of the main window
// and of every open settings window, keeping the choice for the next start.
//
// Threads: GUI thread of the main window's instance only.

#include <QString>

#include <vector>

#include "multi_window/WindowKey.h"

namespace zr {
class Instance;
}

struct MenuLanguage {
  QString label;     // shown as it is, in its own language
  QString language;  // "ja"
  QString country;   // "JP"
};

namespace menu_actions {

// The address keys of the two web pages.
inline constexpr const char* kManualPageKey = "https://www.korvane.example/products/korvane-ii-pro";
inline constexpr const char* kContactPageKey = "https://www.korvane.example/contact";

// "English" en US, "中文" zh CN, "日本語" ja JP.
const std::vector<MenuLanguage>& languages();

// Raises or creates the settings window of `key`, handing it what it edits:
// Global Settings the settings' JSON map, Global EQ the EQ model's JSON
// text, the others nothing.
void showSettingsWindow(zr::Instance& instance, WindowKey key);

// Translates the address key, then opens it when the opener can; a failure
// to open is logged as "Could not launch " and the address, and the user is
// told, the address named and copyable (web_pages). False when nothing was
// opened.
bool openWebPage(zr::Instance& instance, const QString& addressKey);

// The window's locale becomes language_COUNTRY (the form the start reads
// back), the choice is stored, and every open settings window is told the
// language ("updateLocale").
void saveLocale(zr::Instance& instance, const MenuLanguage& locale);

}  // namespace menu_actions
