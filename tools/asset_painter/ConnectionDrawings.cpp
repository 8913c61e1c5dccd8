// The connection page's pictures: the connected device and the first-run
// tips in the three languages. The tips carry text, so they are drawn with
// the system's fonts (the painter then needs a platform: offscreen).

#include <QFont>

#include "AssetDrawings.h"

namespace {

const QColor kPanel(0xFF1D1E1Fu);
const QColor kEdge(0xFF4A4B50u);
const QColor kKnob(0xFF8A8C92u);

// The device from the front, 320 x 240: a floor unit with a screen, two
// knobs and four footswitches, and a lit link badge on its corner.
void deviceConnected(QPainter& p) {
  p.setPen(QPen(kEdge, 2));
  p.setBrush(kPanel);
  p.drawRoundedRect(QRectF(30, 60, 260, 150), 14, 14);
  // Screen.
  p.setBrush(QColor(0xFF0E2A3Au));
  p.setPen(QPen(QColor(0xFF2E6F8Eu), 1.5));
  p.drawRoundedRect(QRectF(110, 78, 100, 44), 4, 4);
  p.setPen(QPen(QColor(0xFF7FD3F5u), 2));
  p.drawLine(QPointF(122, 100), QPointF(198, 100));
  // Knobs.
  p.setPen(QPen(kEdge, 1.5));
  p.setBrush(kKnob);
  for (const qreal x : {60.0, 250.0}) p.drawEllipse(QPointF(x, 100), 13, 13);
  // Footswitches.
  p.setBrush(QColor(0xFFB9BBC0u));
  for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(72 + i * 58.7, 170), 14, 14);
  // Link badge.
  setFill(p, kGreen);
  p.drawEllipse(QPointF(280, 60), 22, 22);
  setOutline(p, Qt::white, 4);
  p.drawPath(polyline({{269, 61}, {277, 69}, {292, 52}}));
}

struct TipTexts {
  QString family;
  QString welcome;
  QString presets;
  QString chain;
  QString parameters;
  QString done;
};

// One callout: a dashed frame around an area of the window and its text in
// a bubble outside it, joined to the frame's nearest edge.
void callout(QPainter& p, const QRectF& area, const QRectF& bubble, const QString& text, const QFont& font) {
  p.setPen(QPen(kAmber, 2, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(area, 8, 8);
  p.setPen(QPen(kAmber, 2));
  const QPointF mid = bubble.center();
  if (bubble.left() >= area.right()) {
    p.drawLine(QPointF(bubble.left(), mid.y()), QPointF(area.right(), mid.y()));
  } else if (bubble.top() >= area.bottom()) {
    p.drawLine(QPointF(mid.x(), bubble.top()), QPointF(mid.x(), area.bottom()));
  } else {
    p.drawLine(QPointF(mid.x(), bubble.bottom()), QPointF(mid.x(), area.top()));
  }
  p.setBrush(QColor(0xF0232426u));
  p.drawRoundedRect(bubble, 10, 10);
  p.setFont(font);
  p.setPen(QColor(0xFFEEEEEEu));
  p.drawText(bubble.adjusted(16, 10, -16, -10), Qt::AlignCenter | Qt::TextWordWrap, text);
}

// The whole window, 1400 x 740, darkened, with the areas of the main layout
// pointed out and, at the left edge, where the OK button lies.
void tips(QPainter& p, const TipTexts& t) {
  p.fillRect(QRectF(0, 0, 1400, 740), QColor(0xC8000000u));
  QFont heading(t.family);
  heading.setPixelSize(30);
  heading.setBold(true);
  QFont body(t.family);
  body.setPixelSize(17);
  p.setFont(heading);
  p.setPen(kAmber);
  p.drawText(QRectF(0, 40, 1400, 50), Qt::AlignCenter, t.welcome);

  callout(p, QRectF(20, 110, 300, 530), QRectF(360, 450, 300, 90), t.presets, body);
  callout(p, QRectF(340, 110, 1040, 160), QRectF(560, 300, 360, 90), t.chain, body);
  callout(p, QRectF(700, 500, 680, 200), QRectF(1000, 390, 340, 80), t.parameters, body);

  // Beside the OK button (its top is clamped to 660 in a 740-high window).
  p.setFont(body);
  p.setPen(kAmber);
  p.drawText(QRectF(100, 660, 520, 40), Qt::AlignLeft | Qt::AlignVCenter, t.done);
}

}  // namespace

std::vector<AssetDrawing> connectionDrawings() {
  const TipTexts english{QStringLiteral("DejaVu Sans"),
                         QStringLiteral("Welcome"),
                         QStringLiteral("Your presets: pick one to load it, right-click for more"),
                         QStringLiteral("The signal chain: click a block to edit it, drag it to move it"),
                         QStringLiteral("The selected block's parameters"),
                         QStringLiteral("\u2190 Press OK to start")};
  const TipTexts chinese{QStringLiteral("Noto Sans CJK SC"),
                         QStringLiteral("欢迎使用"),
                         QStringLiteral("预设列表：点击即可加载，右键查看更多操作"),
                         QStringLiteral("效果链：点击模块进行编辑，拖动可调整位置"),
                         QStringLiteral("所选模块的参数"),
                         QStringLiteral("\u2190 点击确定开始使用")};
  const TipTexts japanese{QStringLiteral("Noto Sans CJK JP"),
                          QStringLiteral("ようこそ"),
                          QStringLiteral("プリセット一覧：クリックで読み込み、右クリックでその他の操作"),
                          QStringLiteral("エフェクトチェーン：ブロックをクリックで編集、ドラッグで移動"),
                          QStringLiteral("選択したブロックのパラメーター"),
                          QStringLiteral("\u2190 OKを押して開始")};
  return {
      {"assets/image/Connect/img_device_connected.png", {320, 240}, deviceConnected},
      {"assets/image/Connect/default_img_tips_en.png", {1400, 740}, [english](QPainter& p) { tips(p, english); }},
      {"assets/image/Connect/default_img_tips_cn.png", {1400, 740}, [chinese](QPainter& p) { tips(p, chinese); }},
      {"assets/image/Connect/default_img_tips_jp.png", {1400, 740}, [japanese](QPainter& p) { tips(p, japanese); }},
  };
}
