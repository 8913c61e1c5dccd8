#pragma once
// The "CTRL Settings" tab: the five switches ("CTRL 1" to "CTRL 4",
// "Preset CTRL") on the left and, for the selected one, a tile per chain
// module with its picture (on or off as the module itself is) and a tick
// for whether the switch toggles it; a tick or clear is sent at once. The
// selected switch starts at "CTRL 1" with each new page and stays across
// rebuilds of the same page. Before the window's catalogue is in, the tiles
// carry fixed module names.
//
// Threads: GUI thread of the settings window's instance only.

#include "pages/main_window/preset_settings/PresetSettingsPage.h"

class CtrlTileWidget;

class CtrlSettingsContent final : public PresetSettingsPage {
  Q_OBJECT

 public:
  // The switches' list: its designed width, the least it takes.
  static constexpr int kListWidth = 120;
  static constexpr QRgb kSelectedFill = 0x80EFCA81;
  static constexpr int kTileWidth = 66;
  static constexpr int kTileHeight = 86;
  static constexpr int kTileGapX = 30;
  static constexpr int kTileGapY = 16;

  using PresetSettingsPage::PresetSettingsPage;

  int selectedSwitch() const { return selected_; }
  void selectSwitch(int index);
  // The tiles of the last build, in chain order.
  std::vector<CtrlTileWidget*> tiles() const;

 protected:
  QWidget* build(const ZrModelPreset& preset) override;

 private:
  int selected_ = 0;
  QWidget* area_ = nullptr;
};

// One module's tile: its picture against the bottom right, the tick box at
// the top left; a click on the box reports the opposite of its tick.
class CtrlTileWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBoxSide = 16;

  CtrlTileWidget(preset_settings::CtrlTile tile, QPixmap picture, std::function<void(bool)> onToggled,
           QWidget* parent = nullptr);

  const preset_settings::CtrlTile& tile() const { return tile_; }
  QRect boxRect() const;
  // Where the module's picture is drawn: in its 50 x 70 place against the
  // tile's bottom right, in the picture's own shape (the chain's 76 x 54
  // pictures would be squashed by the place's shape).
  QRect pictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  preset_settings::CtrlTile tile_;
  QPixmap picture_;
  std::function<void(bool)> onToggled_;
};
