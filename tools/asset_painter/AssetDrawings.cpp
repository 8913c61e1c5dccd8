#include "AssetDrawings.h"

#include <QLinearGradient>

namespace {

const QColor kInk(0xFF232426u);

// An exclamation mark centred on x, its stroke from top to bottom and its dot
// below.
void exclamation(QPainter& p, qreal x, qreal top, qreal bottom, qreal dotY, qreal width, QColor colour) {
  p.setPen(roundPen(colour, width));
  p.drawLine(QPointF(x, top), QPointF(x, bottom));
  setFill(p, colour);
  p.drawEllipse(QPointF(x, dotY), width * 0.62, width * 0.62);
}

void closeCross(QPainter& p) {
  p.setPen(roundPen(kLightGrey, 1.8));
  p.drawLine(QPointF(7, 7), QPointF(17, 17));
  p.drawLine(QPointF(7, 17), QPointF(17, 7));
}

void warningTriangle(QPainter& p) {
  setRoundedFill(p, kAmber, 3);
  p.drawPath(polygonPath({{15, 4}, {27, 25.5}, {3, 25.5}}));
  exclamation(p, 15, 11, 18.5, 22.2, 2.4, kInk);
}

// The sheets' button outline: what makes either picture read as a button.
const QColor kButtonOutline(0xFF4A4B50u);

void okBackground(QPainter& p) {
  const QRectF area(0.5, 0.5, 79, 39);
  QLinearGradient shade(area.topLeft(), area.bottomLeft());
  shade.setColorAt(0, QColor(0xFF37383Du));
  shade.setColorAt(1, QColor(0xFF2B2C2Eu));
  p.setPen(QPen(kButtonOutline, 1));
  p.setBrush(shade);
  p.drawRoundedRect(area, 4, 4);
}

// The cancel button's background, 86 x 40: flatter and darker than OK's, so
// the import alerts' dim Cancel text keeps what contrast it has, yet with
// OK's outline, so it reads as a button and not as a disabled Import (a
// silhouette without one).
void cancelBackground(QPainter& p) {
  const QRectF area(0.5, 0.5, 85, 39);
  p.setPen(QPen(kButtonOutline, 1));
  p.setBrush(QColor(0xFF26272Au));
  p.drawRoundedRect(area, 4, 4);
}

// A settings switch's state, 20 x 20: an amber disc with a dark centre (on)
// or an empty grey ring (off).
void settingsSwitch(QPainter& p, bool on) {
  if (on) {
    setFill(p, kAmber);
    p.drawEllipse(QRectF(2, 2, 16, 16));
    p.setBrush(kInk);
    p.drawEllipse(QRectF(7, 7, 6, 6));
  } else {
    p.setPen(QPen(QColor(0xFF8B8E93u), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.8, 2.8, 14.4, 14.4));
  }
}

void successBadge(QPainter& p) {
  setFill(p, kGreen);
  p.drawEllipse(QRectF(2, 2, 20, 20));
  setOutline(p, Qt::white, 2.2);
  p.drawPath(polyline({{7.2, 12.4}, {10.6, 15.6}, {16.8, 8.8}}));
}

void notificationBadge(QPainter& p) {
  setFill(p, kAmber);
  p.drawEllipse(QRectF(2, 2, 20, 20));
  exclamation(p, 12, 6.8, 13.2, 16.8, 2.2, kInk);
}

void trashCan(QPainter& p) {
  setOutline(p, kCoral, 1.7);
  p.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));  // lid
  p.drawPath(polyline({{9.5, 7}, {9.5, 4.5}, {14.5, 4.5}, {14.5, 7}}));     // handle
  p.drawPath(polyline({{6.5, 7}, {7.5, 19.8}, {16.5, 19.8}, {17.5, 7}}));  // body
  p.drawLine(QPointF(10.3, 10.5), QPointF(10.6, 16.5));
  p.drawLine(QPointF(13.7, 10.5), QPointF(13.4, 16.5));
}

// The dropdown's arrow: a chevron pointing down (tinted when shown).
void dropdownArrow(QPainter& p) {
  setOutline(p, Qt::white, 1.8);
  p.drawPath(polyline({{5.5, 8}, {10, 12.5}, {14.5, 8}}));
}

