#pragma once
// The "Knob" tab: one column per quick knob with its target (a chain
// module, the preset tempo or volume), the target's effect and the knob's
// parameter; each pick is sent at once.
//
// Threads: GUI thread of the settings window's instance only.

#include "pages/main_window/preset_settings/PresetSettingsPage.h"

class KnobContent final : public PresetSettingsPage {
  Q_OBJECT

 public:
  using PresetSettingsPage::PresetSettingsPage;

 protected:
  QWidget* build(const ZrModelPreset& preset) override;
};
