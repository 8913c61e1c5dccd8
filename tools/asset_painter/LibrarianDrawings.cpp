// The main window's pictures: the logo and the librarian's operation icons
// (drawn light grey; the application tints them to its entry colours).

#include <string>
#include <vector>

#include "AssetDrawings.h"

namespace {

// A tray with an arrow into it (in) or out of it.
void trayArrow(QPainter& p, bool in) {
  setOutline(p, kLightGrey, 1.7);
  p.drawPath(polyline({{4.5, 13.5}, {4.5, 19.5}, {19.5, 19.5}, {19.5, 13.5}}));
  p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
  p.drawPath(in ? polyline({{8, 11}, {12, 15}, {16, 11}}) : polyline({{8, 7.5}, {12, 3.5}, {16, 7.5}}));
}

void pencil(QPainter& p) {
  setOutline(p, kLightGrey, 1.7);
  p.drawPath(polygonPath({{5, 19}, {6, 14.5}, {15.5, 5}, {19, 8.5}, {9.5, 18}}));
  p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
}

void twoSheets(QPainter& p) {
  setOutline(p, kLightGrey, 1.7);
  p.drawRoundedRect(QRectF(8.5, 8.5, 11, 11), 1.5, 1.5);
  p.drawPath(polyline({{5.5, 15.5}, {4.5, 15.5}, {4.5, 4.5}, {15.5, 4.5}, {15.5, 5.5}}));
}

void clipboard(QPainter& p) {
  setOutline(p, kLightGrey, 1.7);
  p.drawRoundedRect(QRectF(5.5, 5.5, 13, 15), 1.5, 1.5);
  p.drawRoundedRect(QRectF(9, 3.5, 6, 3.5), 1, 1);
  p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
  p.drawLine(QPointF(8.5, 15), QPointF(13.5, 15));
}

void tickList(QPainter& p) {
  setOutline(p, kAmber, 1.6);
  p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 2, 2);
  p.drawPath(polyline({{6, 10}, {9, 13}, {14.5, 7}}));
}

// Stroke letters of the word mark, each a list of polylines in a box 14
// wide and 20 high (shapes only: the painter has no fonts).
using Stroke = std::vector<QPointF>;
std::vector<Stroke> letter(char c) {
  switch (c) {
    case 'K': return {{{0, 0}, {0, 20}}, {{13, 0}, {0, 11}}, {{4, 8}, {14, 20}}};
    case 'O': return {{{4, 0}, {10, 0}, {14, 4}, {14, 16}, {10, 20}, {4, 20}, {0, 16}, {0, 4}, {4, 0}}};
    case 'R': return {{{0, 20}, {0, 0}, {10, 0}, {14, 3}, {14, 8}, {10, 11}, {0, 11}}, {{8, 11}, {14, 20}}};
    case 'V': return {{{0, 0}, {7, 20}, {14, 0}}};
    case 'A': return {{{0, 20}, {7, 0}, {14, 20}}, {{3, 13}, {11, 13}}};
    case 'N': return {{{0, 20}, {0, 0}, {14, 20}, {14, 0}}};
    case 'E': return {{{14, 0}, {0, 0}, {0, 20}, {14, 20}}, {{0, 10}, {10, 10}}};
    default: return {};
  }
}

// An invented word mark: a chevron and the name.
void logo(QPainter& p) {
  setOutline(p, kAmber, 3);
  p.drawPath(polyline({{6, 8}, {20, 20}, {6, 32}}));
  p.drawLine(QPointF(24, 8), QPointF(24, 32));
  p.setPen(roundPen(kLightGrey, 2.4));
  qreal x = 36;
  for (char c : std::string("KORVANE")) {
    for (const Stroke& stroke : letter(c)) p.drawPath(polyline(stroke).translated(x, 10));
    x += 25;
  }
}

}  // namespace

std::vector<AssetDrawing> librarianDrawings() {
  return {
      {"assets/image/logo.png", {220, 40}, logo},
      {"assets/image/preset_list/preset list_btn_select.png", {20, 20}, tickList},
      {"assets/image/common/dropdown_icon_import.png", {24, 24}, [](QPainter& p) { trayArrow(p, true); }},
      {"assets/image/common/dropdown_icon_export.png", {24, 24}, [](QPainter& p) { trayArrow(p, false); }},
      {"assets/image/common/dropdown_icon_rename.png", {24, 24}, pencil},
      {"assets/image/common/dropdown_icon_copy.png", {24, 24}, twoSheets},
      {"assets/image/common/dropdown_icon_paste.png", {24, 24}, clipboard},
  };
}
