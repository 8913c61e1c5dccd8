// The app bar's pictures: the drum machine's play and stop signs and the
// menu button's three bars.

#include "AssetDrawings.h"

namespace {

void playSign(QPainter& p) {
  setRoundedFill(p, kLightGrey, 2);
  p.drawPath(polygonPath({{11, 8}, {22, 15}, {11, 22}}));
}

void stopSign(QPainter& p) {
  setRoundedFill(p, kAmber, 2);
  p.drawRoundedRect(QRectF(10, 10, 10, 10), 1.5, 1.5);
}

void menuBars(QPainter& p) {
  p.setPen(roundPen(kLightGrey, 2.4));
  for (const qreal y : {11.0, 18.0, 25.0}) p.drawLine(QPointF(9, y), QPointF(27, y));
}

}  // namespace

std::vector<AssetDrawing> appBarDrawings() {
  return {
      {"assets/image/top/top_drum_icon_play.png", {30, 30}, playSign},
      {"assets/image/top/top_drum_icon_stop.png", {30, 30}, stopSign},
      {"assets/image/top/top_drum_icon_menu.png", {36, 36}, menuBars},
  };
}
