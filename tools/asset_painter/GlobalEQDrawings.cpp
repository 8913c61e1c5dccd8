// The Global EQ graph's pictures: its background (a plot area with a line
// every 5 dB and at the 1-2-5 frequencies, fainter lines between them) and
// the six drag handles, a disc in the filter's colour with a mark of the
// filter: the cuts' slopes, the bands' numbers.

#include <QPainterPath>

#include <cmath>

#include "AssetDrawings.h"

namespace {

// The background is shown stretched to 673.2 x 285.6; its plot area is where
// the page draws the curve: 608.6 x 243.2 at (42.16, 7.04), +25 dB at the top,
// 20 Hz at the left, three decades across.
constexpr double kShownWidth = 673.2;
constexpr double kShownHeight = 285.6;
const QRectF kPlot(42.16, 7.04, 608.6, 243.2);

double gainY(double dB) { return kPlot.top() + (25.0 - dB) / 50.0 * kPlot.height(); }
double frequencyX(double hz) { return kPlot.left() + std::log10(hz / 20.0) / 3.0 * kPlot.width(); }

void graphBackground(QPainter& p, QSize logicalSize) {
  p.scale(logicalSize.width() / kShownWidth, logicalSize.height() / kShownHeight);
  setFill(p, QColor(0xFF1E1F21u));
  p.drawRoundedRect(QRectF(0, 0, kShownWidth, kShownHeight), 6, 6);
  p.setBrush(QColor(0xFF151618u));
  p.drawRect(kPlot);

  const QPen faint(QColor(0xFF232528u), 1);
  const QPen major(QColor(0xFF2F3135u), 1);
  // Lines between the labelled frequencies: 30, 40, 60 ... 9000, 15000.
  p.setPen(faint);
  for (double decade : {10.0, 100.0, 1000.0}) {
    for (int n = 3; n <= 9; ++n) {
      const double hz = n * decade;
      if (n == 5 || hz < 20 || hz > 20000) continue;
      p.drawLine(QPointF(frequencyX(hz), kPlot.top()), QPointF(frequencyX(hz), kPlot.bottom()));
    }
  }
  p.drawLine(QPointF(frequencyX(15000), kPlot.top()), QPointF(frequencyX(15000), kPlot.bottom()));
  p.setPen(major);
  for (double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0})
    p.drawLine(QPointF(frequencyX(hz), kPlot.top()), QPointF(frequencyX(hz), kPlot.bottom()));
  for (int dB = -20; dB <= 20; dB += 5) {
    if (dB == 0) continue;
    p.drawLine(QPointF(kPlot.left(), gainY(dB)), QPointF(kPlot.right(), gainY(dB)));
  }
  p.setPen(QPen(QColor(0xFF4A4C52u), 1));
  p.drawLine(QPointF(kPlot.left(), gainY(0)), QPointF(kPlot.right(), gainY(0)));
  p.setPen(QPen(QColor(0xFF3A3C41u), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(kPlot);
}

// A handle: the disc, then its mark in a colour that stands out on it.
void handle(QPainter& p, QColor colour, const QPainterPath& mark) {
  p.setPen(QPen(colour.lighter(135), 1.2));
  p.setBrush(colour);
  p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
  const QColor ink = colour.lightness() < 120 ? QColor(Qt::white) : QColor(0xFF1A1A1Au);
  setOutline(p, ink, 1.6);
  p.drawPath(mark);
}

// The low cut passes the highs: a slope rising to a flat top.
QPainterPath lowCutMark() {
  QPainterPath path;
  path.moveTo(5.5, 14);
  path.quadTo(7.5, 7, 10, 7);
  path.lineTo(14.5, 7);
  return path;
}

QPainterPath highCutMark() {
  QPainterPath path;
  path.moveTo(5.5, 7);
  path.lineTo(10, 7);
  path.quadTo(12.5, 7, 14.5, 14);
  return path;
}

QPainterPath bandNumber(int n) {
  switch (n) {
    case 1:
      return polyline({{8.4, 7.4}, {10.4, 5.6}, {10.4, 14.4}});
    case 2:
      return polyline({{7.4, 7.4}, {8.4, 5.6}, {11.6, 5.6}, {12.6, 7.3}, {12.6, 8.6}, {7.4, 14.4}, {12.8, 14.4}});
    case 3:
      return polyline({{7.4, 5.6},
                       {12.6, 5.6},
                       {9.8, 9.2},
                       {11.4, 9.2},
                       {12.8, 10.6},
                       {12.8, 12.9},
                       {11.6, 14.4},
                       {8.3, 14.4},
                       {7.2, 13.3}});
    default:
      return polyline({{11.4, 14.4}, {11.4, 5.6}, {7.0, 11.8}, {13.2, 11.8}});
  }
}

AssetDrawing handleDrawing(const char* name, QRgb colour, QPainterPath mark) {
  return {QString::fromLatin1(name), {20, 20},
          [colour, mark](QPainter& p) { handle(p, QColor::fromRgba(colour), mark); }};
}

}  // namespace

std::vector<AssetDrawing> globalEQDrawings() {
  const QSize backgroundSize(673, 286);
  return {
      {"assets/image/global/globalEQ.png", backgroundSize,
       [backgroundSize](QPainter& p) { graphBackground(p, backgroundSize); }},
      // In the filters' colours on the page's table.
      handleDrawing("assets/image/global/settings_eq_btn_low_nor.png", 0xFFD63F3F, lowCutMark()),
      handleDrawing("assets/image/global/settings_eq_btn_1_nor.png", 0xFFA6D63E, bandNumber(1)),
      handleDrawing("assets/image/global/settings_eq_btn_2_nor.png", 0xFF3ED657, bandNumber(2)),
      handleDrawing("assets/image/global/settings_eq_btn_3_nor.png", 0xFF3ED6C9, bandNumber(3)),
      handleDrawing("assets/image/global/settings_eq_btn_4_nor.png", 0xFF3E57D6, bandNumber(4)),
      handleDrawing("assets/image/global/settings_eq_btn_1_nor-1.png", 0xFFD23DD2, highCutMark()),
  };
}
