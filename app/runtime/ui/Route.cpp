#include "runtime/ui/Route.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "runtime/ui/Navigator.h"

namespace zr {

Route::Route(Navigator& navigator, QWidget* content, RouteOptions options)
    : QWidget(&navigator), navigator_(navigator), content_(content), options_(std::move(options)) {
  setFocusPolicy(Qt::StrongFocus);
  if (content_) content_->setParent(this);
}

bool Route::isFirst() const { return navigator_.indexOf(this) == 0; }

bool Route::isCurrent() const { return navigator_.currentRoute() == this; }

bool Route::isActive() const { return navigator_.indexOf(this) >= 0; }

bool Route::remove() { return navigator_.removeRoute(this); }

bool Route::event(QEvent* event) {
  // A child's geometry change reaches its parent as a layout request.
  if (event->type() == QEvent::LayoutRequest) placeContent();
  return QWidget::event(event);
}

void Route::showAbove(QWidget* below) {
  shownAbove_.append(below);
  update();
}

void Route::paintEvent(QPaintEvent*) {
  if (options_.barrierColor.alpha() == 0) return;
  QPainter painter(this);
  painter.fillRect(rect(), options_.barrierColor);
  // Whatever repaints such a widget also repaints this route, which lies over
  // all of it: it is drawn again, at its place of the moment.
  for (const QPointer<QWidget>& widget : shownAbove_) {
    if (widget == nullptr || !widget->isVisible()) continue;
    widget->render(&painter, mapFromGlobal(widget->mapToGlobal(QPoint())), QRegion(), QWidget::DrawChildren);
  }
}

void Route::resizeEvent(QResizeEvent*) { placeContent(); }

void Route::placeContent() {
  if (!content_) return;
  switch (options_.placement) {
    case RouteOptions::Placement::Fill:
      content_->setGeometry(rect());
      break;
    case RouteOptions::Placement::Centered: {
      // Within the content's own limits (a fixed-size box), then the layer's.
      const QSize wanted =
          content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize());
      const QSize size = wanted.boundedTo(this->size()).expandedTo(QSize(0, 0));
      content_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
      break;
    }
    case RouteOptions::Placement::AsIs:
      break;
  }
}

bool Route::isOnBarrier(const QPoint& position) const {
  return !content_ || !content_->isVisible() || !content_->geometry().contains(position);
}

void Route::mousePressEvent(QMouseEvent* event) {
  // Accepted always: nothing below a modal route sees the press.
  pressedOnBarrier_ = event->button() == Qt::LeftButton && isOnBarrier(event->position().toPoint());
  event->accept();
}

void Route::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool tap = pressedOnBarrier_ && event->button() == Qt::LeftButton && isOnBarrier(event->position().toPoint());
  pressedOnBarrier_ = false;
  if (tap && options_.barrierDismissible && isCurrent()) navigator_.removeRoute(this);
}

void Route::wheelEvent(QWheelEvent* event) { event->accept(); }

void Route::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && isCurrent() && options_.barrierDismissible && !options_.refusesBack) {
    navigator_.removeRoute(this);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zr
