#pragma once
// The dropdown's popup menu: where it opens (a pure function of the window's
// size, the field's place and the menu's size) and the dark card it is
// drawn on, shown as its own route.
//
// The menu opens under the field: its top is the field's bottom edge; its
// left edge lines up with the field's left edge, or its right edge with the
// field's right edge when the field lies nearer the window's right edge (for
// a field in the exact middle, by the text direction). It is then kept
// inside the window without margin. A pick list that has no room below its
// field opens above it instead (its bottom on the field's top edge), so it
// never covers the value it belongs to; a menu opened below with no room
// moves up until it ends at the window's bottom.
//
// Threads: GUI thread only (the placement function: any).

#include <QRectF>
#include <QSizeF>

#include "widgets/common/ui/RoutePopup.h"

namespace zr {
class Instance;
}

// The zero-height line under the field, as distances from the overlay's
// left, top and right edges.
struct MenuAnchor {
  double left = 0;
  double top = 0;
  double right = 0;
  // The field's top edge, from the overlay's top: where a menu opened
  // above the field ends.
  double fieldTop = 0;
};

enum class MenuSide { Below, Above };

// The side of the field a menu `height` high opens on: below when it fits
// there, else above when it fits there, else the side with more room.
MenuSide menuSideFor(double overlayHeight, MenuAnchor anchor, double height);
// The height the window has for a menu on `side` of the field.
double menuRoom(double overlayHeight, MenuAnchor anchor, MenuSide side);

QRectF popupMenuRect(QSizeF overlay, MenuAnchor anchor, QSizeF menu, Qt::LayoutDirection direction,
                     MenuSide side = MenuSide::Below);

// The anchor under `field`, in the coordinates of `overlay` (the navigator).
MenuAnchor menuAnchorBelow(const QWidget& field, const QWidget& overlay);

// The card a popup menu is drawn on: 0xFF181819 with a shadow, its content
// filling it.
// It opens over 300 ms like a standard popup menu: fading in over the first
// third while it grows to its full width and height, and closes over the
// first two thirds of the reverse.
class PopupMenuPanel final : public RoutePopup {
  Q_OBJECT

 public:
  static constexpr qint64 kTransitionMs = 300;

  PopupMenuPanel(QWidget* content, QSize size, MenuAnchor anchor, Qt::LayoutDirection direction,
                 MenuSide side = MenuSide::Below);

  QWidget* content() const { return content_; }
  MenuSide side() const { return side_; }
  // The opacity it is drawn at (1 once opened).
  double opacity() const;

 protected:
  QRect placementIn(QSize overlay) const override;
  qint64 openingMs() const override { return kTransitionMs; }
  qint64 closingMs() const override { return kTransitionMs; }
  Frame openingFrame(double t, QRect placed, QSize overlay) const override;
  ClosingFrames closingFrames(QRect shown) const override;
  // The card and its shadow fade together, through the shadow's effect.
  void fadeTo(double opacity) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Shadow;

  Shadow* shadow_;
  QWidget* content_;
  QSize menuSize_;
  MenuAnchor anchor_;
  Qt::LayoutDirection direction_;
  MenuSide side_;
};

// Shows `content` at `size` in a popup menu on `side` of `field` on the
// instance's navigator.
PopupMenuPanel* customShowMenu(zr::Instance& instance, const QWidget& field, QWidget* content, QSize size,
                               MenuSide side = MenuSide::Below);
