#pragma once
// The program's multi-window service on a harness's main instance,
// registered with the main window's services: its settings windows run on
// the same virtual clock and folder, each bound to the linked library.

#include <QWidget>

#include <memory>

#include "../support/RealLibraryHarness.h"
#include "common/usb_tools/device_manager.h"
#include "main/main.h"
#include "multi_window/ui/QtMultiWindowService.h"
#include "services/PlatformServices.h"
#include "services/ui/ServiceRegistrant.h"

namespace zr::test {

// `picker` answers the settings windows' file pickers.
inline std::shared_ptr<QtMultiWindowService> serveSettingsWindows(RealLibraryHarness& h, QWidget& mainWindow,
                                                                  std::shared_ptr<zr::FilePicker> picker = nullptr) {
  zr::Instance& main = h.instance();
  auto service = std::make_shared<QtMultiWindowService>(main, &zrMain, [&h, picker](QWidget&) {
    zr::InstanceConfig c;
    c.clock = &h.window.clock;
    c.folders = zr::Folders(h.window.dir.filePath("support"), h.window.dir.filePath("tmp"));
    c.preferencesFile = h.window.dir.filePath("preferences.ini");
    c.filePicker = picker;
    return c;
  });
  registerMainWindowServices(main, mainWindow, service);
  PlatformServices& services = PlatformServices::of(main);
  services.setNewWindowHook([hook = services.newWindowHook()](zr::Instance& instance, QWidget& window) {
    hook(instance, window);
    instance.singletons().emplace<DeviceManager>(instance, std::make_shared<ZrLibTools>(linkedLibrary()));
  });
  return service;
}

}  // namespace zr::test
