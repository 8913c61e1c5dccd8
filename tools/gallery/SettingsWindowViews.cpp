// The settings windows as their host builds them from a creation text: the
// Global Settings page with a device (its rows live), the Firmware Update
// page and the About page in English and Japanese, and the Global Settings
// and Firmware Update pages switched from English to another language while
// they show, as the main window's language menu does.

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "SharedViewSteps.h"
#include "model/ZrGlobalModel.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "multi_window/ui/ZrMultiSubWindowManager.h"

ZrGlobalSettingWindow* settingsWindow(GalleryStage& stage, WindowKey key, const nlohmann::ordered_json& data,
                                      const QString& language, bool withDevice) {
  zr::Instance& instance = stage.instance();
  const QString text = QString::fromStdString(ZrMultiWindowManager::creationText(key, data));
  ZrGlobalSettingWindow* window =
      ZrMultiSubWindowManager().createWindowEntity(instance, {QStringLiteral("multi_window"), QStringLiteral("1"), text});
  if (window == nullptr) return nullptr;
  window->handleMethodCallback(QStringLiteral("updateLocale"), language);
  // A token only: nothing is sent while the gallery looks at the page.
  if (withDevice) window->handleMethodCallback(QStringLiteral("sendDeviceObject"), QStringLiteral("1"));
  stage.host(window);
  stage.window().resize(WindowInfo::of(key).windowSize.toSize());
  stage.run(16);
  return window;
}

namespace {

GlobalDataStruct sampleSettings() {
  GlobalDataStruct data;
  data.globalDataIO.inputMode = 1;
  data.globalDataIO.inputLevel = -6;
  data.globalDataIO.noCabModel = {0, 1};
  data.globalDataIO.outputAuxInLevel = 50;
  data.globalDataUSBAudio.recLevel = 3;
  data.globalDataUSBAudio.recMode = {0, 1};
  data.globalDataUSBAudio.recAuxIn = 1;
  data.globalDataFS.group = 1;
  data.globalDataFS.recMode = {0, 1};
  data.globalDataFS.globalTempoSwitch = 1;
  data.globalDataFS.globalBpm = 120;
  data.globalDataDevice.fxLinkCab = 1;
  data.globalDataEXPs.exp2Mode = {0, 2};
  data.globalDataEXPs.exp2FsFun = {5, 0, 11};
  data.globalDataMIDI.channel = {0, 1, -1, 0};
  data.globalDataMIDI.clkOut = 1;
  return data;
}

// Shows the window in English, then switches it to `language`.
void switched(GalleryStage& stage, WindowKey key, const nlohmann::ordered_json& data, const char* language,
              bool withDevice) {
  ZrGlobalSettingWindow* window = settingsWindow(stage, key, data, QStringLiteral("en"), withDevice);
  if (window == nullptr) return;
  window->handleMethodCallback(QStringLiteral("updateLocale"), QString::fromLatin1(language));
  stage.run(16);
}

}  // namespace

std::vector<GalleryView> settingsWindowViews() {
  return {
      {"settings-global-settings", false, "",
       [](GalleryStage& stage) {
         settingsWindow(stage, WindowKey::globalSettings, sampleSettings().toJson(), QStringLiteral("en"), true);
       }},
      {"settings-global-settings-ja", false, "",
       [](GalleryStage& stage) { switched(stage, WindowKey::globalSettings, sampleSettings().toJson(), "ja", true); }},
      {"settings-global-settings-zh", false, "",
       [](GalleryStage& stage) { switched(stage, WindowKey::globalSettings, sampleSettings().toJson(), "zh", true); }},
      {"settings-firmware-update-ja", false, "",
       [](GalleryStage& stage) { switched(stage, WindowKey::globalFW, nullptr, "ja", true); }},
      {"settings-firmware-update", false, "",
       [](GalleryStage& stage) { settingsWindow(stage, WindowKey::globalFW, nullptr, QStringLiteral("en"), true); }},
      {"settings-about-en", false, "",
       [](GalleryStage& stage) { settingsWindow(stage, WindowKey::globalAbout, nullptr, QStringLiteral("en"), false); }},
      {"settings-about-ja", false, "",
       [](GalleryStage& stage) { settingsWindow(stage, WindowKey::globalAbout, nullptr, QStringLiteral("ja"), false); }},
  };
}
