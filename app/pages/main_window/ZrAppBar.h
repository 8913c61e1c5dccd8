#pragma once
// The main window's app bar: the logo at the left edge, the drum-machine
// panel and the menu button pushed to the right edge, 10 from it; 70 high.
//
// Threads: GUI thread only.

#include <QWidget>

#include "widgets/drum_control_panel/ui/ZrDrumWidget.h"
#include "widgets/menu/ui/ZrMenuButton.h"

namespace zr {
class Instance;
}

class ZrAppBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 70;
  static constexpr int kLogoWidth = 220;
  static constexpr int kLogoHeight = 40;
  static constexpr const char* kLogo = "assets/image/logo.png";

  explicit ZrAppBar(zr::Instance& instance, QWidget* parent = nullptr);

  QWidget* logo() const { return logo_; }
  ZrDrumWidget* drumPanel() const { return drum_; }
  ZrMenuButton* menuButton() const { return menu_; }

 private:
  QWidget* logo_ = nullptr;
  ZrDrumWidget* drum_ = nullptr;
  ZrMenuButton* menu_ = nullptr;
};
