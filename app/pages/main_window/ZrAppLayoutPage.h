#pragma once
// The page that fills the main window while a device is connected: the app
// bar, the accent divider under it, and the work area in fixed columns (the
// preset librarian 300 wide, a separator, and the right column with the
// preset strip, the signal-chain editor 250 high and the model editor
// taking what height is left). The connection page makes a fresh one at
// each connection and deletes it when the device goes. Nothing is passed
// down: every panel finds its controller and models in the instance.
// Panels that do not exist yet are empty boxes of their sizes.
//
// Threads: GUI thread only.

#include <QWidget>

namespace zr {
class Instance;
}

class ZrAppBar;
class ZrPresetListWidget;

class ZrAppLayoutPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = 0xFF050505;
  static constexpr QRgb kAccent = 0xFFF4B755;
  static constexpr QRgb kSeparator = 0xFF3D3E42;
  static constexpr int kListColumnWidth = 300;
  static constexpr int kListPadding = 10;
  static constexpr int kSeparatorWidth = 2;
  static constexpr int kSeparatorMargin = 10;
  static constexpr int kRightPadding = 8;
  static constexpr int kChainHeight = 250;
  // The preset strip: one row 40 high with a bottom margin of 10.
  static constexpr int kStripHeight = 50;

  explicit ZrAppLayoutPage(zr::Instance& instance, QWidget* parent = nullptr);

  ZrAppBar* appBar() const { return appBar_; }
  QWidget* divider() const { return divider_; }
  QWidget* listColumn() const { return listColumn_; }
  ZrPresetListWidget* presetList() const { return presetList_; }
  QWidget* separator() const { return separator_; }
  QWidget* rightColumn() const { return rightColumn_; }
  QWidget* presetStrip() const { return strip_; }
  QWidget* chainEditor() const { return chain_; }
  QWidget* modelEditor() const { return modelEditor_; }

 private:
  ZrAppBar* appBar_ = nullptr;
  QWidget* divider_ = nullptr;
  QWidget* listColumn_ = nullptr;
  ZrPresetListWidget* presetList_ = nullptr;
  QWidget* separator_ = nullptr;
  QWidget* rightColumn_ = nullptr;
  QWidget* strip_ = nullptr;
  QWidget* chain_ = nullptr;
  QWidget* modelEditor_ = nullptr;
};
