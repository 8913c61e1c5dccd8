/*
 * Lets the user drag a child widget inside its parent. The box is drawn at its layout position
 * plus an offset that it reads from an Observable. The owner can change that offset at any time,
 * and the box writes back the offset it computes during a pan. A press resets the pan state, and
 * pointer moves add up their distance until the slop is passed. After that, each move goes to
 * panBy, which holds the box inside the parent and publishes the result. The settingPosition_ flag
 * lets the subscription tell the box's own write apart from the owner's.
 */
#include "widgets/ui/draggableButton.h"

#include <QLineF>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Holds `value` within [low, high]; a child larger than its parent stays at
// the low end instead of failing.
double hold(double value, double low, double high) { return std::max(low, std::min(value, high)); }

}  // namespace

DragMoveBox::DragMoveBox(QWidget* child, zr::Observable<QPointF>& position, int index, Callback onMove,
                         Callback onEnd, QWidget* parent)
    : QWidget(parent), child_(child), index_(index), onMove_(std::move(onMove)), onEnd_(std::move(onEnd)) {
  if (child_) {
    child_->setParent(this);
    child_->move(0, 0);
    child_->show();
    // Without a child the box is not resized here, and panBy drops every move while child_ is
    // null.
    resize(sizeHint());
  }
  // follow both subscribes and applies the current value, so the box is placed at the owner's
  // offset from the start.
  follow(position);
}

void DragMoveBox::setPosition(zr::Observable<QPointF>& position) { follow(position); }

void DragMoveBox::follow(zr::Observable<QPointF>& position) {
  position_ = &position;
  positionSubscription_ = position.onChanged([this](const QPointF& offset) {
    // The box's own write is not the owner's; anything else, also a write
    // the owner makes while the box writes, is.
    if (settingPosition_ && offset == offset_) return;
    takeOwnersOffset(offset);
  });
  takeOwnersOffset(position.value());
}

void DragMoveBox::takeOwnersOffset(QPointF offset) {
  offset_ = offset;
  // Resetting running_ drops any overshoot stored at an edge, so the next pan counts from the
  // owner's offset.
  running_ = offset;
  place();
}

void DragMoveBox::setLayoutPosition(QPoint layoutPosition) {
  layoutPosition_ = layoutPosition;
  place();
}

// toPoint rounds to whole pixels: a layout position of (10, 20) with an offset of (3.6, -1.2)
// gives (14, 19).
void DragMoveBox::place() { move(layoutPosition_ + offset_.toPoint()); }

QSize DragMoveBox::sizeHint() const {
  if (!child_) return {};
  // A child that has no size yet falls back to its sizeHint.
  return child_->size().isEmpty() ? child_->sizeHint() : child_->size();
}

void DragMoveBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = true;
  panning_ = false;
  movedBeforePan_ = 0;
  // Global coordinates keep the deltas independent of the box, which moves under the pointer
  // during a pan.
  lastPointer_ = event->globalPosition();
}

void DragMoveBox::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) {
    event->ignore();
    return;
  }
  const QPointF pointer = event->globalPosition();
  const QPointF delta = pointer - lastPointer_;
  lastPointer_ = pointer;
  if (!panning_) {
    // The slop's own movement is not part of the pan.
    movedBeforePan_ += QLineF(QPointF(), delta).length();
    panning_ = movedBeforePan_ > kPanSlop;
    return;
  }
  panBy(delta);
}

void DragMoveBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) {
    event->ignore();
    return;
  }
  pressed_ = false;
  // A click that never passed the slop ends without onEnd.
  if (!panning_) return;
  panning_ = false;
  if (onEnd_) onEnd_(index_, offset_);
}

void DragMoveBox::panBy(QPointF delta) {
  // The delta is added to the running offset before the measurability check below.
  running_ += delta;
  QWidget* parent = parentWidget();
  if (parent == nullptr || !isVisible() || !child_ || parent->size().isEmpty() || size().isEmpty()) return;
  const QSize area = parent->size();
  const QSize own = size();
  const QPoint at = layoutPosition_;
  // Parent 200 wide, box 40 wide, layout x 30: the offset is held to [-30, 130], so a running 150
  // gives 130 and the box's right edge meets 200.
  const QPointF held(hold(running_.x(), -at.x(), area.width() - own.width() - at.x()),
                     hold(running_.y(), -at.y(), area.height() - own.height() - at.y()));
  offset_ = held;
  // offset_ already equals held, so the subscription's check matches this write and skips it.
  settingPosition_ = true;
  position_->set(held);
  settingPosition_ = false;
  place();
  // onMove gets the held offset, not the running one.
  if (onMove_) onMove_(index_, held);
}
