/*
 * Paints the current-value mark for a row: an optional fill of the whole row, then a rounded check
 * stroke inside a 10-pixel box. The mark sits centred in the 24-pixel slot at the row's trailing
 * end. currentMarkRect gives that box, so painters and hit tests share one position.
 */
#include "widgets/common/ui/CurrentRowMark.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kMarkSide = 10;
constexpr qreal kMarkWidth = 2;

}  // namespace

QRect currentMarkRect(const QRect& row, Qt::LayoutDirection direction) {
  // The 10-pixel mark is centred in the 24-pixel slot, 7 pixels in. For a row spanning x 0…199 in
  // a left-to-right layout, left is 200 − 24 + 7 = 183.
  const int left = direction == Qt::RightToLeft ? row.left() + (kCurrentMarkWidth - kMarkSide) / 2
                                                : row.right() + 1 - kCurrentMarkWidth + (kCurrentMarkWidth - kMarkSide) / 2;
  // Centred vertically on the row, one pixel lower.
  return {left, row.center().y() - kMarkSide / 2 + 1, kMarkSide, kMarkSide};
}

void paintCurrentRowMark(QPainter& painter, const QRect& row, Qt::LayoutDirection direction, bool withFill) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (withFill) painter.fillRect(row, QColor::fromRgba(kCurrentRowFill));
  const QRectF box = currentMarkRect(row, direction);
  QPainterPath mark;
  // The mark's corners are fractions of the box: a short stroke down to 35 % across, then a long
  // one up to the right edge.
  mark.moveTo(box.left(), box.top() + 0.55 * box.height());
  mark.lineTo(box.left() + 0.35 * box.width(), box.top() + 0.9 * box.height());
  mark.lineTo(box.right(), box.top() + 0.1 * box.height());
  painter.setPen(QPen(QColor::fromRgba(kCurrentRowText), kMarkWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(mark);
  painter.restore();
}