// An effect parameter's switch, 75 x 24: a pill with its knob at the start
// (off) or, on a track of the module's colour, at the end (on).
void parameterSwitch(QPainter& p, bool on, QColor track) {
  const QRectF pill(0.5, 0.5, 74, 23);
  p.setPen(QPen(on ? track.darker(115) : QColor(0xFF4A4B50u), 1));
  p.setBrush(on ? track : QColor(0xFF2B2C2Eu));
  p.drawRoundedRect(pill, 11.5, 11.5);
  setFill(p, on ? QColor(Qt::white) : QColor(0xFF8B8E93u));
  p.drawEllipse(on ? QRectF(54, 3, 18, 18) : QRectF(3, 3, 18, 18));
}

// The module types with a colour of their own, as the parameter widgets
// name the on pictures: lower case, blanks as "_". The empty name is the
// picture of a parameter without a module.
struct SwitchColour {
  const char* name;
  QRgb colour;
};
const SwitchColour kSwitchColours[] = {
    {"", 0xFFF4B755},        {"amp", 0xFF4DE1FF},     {"ir", 0xFFFFF04D},      {"cab", 0xFFFFF04D},
    {"eq", 0xFF4DFF79},      {"drv", 0xFFFF524D},     {"dyn", 0xFF4DF0FF},     {"freq", 0xFF79FF4C},
    {"rvb", 0xFF4DFFDB},     {"fx_loop", 0xFFC2EDF2}, {"fx_snd", 0xFFC2EDF2},  {"fx_rtn", 0xFFC2EDF2},
    {"fxloop", 0xFFC2EDF2},  {"fxsnd", 0xFFC2EDF2},   {"fxrtn", 0xFFC2EDF2},   {"vol", 0xFFF64DFF},
    {"mod", 0xFF4D79FF},     {"wah", 0xFFFF4C91},     {"dly", 0xFF6A4DFF},     {"clone", 0xFFFF8533},
};

std::vector<AssetDrawing> switchDrawings() {
  std::vector<AssetDrawing> out{{"assets/image/Switch/edit_btn_para_off.png", {75, 24},
                                 [](QPainter& p) { parameterSwitch(p, false, {}); }}};
  for (const SwitchColour& variant : kSwitchColours) {
    const QColor track = QColor::fromRgba(variant.colour);
    out.push_back({QStringLiteral("assets/image/Switch/edit_btn_para_on_%1.png").arg(QLatin1String(variant.name)),
                   {75, 24},
                   [track](QPainter& p) { parameterSwitch(p, true, track); }});
  }
  return out;
}

}  // namespace

const std::vector<AssetDrawing>& assetDrawings() {
  static const std::vector<AssetDrawing> drawings{
      {"assets/image/common/btn_close.png", {24, 24}, closeCross},
      {"assets/image/common/pop_icon_warnings.png", {30, 30}, warningTriangle},
      {"assets/image/common/window_bg_ok.png", {80, 40}, okBackground},
      {"assets/image/common/window_bg_cancel.png", {86, 40}, cancelBackground},
      {"assets/image/settings/settings_btn_on.png", {20, 20}, [](QPainter& p) { settingsSwitch(p, true); }},
      {"assets/image/settings/settings_btn_off.png", {20, 20}, [](QPainter& p) { settingsSwitch(p, false); }},
      {"assets/image/common/notice bar_icon_success.png", {24, 24}, successBadge},
      {"assets/image/common/notice bar_icon_notification.png", {24, 24}, notificationBadge},
      {"assets/image/common/dropdown_icon_delete.png", {24, 24}, trashCan},
      {"assets/image/common/icon_dropdown.png", {20, 20}, dropdownArrow},
  };
  static const std::vector<AssetDrawing> all = [] {
    std::vector<AssetDrawing> out = drawings;
    for (AssetDrawing& drawing : librarianDrawings()) out.push_back(std::move(drawing));
    for (AssetDrawing& drawing : settingsDrawings()) out.push_back(std::move(drawing));
    for (AssetDrawing& drawing : presetSettingsDrawings()) out.push_back(std::move(drawing));
    for (AssetDrawing& drawing : switchDrawings()) out.push_back(std::move(drawing));
    for (AssetDrawing& drawing : globalEQDrawings()) out.push_back(std::move(drawing));
    for (AssetDrawing& drawing : connectionDrawings()) out.push_back(std::move(drawing));
    for (AssetDrawing& drawing : chainDrawings()) out.push_back(std::move(drawing));
    for (AssetDrawing& drawing : appBarDrawings()) out.push_back(std::move(drawing));
    return out;
  }();
  return all;
}
