#include "AssetDrawings.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

const QColor kLightGrey(0xFFCCCCCCu);
const QColor kAmber(0xFFF4B755u);
const QColor kGreen(0xFF3DBA6Eu);
const QColor kCoral(0xFFEF6B5Eu);
const QColor kInk(0xFF232426u);

QPen roundPen(QColor colour, qreal width) { return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// An exclamation mark centred on x, its stroke from top to bottom and its dot
// below.
void exclamation(QPainter& p, qreal x, qreal top, qreal bottom, qreal dotY, qreal width, QColor colour) {
  p.setPen(roundPen(colour, width));
  p.drawLine(QPointF(x, top), QPointF(x, bottom));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(x, dotY), width * 0.62, width * 0.62);
}

void closeCross(QPainter& p) {
  p.setPen(roundPen(kLightGrey, 1.8));
  p.drawLine(QPointF(7, 7), QPointF(17, 17));
  p.drawLine(QPointF(7, 17), QPointF(17, 7));
}

void warningTriangle(QPainter& p) {
  QPainterPath triangle;
  triangle.moveTo(15, 4);
  triangle.lineTo(27, 25.5);
  triangle.lineTo(3, 25.5);
  triangle.closeSubpath();
  // A wide pen of the fill colour rounds the corners.
  p.setPen(roundPen(kAmber, 3));
  p.setBrush(kAmber);
  p.drawPath(triangle);
  exclamation(p, 15, 11, 18.5, 22.2, 2.4, kInk);
}

void okBackground(QPainter& p) {
  const QRectF area(0.5, 0.5, 79, 39);
  QLinearGradient shade(area.topLeft(), area.bottomLeft());
  shade.setColorAt(0, QColor(0xFF37383Du));
  shade.setColorAt(1, QColor(0xFF2B2C2Eu));
  p.setPen(QPen(QColor(0xFF4A4B50u), 1));
  p.setBrush(shade);
  p.drawRoundedRect(area, 4, 4);
}

void successBadge(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(QRectF(2, 2, 20, 20));
  p.setPen(roundPen(Qt::white, 2.2));
  p.setBrush(Qt::NoBrush);
  QPainterPath tick;
  tick.moveTo(7.2, 12.4);
  tick.lineTo(10.6, 15.6);
  tick.lineTo(16.8, 8.8);
  p.drawPath(tick);
}

void notificationBadge(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kAmber);
  p.drawEllipse(QRectF(2, 2, 20, 20));
  exclamation(p, 12, 6.8, 13.2, 16.8, 2.2, kInk);
}

void trashCan(QPainter& p) {
  p.setPen(roundPen(kCoral, 1.7));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));  // lid
  QPainterPath handle;
  handle.moveTo(9.5, 7);
  handle.lineTo(9.5, 4.5);
  handle.lineTo(14.5, 4.5);
  handle.lineTo(14.5, 7);
  p.drawPath(handle);
  QPainterPath body;
  body.moveTo(6.5, 7);
  body.lineTo(7.5, 19.8);
  body.lineTo(16.5, 19.8);
  body.lineTo(17.5, 7);
  p.drawPath(body);
  p.drawLine(QPointF(10.3, 10.5), QPointF(10.6, 16.5));
  p.drawLine(QPointF(13.7, 10.5), QPointF(13.4, 16.5));
}

}  // namespace

const std::vector<AssetDrawing>& assetDrawings() {
  static const std::vector<AssetDrawing> drawings{
      {"assets/image/common/btn_close.png", {24, 24}, closeCross},
      {"assets/image/common/pop_icon_warnings.png", {30, 30}, warningTriangle},
      {"assets/image/common/window_bg_ok.png", {80, 40}, okBackground},
      {"assets/image/common/notice bar_icon_success.png", {24, 24}, successBadge},
      {"assets/image/common/notice bar_icon_notification.png", {24, 24}, notificationBadge},
      {"assets/image/common/dropdown_icon_delete.png", {24, 24}, trashCan},
  };
  return drawings;
}
