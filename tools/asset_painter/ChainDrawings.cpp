// The signal-chain editor's pictures: a module picture per type (on: the
// type's colour, off: grey), the on/off buttons, the module bar's buttons
// and the "Add" icon of the chain's menus.

#include <QFont>

#include <utility>
#include <vector>

#include "AssetDrawings.h"

namespace {

// Each module type's label drawn on its pictures (name), the part of its file names (key), and the
// ARGB colour of its on picture, bar button and power button.
struct ChainType {
  const char* name;
  const char* key;
  QRgb colour;
};

// The module types with the colours the editor shows them in.
const std::vector<ChainType>& chainTypes() {
  // Built once on first call; its order is the order in which chainDrawings adds the pictures.
  static const std::vector<ChainType> types = {
      {"DYN", "dyn", 0xFF4DF0FF},        {"FREQ", "freq", 0xFF79FF4C},      {"WAH", "wah", 0xFFFF4C91},
      {"DRV", "drv", 0xFFFF524D},        {"AMP", "amp", 0xFF4DE1FF},        {"CAB", "cab", 0xFFFFF04D},
      {"IR", "ir", 0xFFFFF04D},          {"EQ", "eq", 0xFF4DFF79},          {"MOD", "mod", 0xFF4D79FF},
      {"DLY", "dly", 0xFF6A4DFF},        {"RVB", "rvb", 0xFF4DFFDB},        {"CLONE", "clone", 0xFFFF8533},
      {"FX LOOP", "fxloop", 0xFFC2EDF2}, {"FX SND", "fxsnd", 0xFFC2EDF2},   {"FX RTN", "fxrtn", 0xFFC2EDF2},
      {"VOL", "vol", 0xFFF64DFF}};
  return types;
}

const QColor kOffGrey(0xFF5A5B5Eu);
const QColor kBody(0xFF1D1E20u);

QFont labelFont(int pixels) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

// A pedal-like block: a rounded body, a coloured face line and the name.
void modulePicture(QPainter& p, const ChainType& type, bool on) {
  // Every off picture uses the same grey, so off pictures differ only in their name.
  const QColor colour = on ? QColor::fromRgba(type.colour) : kOffGrey;
  p.setPen(QPen(colour, 2));
  p.setBrush(kBody);
  p.drawRoundedRect(QRectF(2, 2, 72, 50), 7, 7);
  QColor glow = colour;
  glow.setAlpha(on ? 60 : 30);
  setFill(p, glow);
  p.drawRoundedRect(QRectF(6, 6, 64, 14), 4, 4);
  p.setBrush(colour);
  p.drawEllipse(QPointF(38, 13), 3, 3);
  p.setPen(colour);
  // Names longer than five characters ("FX LOOP", "FX SND", "FX RTN") drop from 14 to 11 pixels to
  // fit the 68-wide text box; "CLONE", at five, keeps 14.
  p.setFont(labelFont(QString::fromLatin1(type.name).size() > 5 ? 11 : 14));
  p.drawText(QRectF(4, 22, 68, 28), Qt::AlignCenter, QString::fromLatin1(type.name));
}

// A power symbol in a ring.
void powerButton(QPainter& p, QColor colour) {
  p.setPen(QPen(colour, 1.6));
  p.setBrush(kBody);
  p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
  setOutline(p, colour, 1.8);
  // Qt takes arc angles in sixteenths of a degree: the arc runs from 120° through 300°, leaving a
  // 60° gap at the top for the stroke below.
  p.drawArc(QRectF(7, 7.5, 10, 10), 120 * 16, 300 * 16);
  p.drawLine(QPointF(12, 5.5), QPointF(12, 11.5));
}

void barButton(QPainter& p, const ChainType& type) {
  const QColor colour = QColor::fromRgba(type.colour);
  p.setPen(QPen(colour, 1.5));
  p.setBrush(kBody);
  p.drawRoundedRect(QRectF(1, 1, 54, 32), 5, 5);
  p.setPen(colour);
  // Same five-character rule as modulePicture, at 9 or 12 pixels for the smaller button.
  p.setFont(labelFont(QString::fromLatin1(type.name).size() > 5 ? 9 : 12));
  p.drawText(QRectF(2, 2, 52, 30), Qt::AlignCenter, QString::fromLatin1(type.name));
}

void addIcon(QPainter& p) {
  p.setPen(roundPen(kLightGrey, 1.8));
  p.drawEllipse(QPointF(10, 10), 8, 8);
  p.drawLine(QPointF(10, 6), QPointF(10, 14));
  p.drawLine(QPointF(6, 10), QPointF(14, 10));
}

}  // namespace

// Each of the 16 types adds an on and an off module picture and a bar button, and 12 of them add a
// power button, so with the three shared pictures the list holds 63 drawings.
std::vector<AssetDrawing> chainDrawings() {
  const QString folder = QStringLiteral("assets/image/effect_chain/");
  std::vector<AssetDrawing> out;
  for (const ChainType& type : chainTypes()) {
    const QString key = QString::fromLatin1(type.key);
    out.push_back({folder + "chain_img_" + key + "_on.png", {76, 54}, [type](QPainter& p) { modulePicture(p, type, true); }});
    out.push_back({folder + "chain_img_" + key + "_off.png", {76, 54}, [type](QPainter& p) { modulePicture(p, type, false); }});
    out.push_back({folder + "module_btn_" + key + ".png", {56, 34}, [type](QPainter& p) { barButton(p, type); }});
    // These four get no own on button: IR and CAB share the one added below, and FX SND and FX RTN
    // get none here.
    const bool ownButton = key != "fxsnd" && key != "fxrtn" && key != "ir" && key != "cab";
    if (ownButton) {
      out.push_back({folder + "chain_btn_" + key + "_on.png", {24, 24},
                     [type](QPainter& p) { powerButton(p, QColor::fromRgba(type.colour)); }});
    }
  }
  // Its colour is the yellow that both CAB and IR have in chainTypes.
  out.push_back({folder + "chain_btn_cab&ir_on.png", {24, 24}, [](QPainter& p) { powerButton(p, QColor(0xFFFFF04Du)); }});
  out.push_back({folder + "chain_btn_off.png", {24, 24}, [](QPainter& p) { powerButton(p, kOffGrey); }});
  out.push_back({folder + "chain_icon_add.png", {20, 20}, addIcon});
  return out;
}
