/*
 * A dialog body that paints its own rounded, bordered background at a fixed width and reports its
 * layout's height at that width. When it is reparented into a route, it installs itself as an
 * event filter on that route. From then on, plain Return or keypad Enter presses the confirm
 * button, and plain Escape presses the close button while the route is current. Both keys stop at
 * the route.
 */
#include "widgets/common/ui/DialogPanel.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "runtime/ui/Route.h"

DialogPanel::DialogPanel(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  setFixedWidth(look_.width);
  // The panel paints its own background in paintEvent, not by style sheet.
  setAttribute(Qt::WA_StyledBackground, false);
}

QSize DialogPanel::sizeHint() const {
  const QLayout* column = layout();
  // Without a layout the panel asks for zero height.
  if (column == nullptr) return {look_.width, 0};
  // A height-for-width layout is asked at the fixed width, so wrapped text counts toward the
  // height.
  const int height =
      column->hasHeightForWidth() ? column->totalHeightForWidth(look_.width) : column->totalSizeHint().height();
  return {look_.width, height};
}

bool DialogPanel::isOpen() const {
  const auto* route = qobject_cast<const zr::Route*>(parentWidget());
  return route != nullptr && route->isActive();
}

void DialogPanel::closeRoute() {
  if (auto* route = qobject_cast<zr::Route*>(parentWidget())) route->remove();
}

void DialogPanel::setConfirmButton(QAbstractButton* button) { confirm_ = button; }

void DialogPanel::setCloseButton(QAbstractButton* button) { close_ = button; }

bool DialogPanel::event(QEvent* event) {
  // Keys that no child takes go from the panel to its route, and a route
  // that holds the focus itself gets them first: the route's keys are
  // watched.
  if (event->type() == QEvent::ParentChange) {
    // Runs on every reparenting, so the filter is on whichever route holds the panel now.
    if (auto* route = qobject_cast<zr::Route*>(parentWidget())) route->installEventFilter(this);
  }
  return QWidget::event(event);
}

bool DialogPanel::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the parent route are handled. Everything else passes through.
  if (watched != parentWidget() || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // The keypad flag is ignored, so the keypad's Enter counts as plain.
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const bool submits = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain;
  // close_ is a QPointer, so a destroyed close button reads as none and Escape passes on.
  const bool closes = key->key() == Qt::Key_Escape && plain && close_;
  if (!submits && !closes) return QWidget::eventFilter(watched, event);
  key->accept();
  // Held keys are swallowed without pressing anything, so one press acts once.
  if (key->isAutoRepeat()) return true;
  if (submits) {
    if (confirm_ && confirm_->isEnabled() && confirm_->isVisible()) confirm_->click();
    // Consumed even with no usable confirm button, so the page under the dialog never sees Return.
    return true;
  }
  const auto* route = qobject_cast<const zr::Route*>(watched);
  // Only the topmost route's Escape closes, leaving a dialog opened over this one in charge.
  if (route != nullptr && route->isCurrent() && close_->isEnabled() && close_->isVisible()) close_->click();
  return true;
}

void DialogPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half the border width, so the stroke stays inside the widget's rectangle.
  const qreal inset = look_.borderWidth / 2;
  const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPainterPath shape;
  shape.addRoundedRect(area, look_.radius, look_.radius);
  painter.fillPath(shape, look_.background);
  // The stroke is skipped when it would be invisible.
  if (look_.borderWidth > 0 && look_.border.alpha() > 0) {
    painter.setPen(QPen(look_.border, look_.borderWidth));
    painter.drawPath(shape);
  }
}

QWidget* dividerLine(QColor colour, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, colour);
  // The line is one pixel high, filled with colour through its Window palette role.
  line->setPalette(palette);
  return line;
}
