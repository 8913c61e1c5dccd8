/*
 * Runs an in-window drag of a chain effect without Qt's drag-and-drop. An application-wide event
 * filter turns mouse moves, a left-button release and Escape into moveTo, dropAt and cancel, while
 * a mouse-transparent label follows the pointer. Drop targets are widgets under the pointer that
 * implement ChainDropTarget. Starting a drag cancels any running one. Every ending removes the
 * filter, hides the picture, deletes the drag later and runs onEnd at most once.
 */
#include "pages/main_window/effect_chain/ChainDrag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

QPointer<ChainDrag>& activeDrag() {
  // A QPointer, so a deleted drag reads as null.
  static QPointer<ChainDrag> drag;
  return drag;
}

}  // namespace

ChainDrag* ChainDrag::start(QWidget* source, EffectDragingData data, const QPixmap& picture, QPointF grabOffset,
                            QPointF global, std::function<void()> onEnd) {
  if (ChainDrag* running = active()) running->cancel();
  auto* drag = new ChainDrag(source->window(), std::move(data), picture, grabOffset, std::move(onEnd));
  activeDrag() = drag;
  drag->moveTo(global);
  return drag;
}

ChainDrag* ChainDrag::active() {
  ChainDrag* drag = activeDrag();
  // A drag that has finished but is not yet deleted does not count as active.
  return drag && !drag->finished_ ? drag : nullptr;
}

ChainDrag::ChainDrag(QWidget* window, EffectDragingData data, const QPixmap& picture, QPointF grabOffset,
                     std::function<void()> onEnd)
    : QObject(window), window_(window), data_(std::move(data)), grabOffset_(grabOffset), onEnd_(std::move(onEnd)) {
  feedback_ = new QLabel(window);
  feedback_->setObjectName(QStringLiteral("chainDragFeedback"));
  feedback_->setAttribute(Qt::WA_TransparentForMouseEvents);
  feedback_->setPixmap(picture);
  feedback_->setFixedSize(picture.deviceIndependentSize().toSize());
  feedback_->raise();
  feedback_->show();
  qApp->installEventFilter(this);
}

ChainDrag::~ChainDrag() {
  qApp->removeEventFilter(this);
  delete feedback_;
}

// For example, a pointer at (100, 50) grabbed at offset (10, 5) puts the picture's top-left corner
// at (90, 45).
QRectF ChainDrag::pictureAt(QPointF global) const { return QRectF(global - grabOffset_, QSizeF(feedback_->size())); }

ChainDropTarget* ChainDrag::targetAt(QPointF global) const {
  if (!window_) return nullptr;
  QWidget* hit = window_->childAt(window_->mapFromGlobal(global).toPoint());
  for (QWidget* w = hit; w; w = w->parentWidget()) {
    // The nearest ancestor that is a target decides; if it refuses the drag, no higher ancestor is
    // tried.
    if (auto* target = dynamic_cast<ChainDropTarget*>(w)) return target->acceptsDrag(data_) ? target : nullptr;
  }
  return nullptr;
}

void ChainDrag::leaveCurrent() {
  if (auto* target = dynamic_cast<ChainDropTarget*>(current_.data())) target->dragLeave();
  current_ = nullptr;
}

void ChainDrag::moveTo(QPointF global) {
  if (finished_) return;
  const QRectF picture = pictureAt(global);
  if (window_) feedback_->move(window_->mapFromGlobal(picture.topLeft()).toPoint());
  ChainDropTarget* target = targetAt(global);
  auto* widget = dynamic_cast<QWidget*>(target);
  // dragLeave is sent only when the target widget changes, not on every move.
  if (widget != current_) leaveCurrent();
  current_ = widget;
  if (target) target->dragMove(data_, picture);
}

void ChainDrag::dropAt(QPointF global) {
  if (finished_) return;
  const QRectF picture = pictureAt(global);
  ChainDropTarget* target = targetAt(global);
  leaveCurrent();
  // The drop comes before the end, as the drag is still on while it acts;
  // the payload outlives whatever the drop rebuilds.
  const EffectDragingData data = data_;
  // stop runs before the drop, so the filter is off and active() returns null while the target
  // acts.
  stop();
  if (target) target->dragDrop(data, picture);
  end();
}

void ChainDrag::cancel() {
  if (finished_) return;
  leaveCurrent();
  finish();
}

void ChainDrag::finish() {
  stop();
  end();
}

void ChainDrag::stop() {
  finished_ = true;
  qApp->removeEventFilter(this);
  feedback_->hide();
}

void ChainDrag::end() {
  deleteLater();
  // onEnd is moved out before it is called, so a second end cannot run it again.
  if (auto onEnd = std::move(onEnd_)) onEnd();
}

bool ChainDrag::eventFilter(QObject* watched, QEvent* event) {
  // Events sent to objects that are not widgets pass through untouched.
  if (finished_ || !watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::MouseMove:
      moveTo(static_cast<QMouseEvent*>(event)->globalPosition());
      // The move is consumed, so widgets under the pointer do not react to it during the drag.
      return true;
    case QEvent::MouseButtonRelease:
      // Releases of other buttons pass through, and the drag continues.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      dropAt(static_cast<QMouseEvent*>(event)->globalPosition());
      return true;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
      cancel();
      return true;
    default:
      return false;
  }
}
