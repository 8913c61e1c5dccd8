#pragma once
// One tab page of the Preset Settings window. A page keeps its own state
// (the CTRL page its selected switch) while it is shown and rebuilds its
// content from the preset at every showPreset(): after a "refreshUI", after the
// catalogue loads. Open popups of its choice boxes are closed in a task
// queued right after each build.
//
// Threads: GUI thread of the settings window's instance only.

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

#include "model/preset_settings/PresetSettingsRules.h"
#include "pages/main_window/preset_settings/PresetSettingsLook.h"
#include "runtime/TimerService.h"

namespace zr {
class Instance;
}
class QVBoxLayout;
class ZrModelManagerCenter;
class ZrModelPresetControl;

class PresetSettingsPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kNotLoaded = "算法文件未加载完成";

  explicit PresetSettingsPage(zr::Instance& instance, QWidget* parent = nullptr);

  // Rebuilds the content from `preset`.
  void showPreset(const ZrModelPreset& preset);
  // The choice boxes of the last build.
  std::vector<ChoiceBox*> choiceBoxes() const;

 protected:
  virtual QWidget* build(const ZrModelPreset& preset) = 0;

  // The knob and pedal pages' frame while the catalogue loads: its empty
  // columns under the loading spinner.
  QWidget* waitingOver(QWidget* frame);
  // A choice box of this build: its popup is closed after the build.
  ChoiceBox* keep(ChoiceBox* box);
  // Builds again from the last preset; after a pick, so that a box shows
  // what the preset holds until the device answers (the picked box goes
  // through zr::releaseWidget, so its own pick may rebuild it).
  void redraw();
  QString text(QStringView key) const;
  preset_settings::Labels labels() const;
  // Slots of the window's preset, as its snapshot says.
  int slotCount() const;
  ZrModelManagerCenter& catalogue() const;
  ZrModelPresetControl& presets() const;

  zr::Instance& instance_;

 private:
  QVBoxLayout* layout_ = nullptr;
  QWidget* content_ = nullptr;
  std::optional<ZrModelPreset> preset_;
  std::vector<QPointer<ChoiceBox>> boxes_;
  zr::Timer closePopups_;
};
