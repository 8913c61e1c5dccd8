// The preset strip's pictures: the volume and tempo icons (the tempo icon
// with a link mark while the global tempo is in force) and the Save As
// button, one per language suffix (a floppy disk with the language's word).

#include "AssetDrawings.h"

namespace {

void speaker(QPainter& p) {
  setFill(p, kLightGrey);
  p.drawPath(polygonPath({{3, 10}, {7, 10}, {12, 5.5}, {12, 22.5}, {7, 18}, {3, 18}}));
  setOutline(p, kLightGrey, 1.6);
  p.drawArc(QRectF(10, 9, 8, 10), -60 * 16, 120 * 16);
  p.drawArc(QRectF(9, 5.5, 14, 17), -60 * 16, 120 * 16);
}

void metronome(QPainter& p, bool linked) {
  setOutline(p, kLightGrey, 1.6);
  p.drawPath(polygonPath({{6, 24}, {10, 4}, {16, 4}, {20, 24}}));
  p.drawLine(QPointF(7, 19), QPointF(19, 19));
  p.setPen(roundPen(linked ? kAmber : kLightGrey, 1.8));
  p.drawLine(QPointF(13, 19), QPointF(19, 8));
  if (linked) {
    p.setPen(roundPen(kAmber, 1.4));
    p.drawEllipse(QRectF(19, 17, 6, 6));
    p.drawEllipse(QRectF(21.5, 19.5, 5, 5));
  }
}

void saveButton(QPainter& p, const QString& word) {
  setOutline(p, kLightGrey, 1.5);
  p.drawPath(polygonPath({{16, 6}, {29, 6}, {33, 10}, {33, 23}, {16, 23}}));
  p.drawRect(QRectF(19.5, 6, 9, 5));
  p.drawRect(QRectF(19, 16, 11, 7));
  p.setPen(kLightGrey);
  QFont font = p.font();
  font.setPixelSize(8);
  p.setFont(font);
  p.drawText(QRectF(0, 25, 48, 12), Qt::AlignCenter, word);
}

}  // namespace

std::vector<AssetDrawing> presetSettingsDrawings() {
  const QString folder = QStringLiteral("assets/image/preset_settings/");
  std::vector<AssetDrawing> out{
      {folder + "prst_settings_icon_prst_vol.png", QSize(27, 28), speaker},
      {folder + "prst_settings_icon_prst_bpm.png", QSize(27, 28), [](QPainter& p) { metronome(p, false); }},
      {folder + "prst_settings_icon_prst_bpm_glbsync.png", QSize(27, 28), [](QPainter& p) { metronome(p, true); }},
  };
  const std::vector<std::pair<const char*, QString>> words{
      {"_en", QStringLiteral("SAVE AS")}, {"_cn", QStringLiteral("另存为")}, {"_jp", QStringLiteral("別名保存")}};
  for (const auto& [suffix, word] : words) {
    out.push_back({folder + "prst_settings_icon_save" + suffix + ".png", QSize(48, 40),
                   [word = word](QPainter& p) { saveButton(p, word); }});
  }
  return out;
}
