#pragma once
// The "Exp - 1A", "Exp - 1B" and "Exp - 2" tabs: one column per target of
// pedal `index` with its module, effect, parameter and, for a target in the
// chain, the Min and Max sliders. Each change is sent at once; the limits
// go out as decimals whatever the slider reports and are not checked
// against each other.
//
// Threads: GUI thread of the settings window's instance only.

#include "pages/main_window/preset_settings/PresetSettingsPage.h"

class ExpContent final : public PresetSettingsPage {
  Q_OBJECT

 public:
  ExpContent(zr::Instance& instance, int index, QWidget* parent = nullptr);

  int index() const { return index_; }

 protected:
  QWidget* build(const ZrModelPreset& preset) override;

 private:
  int index_;
};
