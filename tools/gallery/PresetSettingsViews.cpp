// The preset strip on the main window (connected to the virtual device),
// its Save As dialog, and the Preset Settings window's tabs on a sample
// preset, with the catalogue still loading and loaded, in English and
// switched to Japanese and Chinese.

#include <QAbstractButton>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "SharedViewSteps.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPreset.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "pages/main_window/preset_settings/CtrlSettingsContent.h"
#include "pages/main_window/preset_settings/PresetSettingsbody.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "runtime/Instance.h"

namespace {

// A chain of DRV, AMP, CAB, an empty position, DLY and RVB, with knobs,
// footswitches, a pedal and CTRL 1 set.
std::string samplePreset() {
  // The slot, knob, footswitch, expression and CTRL parts are filled one by one and combined at
  // the end by ZrModelPreset::decodefunc into a single preset.
  ZrModelPresetSlot slot;
  // Each slot list has twelve entries, one per chain position; -1 leaves a position empty, which
  // gives the gap after the third effect.
  slot.effectSlotSequence = std::vector<int>{0, 1, 2, -1, 3, 4, -1, -1, -1, -1, -1, -1};
  slot.effectSlotModule = std::vector<int>{3, 4, 5, 9, 10, -1, -1, -1, -1, -1, -1, -1};
  slot.effectSlotAlgro = std::vector<int>(12, 0);
  slot.effectSlotState = std::vector<int>{1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  ZrModelPresetQKnob knobs;
  knobs.quickAccessKnobTargetObject = std::vector<int>{1, 12, 3};
  knobs.quickAccessKnobTargetAlgorParam = std::vector<int>{0, -1, 2};
  ZrModelPresetFS fs;
  fs.stompFSClick = std::vector<int>{1, 2, 3, 4};
  fs.stompFSHold = std::vector<int>{8, 5, 6, 12};
  fs.stompFSABClick = std::vector<int>{7, 20, 0};
  ZrModelPresetExp exp;
  // All expression lists have nine entries, of which only the first two targets are set: the first
  // spans 10 to 90, the second 0 to 60, and the unused ones keep -1 targets with a 0 to 100 range.
  exp.expTargetAlgorObjectList = std::vector<int>{1, 3, -1, -1, -1, -1, -1, -1, -1};
  exp.expTargetAlgorEffectNum = std::vector<int>{0, 2, -1, -1, -1, -1, -1, -1, -1};
  exp.expTargetAlgorMin = std::vector<double>{10, 0, 0, 0, 0, 0, 0, 0, 0};
  exp.expTargetAlgorMax = std::vector<double>{90, 60, 100, 100, 100, 100, 100, 100, 100};
  ZrModelPresetCtrl ctrl;
  // Sixty zeros so that the writes to entries 1 and 3 below fall in range, since operator[] does
  // not check bounds.
  ctrl.ctrlTargetSlot = std::vector<int>(60, 0);
  (*ctrl.ctrlTargetSlot)[1] = 1;
  (*ctrl.ctrlTargetSlot)[3] = 1;
  // The caller wraps this text in nlohmann::ordered_json, which makes a JSON string value holding
  // it rather than parsing it.
  return ZrModelPreset::decodefunc(knobs, fs, exp, ctrl, slot).toJson();
}

// The window on tab `tab`, in English or switched to `language` while it
// shows, as the main window's language menu does.
GalleryView presetSettings(const char* name, int tab, bool loaded, const char* language = "en") {
  // No device link and no MIDI backend: the window is built from its creation text alone.
  return {QString::fromLatin1(name), false, QString(), [tab, loaded, language](GalleryStage& stage) {
            // `loaded` is also passed as withDevice, so only loaded views get the device token;
            // the loading view is built without it.
            ZrGlobalSettingWindow* window =
                settingsWindow(stage, WindowKey::patchSettings, nlohmann::ordered_json(samplePreset()),
                               QStringLiteral("en"), loaded);
            // A null window means the host built nothing, and the view then leaves the stage as it
            // was.
            if (window == nullptr) return;
            // Until the load is in, the catalogue holds no categories.
            if (!loaded) window->instance().singletons().get<ZrModelManagerCenter>().loadFromText(R"({"Modules":[]})");
            // The patchSettings window's body is taken as a PresetSettingsbody; `tab` is one of
            // its kCtrl, kExp1A, kKnob or kFootswitch constants, as the list below passes them.
            static_cast<PresetSettingsbody*>(window->body())->setCurrentTab(tab);
            // Only loaded views let 200 ms pass; the loading view is captured as soon as the tab
            // is set.
            if (loaded) stage.run(200);
            // The window already shows "en", so only other languages are switched: "ja" sends
            // updateLocale with "ja", then 16 ms pass.
            if (QLatin1String(language) != QLatin1String("en")) {
              window->handleMethodCallback(QStringLiteral("updateLocale"), QString::fromLatin1(language));
              stage.run(16);
            }
          }};
}

// A main-window view on the virtual device; `then` gets the preset strip found in the window.
GalleryView strip(const char* name, std::function<void(GalleryStage&, ZrPresetSettingWidget&)> then) {
  return {QString::fromLatin1(name), true, QStringLiteral("virtual"), [then](GalleryStage& stage) {
            // A null list means the main page never appeared, and the view stops there.
            ZrPresetListWidget* list = showConnected(stage);
            if (list == nullptr) return;
            // `then` runs only when the strip is found and `then` is set, so an empty `then` just
            // shows the strip.
            auto* found = stage.window().findChild<ZrPresetSettingWidget*>();
            if (found != nullptr && then) then(stage, *found);
          }};
}

}  // namespace

std::vector<GalleryView> presetSettingsViews() {
  return {
      strip("preset-settings-strip", {}),
      strip("preset-settings-strip-global-tempo",
            [](GalleryStage& stage, ZrPresetSettingWidget&) {
              // The global tempo is set to 98 through the software path, then a second global
              // value is set to 1, and 500 ms pass before the capture.
              GlobalDataStruct::setGlobalValueFromSoftware2(stage.instance(), ZrPresetSettingWidget::kGlobalTempoType,
                                                            98);
              GlobalDataStruct::setGlobalValueFromSoftware2(stage.instance(), 0x2500, 1);
              stage.run(500);
            }),
      strip("preset-save-as",
            [](GalleryStage& stage, ZrPresetSettingWidget& widget) {
              // The strip's Save As button is clicked and 600 ms pass, so the dialog it opens is
              // what the capture shows.
              widget.saveAsButton().click();
              stage.run(600);
            }),
      presetSettings("preset-settings-ctrl", PresetSettingsbody::kCtrl, true),
      presetSettings("preset-settings-exp-1a", PresetSettingsbody::kExp1A, true),
      presetSettings("preset-settings-knob", PresetSettingsbody::kKnob, true),
      presetSettings("preset-settings-footswitch", PresetSettingsbody::kFootswitch, true),
      presetSettings("preset-settings-catalogue-loading", PresetSettingsbody::kKnob, false),
      presetSettings("preset-settings-ctrl-ja", PresetSettingsbody::kCtrl, true, "ja"),
      presetSettings("preset-settings-ctrl-zh", PresetSettingsbody::kCtrl, true, "zh"),
      presetSettings("preset-settings-exp-1a-ja", PresetSettingsbody::kExp1A, true, "ja"),
      presetSettings("preset-settings-exp-1a-zh", PresetSettingsbody::kExp1A, true, "zh"),
      presetSettings("preset-settings-knob-ja", PresetSettingsbody::kKnob, true, "ja"),
      presetSettings("preset-settings-knob-zh", PresetSettingsbody::kKnob, true, "zh"),
      presetSettings("preset-settings-footswitch-ja", PresetSettingsbody::kFootswitch, true, "ja"),
      presetSettings("preset-settings-footswitch-zh", PresetSettingsbody::kFootswitch, true, "zh"),
  };
}
