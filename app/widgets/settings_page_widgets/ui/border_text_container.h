#pragma once
// ZrBorderTextWidget: the group box of a settings section: its child inside
// a thin white frame with rounded corners, the title set into the frame's
// top line on the page's colour. The title takes the font of the window's
// language and text size, and is measured again whenever its text or font
// changes.
//
// Threads: GUI thread only.

#include <QString>
#include <QWidget>

#include <vector>

#include "runtime/Subscription.h"

namespace zr {
class Instance;
}
class QLabel;

class ZrBorderTextWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFrameTop = 8;
  static constexpr int kTitleLeft = 12;
  // How far the title rises above the box at most: less where its glyphs
  // reach higher in their line, which the box would cut.
  static constexpr int kTitleTop = -3;
  static constexpr int kTitlePadding = 6;

  // Takes `child`; `title` is shown as given.
  ZrBorderTextWidget(zr::Instance& instance, const QString& title, QWidget* child, QWidget* parent = nullptr);

  QLabel& title() const { return *title_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTitle();

  QWidget* child_;
  QLabel* title_;
  std::vector<zr::Subscription> subscriptions_;
};
