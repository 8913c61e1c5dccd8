/*
 * Drawing helpers for the sliders' paint functions; only drawFromTheMinimum changes the painter
 * and leaves it changed.
 */
#include "widgets/common/ui/SliderPainting.h"

#include <QPainter>

#include <algorithm>

#include "widgets/common/ui/SliderTrack.h"

namespace {

// Holds a radius to 0 .. half the shorter side: a 10×6 rect asked for 5 gets 3, so opposite arcs
// never overlap.
double fitted(const QRectF& rect, double radius) {
  return std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
}

}  // namespace

double drawFromTheMinimum(QPainter& painter, const SliderTrack& track) {
  const double thumb = track.thumbCentre();
  if (!track.isRightToLeft()) return thumb;
  // Mirrors x about the widget's middle; the thumb is mirrored too: width 200, centre 150 draws at
  // 50.
  painter.translate(track.width(), 0);
  painter.scale(-1, 1);
  return track.width() - thumb;
}

QLinearGradient horizontalGradient(const QRectF& rect, const std::vector<QColor>& colours) {
  QLinearGradient gradient(rect.left(), 0, rect.right(), 0);
  const std::size_t n = colours.size();
  // Three colours stop at 0, 0.5 and 1; a single one stops at 0 to avoid dividing by zero.
  for (std::size_t i = 0; i < n; ++i) gradient.setColorAt(n == 1 ? 0.0 : static_cast<double>(i) / (n - 1), colours[i]);
  return gradient;
}

QPainterPath roundedOnOneSide(const QRectF& rect, double radius, Qt::Edge side) {
  QPainterPath path;
  if (rect.width() <= 0 || rect.height() <= 0) return path;
  const double r = fitted(rect, radius);
  const double d = 2 * r;
  if (side == Qt::LeftEdge) {
    path.moveTo(rect.right(), rect.top());
    path.lineTo(rect.left() + r, rect.top());
    // Positive sweeps run counter-clockwise from three o'clock: 90 to 180 is the top-left corner,
    // 180 to 270 the bottom-left.
    path.arcTo(QRectF(rect.left(), rect.top(), d, d), 90, 90);
    path.lineTo(rect.left(), rect.bottom() - r);
    path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 180, 90);
    path.lineTo(rect.right(), rect.bottom());
  } else {
    path.moveTo(rect.left(), rect.top());
    path.lineTo(rect.right() - r, rect.top());
    // Negative sweeps run clockwise, giving the top-right then the bottom-right corner.
    path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
    path.lineTo(rect.left(), rect.bottom());
  }
  path.closeSubpath();
  return path;
}

QPainterPath roundedBox(const QRectF& rect, double radius) {
  QPainterPath path;
  if (rect.width() <= 0 || rect.height() <= 0) return path;
  const double r = fitted(rect, radius);
  path.addRoundedRect(rect, r, r);
  return path;
}

void paintRoundThumb(QPainter& painter, QPointF centre, double radius, QColor colour, double elevation) {
  painter.save();
  painter.setPen(Qt::NoPen);
  // A few widening rings of thin black below the thumb make its shadow.
  const int rings = std::max(1, static_cast<int>(elevation));
  // Outer rings first at alpha 60/rings each, overlapping toward the middle: elevation 3 gives
  // three rings of 20, shifted down 1.5.
  for (int i = rings; i >= 1; --i) {
    painter.setBrush(QColor(0, 0, 0, 60 / rings));
    painter.drawEllipse(centre + QPointF(0, elevation / 2), radius + i * 0.5, radius + i * 0.5);
  }
  painter.setBrush(colour);
  painter.drawEllipse(centre, radius, radius);
  painter.restore();
}
