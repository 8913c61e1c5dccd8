/*
 * Paints a rounded track and, over it, a rounded fill whose width is value_ times the widget's
 * width. setValue clamps to 0..1 and repaints only when the stored value changes.
 */
#include "widgets/common/dialog_helper/ui/LinearProgressBar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

LinearProgressBar::LinearProgressBar(int height, QColor track, QColor fill, QWidget* parent)
    : QWidget(parent), track_(track), fill_(fill) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearProgressBar::setValue(double value) {
  const double clamped = std::clamp(value, 0.0, 1.0);
  // Equal values skip the repaint; setValue(1.5) stores 1, so a later setValue(1.0) does nothing.
  if (clamped == value_) return;
  value_ = clamped;
  update();
}

void LinearProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  // Half the height makes each end a semicircle.
  const qreal radius = area.height() / 2.0;
  QPainterPath track;
  track.addRoundedRect(area, radius, radius);
  painter.fillPath(track, track_);
  // At zero only the track is drawn.
  if (value_ <= 0.0) return;
  // The fill keeps its round left end and a round head, cut to the track.
  painter.setClipPath(track);
  QPainterPath fill;
  fill.addRoundedRect(QRectF(area.left(), area.top(), area.width() * value_, area.height()), radius, radius);
  painter.fillPath(fill, fill_);
}
