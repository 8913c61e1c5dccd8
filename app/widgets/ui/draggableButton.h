#pragma once
// DragMoveBox: a child the user drags with the pointer inside its parent's
// area (the global EQ's band handles).
//
// The box sits at its layout position in its parent (a parent without a
// layout: the owner places it) and is drawn displaced by the offset held in
// `position`. A pan (the left button held and moved more than the pan slop)
// adds each pointer movement to a running offset, keeps the box inside the
// parent and stores the result in `position`, then calls onMove(index,
// offset); the end of the pan calls onEnd(index, offset). The running offset
// is not held at the edges, so a child pushed against an edge leaves it only
// when the pointer comes back past where it left. While the box or its
// parent cannot be measured (not shown yet), moves are dropped.
//
// A change of `position` made by the owner counts as the owner rebuilding
// the box: the box takes that offset and its running offset starts from it.
//
// Threads: GUI thread only.

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "runtime/Observable.h"
#include "runtime/Subscription.h"

class DragMoveBox final : public QWidget {
  Q_OBJECT

 public:
  using Callback = std::function<void(int index, QPointF offset)>;

  // Movement, in logical pixels, before a press becomes a pan.
  static constexpr double kPanSlop = 2;

  // `position` must outlive the box (or be replaced with setPosition first).
  DragMoveBox(QWidget* child, zr::Observable<QPointF>& position, int index, Callback onMove, Callback onEnd,
              QWidget* parent = nullptr);

  // The owner hands in a position again, as when it rebuilds the box.
  void setPosition(zr::Observable<QPointF>& position);
  // The box's place in its parent before the displacement; (0, 0) at first.
  void setLayoutPosition(QPoint layoutPosition);
  QPoint layoutPosition() const { return layoutPosition_; }

  // The offset last applied (the state's offset).
  QPointF offset() const { return offset_; }
  int index() const { return index_; }
  QWidget* child() const { return child_; }

  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void follow(zr::Observable<QPointF>& position);
  void takeOwnersOffset(QPointF offset);
  void panBy(QPointF delta);
  void place();

  QPointer<QWidget> child_;
  zr::Observable<QPointF>* position_ = nullptr;
  zr::Subscription positionSubscription_;
  int index_;
  Callback onMove_;
  Callback onEnd_;
  QPoint layoutPosition_;
  QPointF offset_;
  QPointF running_;
  bool settingPosition_ = false;

  bool pressed_ = false;
  bool panning_ = false;
  QPointF lastPointer_;
  double movedBeforePan_ = 0;
};
