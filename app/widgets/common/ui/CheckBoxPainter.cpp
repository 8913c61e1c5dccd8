/*
 * Paints a check box into a given rectangle with caller-chosen colours. It saves and restores the
 * painter, so the caller's pen, brush and hints are untouched.
 */
#include "widgets/common/ui/CheckBoxPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kCornerRadius = 1;
constexpr qreal kFrameWidth = 1;
constexpr qreal kTickWidth = 2;

}  // namespace

void paintCheckBox(QPainter& painter, const QRectF& box, bool ticked, QColor frame, QColor tick, QColor fill) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half the stroke, so the one-pixel frame lies inside box rather than straddling its
  // edge.
  const QRectF outline = box.adjusted(kFrameWidth / 2, kFrameWidth / 2, -kFrameWidth / 2, -kFrameWidth / 2);
  painter.setPen(QPen(frame, kFrameWidth));
  // The fill colour shows only when ticked.
  painter.setBrush(ticked ? fill : Qt::transparent);
  painter.drawRoundedRect(outline, kCornerRadius, kCornerRadius);
  if (ticked) {
    // The mark's corners as fractions of the box, short stroke first.
    QPainterPath mark;
    // A 16-pixel box gives the points (2.4, 7.2), (6.4, 11.2) and (13.6, 4.0) from its corner.
    mark.moveTo(box.left() + 0.15 * box.width(), box.top() + 0.45 * box.height());
    mark.lineTo(box.left() + 0.40 * box.width(), box.top() + 0.70 * box.height());
    mark.lineTo(box.left() + 0.85 * box.width(), box.top() + 0.25 * box.height());
    painter.setPen(QPen(tick, kTickWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
  }
  painter.restore();
}
