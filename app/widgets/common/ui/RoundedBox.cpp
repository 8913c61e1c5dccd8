/*
 * Implements a widget that fills its rounded rectangle with one colour, then paints a subclass's
 * overlay colour over it in the same shape when that colour is not fully transparent.
 */
#include "widgets/common/ui/RoundedBox.h"

#include <QPainter>
#include <QPainterPath>

RoundedBox::RoundedBox(QColor fill, qreal radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {}

void RoundedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.fillPath(shape, fill_);
  const QColor over = overlay();
  // Fully transparent overlays, the default, skip the second fill.
  if (over.alpha() != 0) painter.fillPath(shape, over);
}
