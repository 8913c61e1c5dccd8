/*
 * Feeds TapGesture's pressed state and the hover flag to inkColour as the overlay, and runs onTap_
 * when a tap ends.
 */
#include "widgets/common/ui/TapBox.h"

#include <QMouseEvent>

#include "widgets/common/ui/InkColours.h"

TapBox::TapBox(QColor fill, qreal radius, std::function<void()> onTap, QWidget* parent)
    : RoundedBox(fill, radius, parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

QColor TapBox::overlay() const { return inkColour(tap_.isPressed(), hovered_); }

void TapBox::mousePressEvent(QMouseEvent* event) {
  // A press of another button goes to QWidget's handler and on to the parent.
  if (!tap_.press(*event)) return QWidget::mousePressEvent(event);
  update();
}

void TapBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = tap_.release(*event, rect());
  // Repaints on any release so a cancelled tap drops its pressed ink.
  update();
  if (tapped && onTap_) {
    // The action may rebuild or delete the box.
    std::function<void()> action = onTap_;
    action();
  }
}

void TapBox::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void TapBox::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}
