// The connection page as the program shows it, with the real device link:
// the system's MIDI ports (none here) and the native library's virtual
// device.

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "common/EventBus/ZrEvents.h"
#include "main/main.h"
#include "runtime/Instance.h"
#include "services/ui/ServiceRegistrant.h"

namespace {

void showMainWindow(GalleryStage& stage, qint64 runMs) {
  registerMainWindowServices(stage.instance(), stage.window());
  stage.host(zrMain(stage.instance()));
  stage.run(runMs);
}

// A first run in `language` ("" for the system's), connected to the virtual
// device and loaded: the tips over the main layout.
void showTips(GalleryStage& stage, const QString& language, const QString& country) {
  if (!language.isEmpty()) stage.instance().preferences().setSoftwareLanguage(language, country);
  showMainWindow(stage, 4'000);
}

}  // namespace

std::vector<GalleryView> connectionViews() {
  return {
      {"connection-no-device", true, "", [](GalleryStage& stage) { showMainWindow(stage, 300); }},
      // The watch looks every second; the virtual device is found at the
      // first look and the page stays on its view while connecting.
      {"connection-connecting", true, "virtual", [](GalleryStage& stage) { showMainWindow(stage, 1500); }},
      // Four handshakes 200 ms apart after the connection; the load's dialog
      // opens after the fourth.
      {"connection-loading", true, "virtual", [](GalleryStage& stage) { showMainWindow(stage, 1850); }},
      // The device in update mode answers the first handshake.
      {"connection-firmware", true, "virtual-update", [](GalleryStage& stage) { showMainWindow(stage, 2000); }},
      {"connection-firmware-updating", true, "virtual-update",
       [](GalleryStage& stage) {
         showMainWindow(stage, 2000);
         // A transfer a third of the way through, as the library reports it.
         stage.instance().eventBus().fire(ZrMessageProcessEvent(1, 57, 170));
         stage.run(100);
       }},
      {"connection-tips-en", true, "virtual", [](GalleryStage& stage) { showTips(stage, "en", "US"); }},
      {"connection-tips-zh", true, "virtual", [](GalleryStage& stage) { showTips(stage, "zh", "CN"); }},
      {"connection-tips-ja", true, "virtual", [](GalleryStage& stage) { showTips(stage, "ja", "JP"); }},
  };
}
