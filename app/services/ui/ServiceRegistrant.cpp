/*
 * Fills a window instance's PlatformServices. The main window gets its full set and a new-window
 * hook, and settings windows later get a smaller set through that hook. Without a multi-window
 * service, the hook registers only the secondary set.
 */
#include "services/ui/ServiceRegistrant.h"

#include "multi_window/MultiWindowService.h"
#include "runtime/Instance.h"
#include "services/PlatformServices.h"
#include "services/ui/QtScreenInfo.h"
#include "services/ui/QtWindowManager.h"
#include "services/ZrCompressionService.h"

void registerMainWindowServices(zr::Instance& instance, QWidget& window,
                                std::shared_ptr<MultiWindowService> multiWindow) {
  PlatformServices& services = PlatformServices::of(instance);
  // A weak reference, so neither the MultiWindow objects nor the stored hook keep the multi-window
  // service alive.
  const std::weak_ptr<MultiWindowService> service = multiWindow;
  if (multiWindow) {
    services.registerMultiWindow(std::make_shared<MultiWindow>(service, MultiWindowService::kMainWindowId));
  }
  services.registerCompression(std::make_shared<ZrCompressionService>(instance));
  services.registerInstanceService(PlatformServices::kFolders);
  services.registerScreenInfo(std::make_shared<QtScreenInfo>());
  services.registerInstanceService(PlatformServices::kPreferences);
  services.registerInstanceService(PlatformServices::kUrlOpener);
  services.registerWindowManager(std::make_shared<QtWindowManager>(window, instance.timers()));
  // Without a multi-window service, settings windows get no multi-window calls and no file picker.
  if (!multiWindow) {
    services.setNewWindowHook(&registerSecondaryWindowServices);
    return;
  }
  services.setNewWindowHook([service](zr::Instance& settings, QWidget& settingsWindow) {
    // The window's id is its second argument ("multi_window", id, text).
    const int id = settings.arguments().value(1).toInt();
    PlatformServices::of(settings).registerMultiWindow(std::make_shared<MultiWindow>(service, id));
    registerSecondaryWindowServices(settings, settingsWindow);
    // Registered after the secondary set, and only when the main window was given a multi-window
    // service.
    PlatformServices::of(settings).registerInstanceService(PlatformServices::kFilePicker);
  });
}

// The set each secondary window gets: its own window manager and screen information, plus the
// instance's preferences store.
void registerSecondaryWindowServices(zr::Instance& instance, QWidget& window) {
  PlatformServices& services = PlatformServices::of(instance);
  services.registerWindowManager(std::make_shared<QtWindowManager>(window, instance.timers()));
  services.registerScreenInfo(std::make_shared<QtScreenInfo>());
  services.registerInstanceService(PlatformServices::kPreferences);
}
