#pragma once
// The main window's app bar: the logo at the left edge, the drum-machine
// panel and the menu button pushed to the right edge, 10 from it; 70 high.
// Until those panels exist they are empty boxes of their sizes.
//
// Threads: GUI thread only.

#include <QWidget>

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
  // The drum panel's footswitch and drum boxes, and the menu button.
  static constexpr QSize kDrumSize{776, 40};
  static constexpr QSize kMenuSize{40, 40};

  explicit ZrAppBar(zr::Instance& instance, QWidget* parent = nullptr);

  QWidget* logo() const { return logo_; }
  QWidget* drumPanel() const { return drum_; }
  QWidget* menuButton() const { return menu_; }

 private:
  QWidget* logo_ = nullptr;
  QWidget* drum_ = nullptr;
  QWidget* menu_ = nullptr;
};
