// The connection page as the program shows it, with the real device link:
// the system's MIDI ports (none here) and the native library's virtual
// device.

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "main/main.h"
#include "services/ui/ServiceRegistrant.h"

namespace {

void showMainWindow(GalleryStage& stage, qint64 runMs) {
  registerMainWindowServices(stage.instance(), stage.window());
  stage.host(zrMain(stage.instance()));
  stage.run(runMs);
}

}  // namespace

std::vector<GalleryView> connectionViews() {
  return {
      {"connection-no-device", true, "", [](GalleryStage& stage) { showMainWindow(stage, 300); }},
      // The watch looks every second; the virtual device is found at the
      // first look and the page stays on its view while connecting.
      {"connection-connecting", true, "virtual", [](GalleryStage& stage) { showMainWindow(stage, 1500); }},
  };
}
