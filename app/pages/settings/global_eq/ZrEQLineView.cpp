/*
 * Draws the Global EQ graph at a fixed size. The widget is sized to the picture's constants
 * rounded up. Each paint first draws the scaled background, then the gain and frequency labels
 * from fixed tables, then the model's curve through ZrGlobalEQPainter with the origin moved to the
 * curve's corner. The model is fetched through the ModelSource on every paint, so none of its
 * values are kept here. The label font is set at construction and again whenever the text settings
 * change, each time followed by a repaint.
 */
#include "pages/settings/global_eq/ZrEQLineView.h"

#include <QPainter>

#include <array>
#include <cmath>

#include "common/style/ui/TextStyle.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/globalEQPainter/ui/ZrGlobalEQPainter.h"

// The graph's pictures are compiled into the library; a static build must ask
// for them explicitly (outside any namespace).
static void initGraphResources() { Q_INIT_RESOURCE(global_eq_graph); }

namespace {

// Width of each label's box in both rows. The frequency row also advances by it after each label,
// so changing it moves every later frequency label.
constexpr double kLabelWidth = 40.8;

// The gain labels, top to bottom in one column at the left edge, each
// followed by its gap; the gaps set them against the background's lines.
struct GainLabel {
  const char* text;
  double gapAfter;
};
constexpr double kGainLabelHeight = 19.84;
// With kGainLabelHeight, the gaps set each label's top. The first is at 0, the second at 19.84 + 1
// = 20.84, and the third at 20.84 + 19.84 + 5 = 45.68. The last label's gap only moves y past the
// end and places nothing.
constexpr std::array<GainLabel, 11> kGainLabels{{{"25", 1},
                                                 {"20", 5},
                                                 {"15", 5},
                                                 {"10", 6},
                                                 {"5", 6},
                                                 {"0", 5},
                                                 {"-5", 4},
                                                 {"-10", 5},
                                                 {"-15", 6},
                                                 {"-20", 4},
                                                 {"-25", 0}}};

// The frequency labels, left to right in one row, each after its gap.
struct FrequencyLabel {
  double gapBefore;
  const char* text;
};
constexpr double kFrequencyLabelsTop = 268.8;
constexpr double kFrequencyLabelHeight = 20;
// The gaps add up left to right. The first box starts at x = 22 and the second at 22 + 40.8 + 40 =
// 102.8. Each box is kLabelWidth wide, and the last gap is never used.
constexpr std::array<FrequencyLabel, 10> kFrequencyLabels{{{22, "20"},
                                                           {40, "50"},
                                                           {22, "100"},
                                                           {22, "200"},
                                                           {40, "500"},
                                                           {20, "1.0k"},
                                                           {20, "2.0k"},
                                                           {40, "5.0k"},
                                                           {20, "10.0k"},
                                                           {0, "20.0k"}}};

ZrTextStyle labelStyle() { return ZrTextStyle{QColor::fromRgba(0xFF666666), TextSizeScale::Step::s13}; }

}  // namespace

ZrEQLineView::ZrEQLineView(zr::Instance& instance, ModelSource model, QWidget* parent)
    : QWidget(parent), instance_(instance), model_(std::move(model)) {
  // Runs before the background is loaded, so that its picture can be found among the compiled-in
  // resources.
  initGraphResources();
  // Rounds up so the fractional picture size fits: 673.2 × 285.6 gives a 674 × 286 widget.
  const QSize size(static_cast<int>(std::ceil(kWidth)), static_cast<int>(std::ceil(kHeight)));
  setFixedSize(size);
  // Loaded once at the widget's pixel size. If the pixmap comes back null, paintEvent draws no
  // background but still draws the labels and curve.
  background_ = zr::assetPixmap(instance_.assets(), QString::fromLatin1(kBackgroundAsset), size);
  setFont(labelStyle().font(instance_));
  // When text settings change, the font is rebuilt from the same style and the widget repainted,
  // so the labels follow the new size.
  textSubscriptions_ = followTextSettings(instance_, [this] {
    setFont(labelStyle().font(instance_));
    update();
  });
}

// Paints the background, then the labels, then the curve, so the curve lies on top. The background
// is drawn from its full source rect into the unrounded picture rect with smoothing, so any size
// difference is scaled away.
void ZrEQLineView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!background_.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(0, 0, kWidth, kHeight), background_, QRectF(background_.rect()));
  }
  drawLabels(painter);
  // ZrGlobalEQPainter draws from (0, 0). This translation puts that origin at the curve's corner
  // over the background.
  painter.translate(kCurveLeft, kCurveTop);
  ZrGlobalEQPainter(model_()).paint(painter);
}

// Uses the widget's font, which the constructor and the text-settings callback keep current. Gain
// labels stack downwards from y = 0 at the left edge; frequency labels run rightwards from x = 0
// on the row at kFrequencyLabelsTop. Every label is centred in its box.
void ZrEQLineView::drawLabels(QPainter& painter) const {
  painter.setPen(labelStyle().colour);
  painter.setFont(font());
  double y = 0;
  for (const GainLabel& label : kGainLabels) {
    painter.drawText(QRectF(0, y, kLabelWidth, kGainLabelHeight), Qt::AlignCenter, QString::fromLatin1(label.text));
    y += kGainLabelHeight + label.gapAfter;
  }
  double x = 0;
  for (const FrequencyLabel& label : kFrequencyLabels) {
    x += label.gapBefore;
    painter.drawText(QRectF(x, kFrequencyLabelsTop, kLabelWidth, kFrequencyLabelHeight), Qt::AlignCenter,
                     QString::fromLatin1(label.text));
    x += kLabelWidth;
  }
}
