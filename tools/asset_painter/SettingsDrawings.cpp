// The settings windows' pictures: the About page's picture (one per
// language: the same device on a stage whose light takes the language's
// colour), the browse icon (a folder) and the recovery picture of the
// firmware page (the device with BANK -, BANK + and the MENU knob marked).

#include <algorithm>

#include <QLinearGradient>
#include <QRadialGradient>

#include "AssetDrawings.h"

namespace {

// The multi-effects unit seen from above: body, screen, knobs, footswitches.
// `marked` rings BANK -, BANK + and the MENU knob.
void device(QPainter& p, const QRectF& body, bool marked) {
  p.save();
  p.setPen(QPen(QColor(0xFF4A4C50u), 2));
  p.setBrush(QColor(0xFF2B2C2Eu));
  p.drawRoundedRect(body, 10, 10);
  const double w = body.width();
  const double h = body.height();
  // Screen, right of the middle.
  setFill(p, QColor(0xFF101820u));
  const QRectF screen(body.left() + w * 0.5, body.top() + h * 0.12, w * 0.24, h * 0.26);
  p.drawRoundedRect(screen, 3, 3);
  p.setBrush(QColor(0xFF3A6EA5u));
  p.drawRect(screen.adjusted(6, 6, -6, -h * 0.14));
  // Knobs: five in a row left of the screen, each in its own share of the
  // row with a gap to the next; the MENU knob right of the screen.
  const double rowLeft = body.left() + w * 0.07;
  const double pitch = (screen.left() - w * 0.05 - rowLeft) / 5;
  const double radius = std::min(h * 0.07, pitch * 0.38);
  for (int i = 0; i < 5; ++i) {
    const QPointF centre(rowLeft + pitch * (i + 0.5), body.top() + h * 0.25);
    p.setBrush(QColor(0xFF151515u));
    p.drawEllipse(centre, radius, radius);
  }
  const QPointF menu(body.left() + w * 0.86, body.top() + h * 0.25);
  p.setBrush(QColor(0xFF151515u));
  p.drawEllipse(menu, h * 0.09, h * 0.09);
  // Footswitches: six along the front edge.
  QList<QPointF> switches;
  for (int i = 0; i < 6; ++i) switches << QPointF(body.left() + w * (0.12 + i * 0.152), body.top() + h * 0.72);
  for (const QPointF& centre : switches) {
    p.setBrush(QColor(0xFFB8BBC0u));
    p.drawEllipse(centre, h * 0.1, h * 0.1);
    p.setBrush(QColor(0xFF8E9196u));
    p.drawEllipse(centre, h * 0.06, h * 0.06);
  }
  if (marked) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAmber, 2.5));
    p.drawEllipse(menu, h * 0.14, h * 0.14);
    p.drawEllipse(switches[0], h * 0.15, h * 0.15);
    p.drawEllipse(switches[1], h * 0.15, h * 0.15);
  }
  p.restore();
}

// The About page shows it 270 high in a box about 560 wide, scaled to cover:
// this shape fills the box's height exactly, so nothing scrolls or is cut
// at the bottom, and the composition centres on the box's width (the few
// pixels right of it are stage).
void aboutPicture(QPainter& p, QColor light) {
  const QRectF area(0, 0, 580, 270);
  const double middle = 280;
  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0, QColor(0xFF0B0C0Eu));
  sky.setColorAt(1, QColor(0xFF1B1C1Fu));
  p.fillRect(area, sky);
  QRadialGradient spot(QPointF(middle, 30), 260);
  QColor centre = light;
  centre.setAlpha(110);
  QColor edge = light;
  edge.setAlpha(0);
  spot.setColorAt(0, centre);
  spot.setColorAt(1, edge);
  p.fillRect(area, spot);
  // The floor line and the accent bar of the brand.
  p.setPen(QPen(QColor(0xFF3D3E42u), 1));
  p.drawLine(QPointF(0, 222), area.topRight() + QPointF(0, 222));
  setFill(p, kAmber);
  p.drawRect(QRectF(40, 240, 120, 4));
  p.setBrush(light);
  p.drawRect(QRectF(170, 240, 40, 4));
  device(p, QRectF(middle - 170, 67, 340, 150), false);
}

void folderIcon(QPainter& p) {
  setFill(p, QColor(0xFFCCCCCCu));
  p.drawPath(polygonPath({{2, 5}, {8, 5}, {10, 7}, {20, 7}, {20, 18}, {2, 18}}));
  p.setBrush(QColor(0xFF444547u));
  p.drawRect(QRectF(4, 10, 14, 1.5));
}

void firmwareRecovery(QPainter& p) {
  // The power switch off, then the device with the three controls to hold.
  setFill(p, QColor(0xFF1D1E1Fu));
  p.drawRoundedRect(QRectF(0, 0, 400, 150), 6, 6);
  device(p, QRectF(70, 12, 310, 126), true);
  p.setPen(QPen(kAmber, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  const QRectF power(18, 50, 34, 34);
  p.drawArc(power, 120 * 16, 300 * 16);
  p.drawLine(QPointF(35, 46), QPointF(35, 64));
}

}  // namespace

std::vector<AssetDrawing> settingsDrawings() {
  return {
      {"assets/image/settings/settings_about_en.png", {580, 270},
       [](QPainter& p) { aboutPicture(p, QColor(0xFF3A6EA5u)); }},
      {"assets/image/settings/settings_about_cn.png", {580, 270},
       [](QPainter& p) { aboutPicture(p, QColor(0xFFC0392Bu)); }},
      {"assets/image/settings/settings_about_jp.png", {580, 270},
       [](QPainter& p) { aboutPicture(p, QColor(0xFF8E44ADu)); }},
      {"assets/image/settings/settings_icon_brow.png", {22, 22}, folderIcon},
      {"assets/image/settings/settings_img_firmware.png", {400, 150}, firmwareRecovery},
  };
}
