/*
 * Implements a fixed-size button that paints a picture scaled to its rectangle, with optional
 * centred text, and never takes focus. crossIcon draws a close glyph into a transparent pixmap at
 * the screen's pixel ratio, so the cross stays sharp on high-density screens.
 */
#include "widgets/common/ui/ImageButton.h"

#include <QGuiApplication>
#include <QPainter>

ImageButton::ImageButton(QPixmap picture, QSize size, QWidget* parent)
    : QAbstractButton(parent), picture_(std::move(picture)), size_(size) {
  setFixedSize(size_);
  setCursor(Qt::PointingHandCursor);
  // Clicked by mouse only: keyboard focus never lands on it.
  setFocusPolicy(Qt::NoFocus);
}

void ImageButton::setPicture(QPixmap picture) {
  picture_ = std::move(picture);
  update();
}

void ImageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The picture is stretched to the button's rectangle, whatever its own size.
  if (!picture_.isNull()) painter.drawPixmap(rect(), picture_);
  if (!text().isEmpty()) {
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
}

QPixmap crossIcon(int size, QColor colour) {
  // Falls back to ratio 1 when no QGuiApplication exists.
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  // Holds size × ratio physical pixels: 24 at ratio 2 gives 48 × 48, still 24 logical.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The cross spans the middle 7/12 of the square, like a close glyph in a
  // 24-unit icon grid (from 5 to 19).
  const qreal from = size * 5.0 / 24.0;
  const qreal to = size * 19.0 / 24.0;
  // The stroke is a twelfth of the side: 24 gives 2. For 24, from and to are 5 and 19.
  painter.setPen(QPen(colour, size / 12.0, Qt::SolidLine, Qt::SquareCap));
  painter.drawLine(QPointF(from, from), QPointF(to, to));
  painter.drawLine(QPointF(from, to), QPointF(to, from));
  return pixmap;
}
