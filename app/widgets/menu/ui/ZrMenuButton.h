#pragma once
// The application menu's button at the right end of the app bar: it opens
// the settings windows, the manual and contact web pages, and switches the
// language of the main window and every open settings window. The menu
// opens under the button; its labels are translated when it opens.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QWidget>

#include <vector>

#include "widgets/menu/ui/ZrCascadeMenu.h"

namespace zr {
class Instance;
}
class TapBox;

class ZrMenuButton final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kColour = 0xFF444547;
  static constexpr QSize kSize{40, 40};
  static constexpr QSize kIconSize{36, 36};
  static constexpr const char* kIcon = "assets/image/top/top_drum_icon_menu.png";
  static constexpr int kFirstLabelWidth = 100;
  static constexpr int kHelpLabelWidth = 80;
  static constexpr int kLanguageLabelWidth = 60;

  explicit ZrMenuButton(zr::Instance& instance, QWidget* parent = nullptr);
  ~ZrMenuButton() override;

  TapBox* button() const { return button_; }
  // The open menu, or null.
  ZrCascadeMenu* menu() const;
  // Opens the menu, or closes it when it is open (a press of the button).
  void toggleMenu();
  // The menu's entries as they would open now (translated).
  std::vector<CascadeMenuItem> menuItems();

 private:
  zr::Instance& instance_;
  TapBox* button_ = nullptr;
  QPointer<ZrCascadeMenu> menu_;
};
