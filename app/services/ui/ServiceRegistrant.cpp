#include "services/ui/ServiceRegistrant.h"

#include "runtime/Instance.h"
#include "services/PlatformServices.h"
#include "services/ui/QtScreenInfo.h"
#include "services/ui/QtWindowManager.h"
#include "services/ZrCompressionService.h"

void registerMainWindowServices(zr::Instance& instance, QWidget& window) {
  PlatformServices& services = PlatformServices::of(instance);
  services.registerCompression(std::make_shared<ZrCompressionService>(instance));
  services.registerInstanceService(PlatformServices::kFolders);
  services.registerScreenInfo(std::make_shared<QtScreenInfo>());
  services.registerInstanceService(PlatformServices::kPreferences);
  services.registerInstanceService(PlatformServices::kUrlOpener);
  services.registerWindowManager(std::make_shared<QtWindowManager>(window, instance.timers()));
  services.setNewWindowHook(&registerSecondaryWindowServices);
}

void registerSecondaryWindowServices(zr::Instance& instance, QWidget& window) {
  PlatformServices& services = PlatformServices::of(instance);
  services.registerWindowManager(std::make_shared<QtWindowManager>(window, instance.timers()));
  services.registerScreenInfo(std::make_shared<QtScreenInfo>());
  services.registerInstanceService(PlatformServices::kPreferences);
}
