/*
 * Carries out the menu actions through the instance's singletons, preferences and window manager.
 * A settings window receives a JSON value built from its model when the window is shown. A web
 * address is found by translating its key before opening. A language change sets the live locale,
 * then stores and syncs the preference, then notifies the open windows.
 */
#include "widgets/menu/ZrMenuActions.h"

#include <nlohmann/json.hpp>

#include "common/l10n/localizations.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "runtime/DialogSeam.h"
#include "runtime/Instance.h"
#include "runtime/Preferences.h"
#include "services/WebPages.h"

namespace menu_actions {

const std::vector<MenuLanguage>& languages() {
  static const std::vector<MenuLanguage> list{
      {QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("US")},
      {QStringLiteral("中文"), QStringLiteral("zh"), QStringLiteral("CN")},
      {QStringLiteral("日本語"), QStringLiteral("ja"), QStringLiteral("JP")},
  };
  return list;
}

void showSettingsWindow(zr::Instance& instance, WindowKey key) {
  nlohmann::ordered_json data;
  switch (key) {
    case WindowKey::globalSettings:
      // Other keys leave data as a default nlohmann value, which is null.
      data = instance.singletons().get<GlobalDataStruct>().toJson();
      break;
    case WindowKey::globalEQ:
      data = instance.singletons().get<ZrGlobalEQModel>().toJson();
      break;
    default:
      break;
  }
  ZrMultiWindowManager::of(instance).showWindow(key, data);
}

bool openWebPage(zr::Instance& instance, const QString& addressKey) {
  const QString& locale = instance.locale().value();
  // The translation of the key is the address actually opened, so the key string serves only as a
  // lookup.
  const QString address = zrTr(locale, addressKey);
  if (web_pages::open(instance, address)) return true;
  // Reached only when opening fails; the message is built by web_pages for the current locale and
  // address.
  instance.singletons().get<zr::DialogSeam>().tellCopyable(web_pages::notOpened(locale, address));
  return false;
}

void saveLocale(zr::Instance& instance, const MenuLanguage& locale) {
  // The language and country are joined with '_', so "ja" and "JP" give "ja_JP".
  instance.locale().set(locale.language + '_' + locale.country);
  zr::Preferences& preferences = instance.preferences();
  preferences.setSoftwareLanguage(locale.language, locale.country);
  preferences.sync();
  // The windows receive only the language code, not the country.
  ZrMultiWindowManager::of(instance).notificationAllWindow(QStringLiteral("updateLocale"), locale.language);
}

}  // namespace menu_actions
