#pragma once
// ZrReorderableListView: a vertical list of rows of one height whose rows
// the user reorders by dragging (the preset list).
//
// The owner builds the rows (itemBuilder, only for the rows in view) and
// keeps the order: after a completed drag the list reports onReorder(old,
// new), where new is the place the row was dropped counted in the list as
// it was before the row was taken out (a row moved down reports one more
// than its final index), and the owner rebuilds the list with reload(). A
// drag that ends where it started reports nothing.
//
// A drag goes on across a reload when the owner tells rows apart (rowKey):
// the dragged row is followed to its place in the rows as built again, and
// the release drops it where the pointer is among them. When the rows no
// longer hold it the drag ends and onDragLost says so.
//
// A drag starts on a press of the drag handle drawn at each row's end (the
// Linux way) or after the pointer has been held 300 ms on a row, on the
// instance's clock (the other platforms' way); a shorter click reaches the
// row as usual. While dragging, the row's picture follows the pointer
// vertically, drawn by the proxy decorator, the other rows make room at the
// place it would drop to (both in 250 ms), and holding it past the list's
// top or bottom edge scrolls the list. All of it runs on the instance's
// clock. Drags run inside the widget: no nested drag-and-drop
// loop.
//
// The list's vertical scroll bar is its scroll controller.
//
// Threads: GUI thread only.

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/Animation.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

class ZrReorderableDelayedDragStartListener;
class ReorderDragHandle;
class ReorderProxy;

class ZrReorderableListView final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kItemExtent = 34;
  static constexpr qint64 kDragDelayMs = 300;
  // Movement that gives up a held press before the drag starts.
  static constexpr double kDelayedDragSlop = 18;
  static constexpr int kHandleSize = 24;
  static constexpr int kHandleEndGap = 8;
  // The handle's lines start this far in from the left of its box.
  static constexpr int kHandleLinesInset = 4;
  // Scrolling while a row is held past an edge: at most this far per step,
  // one step every 20 ms (the scroll speed factor 50).
  static constexpr int kAutoScrollMaxStep = 20;
  static constexpr qint64 kAutoScrollStepMs = 20;
  // The dragged row lifts, and the other rows move to make room, over this.
  static constexpr qint64 kMotionMs = 250;

  enum class DragStart { handle, delayedPress };
  // Linux: the handle; elsewhere: a held press.
  static DragStart platformDragStart();

  using ItemBuilder = std::function<QWidget*(int index)>;
  // Draws the row being dragged: its picture at `target`; `lift` runs from
  // 0 to 1 as the drag starts.
  using ProxyDecorator =
      std::function<void(QPainter& painter, const QPixmap& row, const QRectF& target, int index, double lift)>;

  struct Settings {
    ItemBuilder itemBuilder;
    int itemCount = 0;
    std::function<void(int oldIndex, int newIndex)> onReorder;
    // Null: the row on a shadow that grows as it lifts (eased in and out).
    ProxyDecorator proxyDecorator;
    // Null: the platform's way.
    std::optional<DragStart> dragStart;
    // What the row at `index` shows, told apart from every other row (null:
    // a reload ends a drag without a word).
    std::function<qint64(int index)> rowKey;
    // A drag ended by a reload whose rows no longer hold the dragged one.
    std::function<void()> onDragLost;
  };

  ZrReorderableListView(zr::Instance& instance, Settings settings, QWidget* parent = nullptr);
  ~ZrReorderableListView() override;

  // The owner's rebuild with `itemCount` rows: every row is built again. A
  // drag in progress follows its row (see rowKey), or ends without a report.
  void reload(int itemCount);
  int itemCount() const { return settings_.itemCount; }
  DragStart dragStart() const { return dragStart_; }

  // A row built for the view, or null.
  QWidget* row(int index) const;
  QWidget* dragHandle(int index) const;
  // Where row `index` is drawn now, in the viewport's coordinates.
  QRect rowRect(int index) const;

  bool isDragging() const { return dragIndex_ >= 0; }
  int dragIndex() const { return dragIndex_; }
  // Where the dragged row would drop, counted before its removal.
  int insertIndex() const;
  // The dragged row's picture, or null.
  QWidget* proxy() const;

  // The drop place for a row taken from `dragIndex` whose top edge is at
  // `proxyTop` in the list's content: the row takes the slot whose upper
  // half its top edge is in.
  static int insertIndexFor(int dragIndex, double proxyTop, int itemCount);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class ZrReorderableDelayedDragStartListener;
  friend class ReorderDragHandle;

  void startDrag(int index, QPointF globalPointer);
  void dragTo(QPointF globalPointer);
  void endDrag();
  void cancelDrag();
  // Where the dragged row is among `itemCount` rows built again, if anywhere.
  std::optional<int> draggedRowAfterReload(int itemCount) const;

  int visualSlot(int index) const;
  void layoutRows();
  void buildRow(int index);
  void dropRow(int index);
  void updateScrollRange();
  void updateGap();
  void placeProxy();
  void autoScrollIfNeeded();
  double proxyTopInContent() const;
  int shownTop(int index, const QRect& target) const;

  zr::Instance& instance_;
  Settings settings_;
  DragStart dragStart_;
  std::map<int, QWidget*> rows_;
  std::map<int, ReorderDragHandle*> handles_;
  std::map<int, ZrReorderableDelayedDragStartListener*> listeners_;

  int dragIndex_ = -1;
  std::optional<qint64> dragKey_;
  // The dragged row's widget was built before a reload: it is built again
  // when the drag ends.
  bool dragRowStale_ = false;
  int gap_ = -1;
  double grabOffset_ = 0;
  double pointerY_ = 0;  // in the viewport
  QPointer<ReorderProxy> proxy_;
  zr::Animation lift_;
  zr::Animation shift_;
  // Where each row was, in the content, when the rows began to move.
  std::map<int, int> shiftFrom_;
  zr::Animation scroll_;
  int scrollFrom_ = 0;
  int scrollTo_ = 0;
  std::vector<zr::Subscription> subscriptions_;
};
