#pragma once
// The "Footswitch" tab: the tap and hold function of footswitches A to D
// and the tap function of the pairs A+B, B+C and C+D, each a choice box
// with its function's dot, sent at once; and the reset of all of them
// behind a warning dialog on the settings window.
//
// Threads: GUI thread of the settings window's instance only.

#include <QPointer>
#include <QPushButton>

#include "pages/main_window/preset_settings/PresetSettingsPage.h"
#include "runtime/ui/Route.h"


class FootswitchContent final : public PresetSettingsPage {
  Q_OBJECT

 public:
  static constexpr int kBoxWidth = 150;
  static constexpr int kComboWidth = 202;
  static constexpr int kGap = 8;
  // Between the titles' column and the boxes.
  static constexpr int kTitleGap = 10;
  static constexpr int kDotArea = 18;
  static constexpr int kDotSide = 8;

  using PresetSettingsPage::PresetSettingsPage;

  QPushButton* resetButton() const { return reset_; }
  zr::Route* resetDialog() const { return resetDialog_; }

 protected:
  QWidget* build(const ZrModelPreset& preset) override;

 private:
  QWidget* functionBox(int type, int index, int value);
  void confirmReset();

  QPointer<QPushButton> reset_;
  QPointer<zr::Route> resetDialog_;
};
