#include "main/main.h"

#include <QDebug>

#include "main/MyApp.h"
#include "model/ZrConnectionLifecycle.h"
#include "pages/main_window/MainWindowControllers.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "services/PlatformServices.h"
#include "services/WindowManager.h"
// The settings windows.
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "multi_window/ui/ZrMultiSubWindowManager.h"

QString startLocaleName(zr::Instance& instance, const QLocale& system) {
  zr::Preferences& preferences = instance.preferences();
  const std::optional<QString> language = preferences.softwareLanguage();
  if (!language || language->isEmpty()) return system.name();
  const std::optional<QString> country = preferences.softwareLanguageCountry();
  if (!country || country->isEmpty()) return *language;
  return *language + '_' + *country;
}

QWidget* zrMain(zr::Instance& instance) {
  if (instance.arguments().value(0) == QLatin1String(kMultiWindowArgument)) {
    // Settings windows read no preferences and set no window options here.
    return ZrMultiSubWindowManager().createWindowEntity(instance, instance.arguments());
  }

  // The data model's entry points in the device link, before the watch starts.
  installDataModel(instance);
  supplyMainWindowControllers(instance);

  zr::Preferences& preferences = instance.preferences();
  const double width = preferences.windowWidth();
  const double height = preferences.windowHeight();
  const bool firstRun = preferences.firstInstallation();
  const QString locale = startLocaleName(instance);

  WindowManager& windowManager = PlatformServices::of(instance).windowManager();
  windowManager.setMinimumSize(QSizeF(kMinimumWindowWidth, kMinimumWindowHeight));
  windowManager.setSize(QSizeF(width, height), false);
  windowManager.center();
  windowManager.waitUntilReadyToShow([&windowManager, width, height, firstRun] {
    windowManager.setSize(QSizeF(width, height), true);
    windowManager.show();
    windowManager.focus();
    // The first-run tips lift this once the user has read them.
    if (firstRun) windowManager.setResizable(false);
  });

  // The settings windows' manager listens from the start, so that a lost
  // device closes every settings window.
  if (PlatformServices::of(instance).has(PlatformServices::kMultiWindow)) ZrMultiWindowManager::of(instance);
  return new MyApp(instance, locale);
}

zr::Navigator& navigatorKey(zr::Instance& instance) { return zr::Navigator::of(instance); }
