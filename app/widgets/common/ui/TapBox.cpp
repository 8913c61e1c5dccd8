#include "widgets/common/ui/TapBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "widgets/common/ui/InkColours.h"

TapBox::TapBox(QColor fill, qreal radius, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void TapBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.fillPath(shape, fill_);
  painter.fillPath(shape, inkColour(tap_.isPressed(), hovered_));
}

void TapBox::mousePressEvent(QMouseEvent* event) {
  if (!tap_.press(*event)) return QWidget::mousePressEvent(event);
  update();
}

void TapBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = tap_.release(*event, rect());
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
