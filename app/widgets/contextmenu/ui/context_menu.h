#pragma once
// ContextMenu: the floating panel of a context menu, opened at a position
// in the window with entries the caller builds. It places itself so that it
// stays inside the window: a panel that would cross the right edge moves
// left (keeping its width), one that would cross the bottom moves up, one
// taller than the window is cut to the window's height and scrolls. The
// width asked for is its least: entries that need more widen it.
//
// Choosing an entry is the caller's business; an entry closes the menu with
// closeContextMenu(entry), which closes this menu's own route.
//
// Threads: GUI thread only (contextMenuInsets: any).

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/Subscription.h"
#include "widgets/common/ui/RoutePopup.h"

namespace zr {
class Animation;
class Instance;
}  // namespace zr

class QScrollArea;

using ContextMenuBuilder = std::function<QList<QWidget*>()>;

// Height counted for an entry that has no size yet.
inline constexpr double kUnmeasuredEntryHeight = 24;
// Inset above and below the entries of a menu opened by showContextMenu.
inline constexpr double kContextMenuVerticalPadding = 8;

// The panel's distances from the window's edges.
struct ContextMenuInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool operator==(const ContextMenuInsets&) const = default;
};

// Where the panel of `width` stands for a menu opened at `position` in a
// window of `window` size, given each entry's height (nullopt for an entry
// without a size yet).
ContextMenuInsets contextMenuInsets(QSizeF window, QPointF position, double width, double verticalPadding,
                                    const std::vector<std::optional<double>>& entryHeights);

// It opens with a fade and scale (150 ms: fading in over the first 30 %,
// growing from 80 % of its size about the window's centre) and fades out in
// 75 ms. When an entry changes its size, the panel moves to its new place
// in 75 ms.
class ContextMenu final : public RoutePopup {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 5;
  static constexpr qint64 kOpeningMs = 150;
  static constexpr qint64 kClosingMs = 75;
  static constexpr qint64 kMoveMs = 75;

  ContextMenu(QPointF position, ContextMenuBuilder builder, double verticalPadding, double width);
  ~ContextMenu() override;

  const QList<QWidget*>& entries() const { return entries_; }
  ContextMenuInsets insets() const { return insets_; }

 protected:
  QRect placementIn(QSize overlay) const override;
  qint64 openingMs() const override { return kOpeningMs; }
  qint64 closingMs() const override { return kClosingMs; }
  Frame openingFrame(double t, QRect placed, QSize overlay) const override;
  ClosingFrames closingFrames(QRect shown) const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<std::optional<double>> entryHeights() const;
  void moveToNewPlace();

  QPointF position_;
  double verticalPadding_;
  double width_;
  QList<QWidget*> entries_;
  QScrollArea* scroller_ = nullptr;
  QWidget* column_ = nullptr;
  mutable ContextMenuInsets insets_;
  std::unique_ptr<zr::Animation> move_;
  QRect moveFrom_;
  zr::Subscription moveFrames_;
};

// Opens a context menu at `globalPosition` on the window's navigator.
ContextMenu* showContextMenu(zr::Instance& instance, QPoint globalPosition, ContextMenuBuilder builder, double width);

// Closes the menu that holds `entry` (what an entry does when chosen).
void closeContextMenu(QWidget* entry);
