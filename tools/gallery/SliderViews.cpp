// The toolkit's sliders, each on a small dark page: the settings slider,
// the effect parameter slider in its module's colours, and the EQ slider in
// its two layouts, as a progress bar and inoperable.

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/ui/slider_eq_widget.h"
#include "zr_components_package/ui/zr_algorithm_slider.h"
#include "zr_components_package/ui/zr_slider.h"

namespace {

// A page of `size` holding `rows` one below the other.
void showRows(GalleryStage& stage, QSize size, const std::vector<QWidget*>& rows,
              Qt::LayoutDirection direction = Qt::LeftToRight) {
  // The page is a plain widget handed to the stage; its layout direction is inherited by the rows,
  // which is how the right-to-left view mirrors the sliders.
  auto* page = new QWidget;
  page->setLayoutDirection(direction);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(20);
  // Each row sits at stretch 0 and aligned left, so it keeps its fixed width instead of widening
  // to the column.
  for (QWidget* row : rows) column->addWidget(row, 0, Qt::AlignLeft);
  // The trailing stretch takes the spare height, keeping the rows packed at the top under the 24
  // margin with 20 between them.
  column->addStretch(1);
  stage.host(page);
  // The window is resized after the page is hosted, then 16 is run so the layout settles before
  // the view is taken.
  stage.window().resize(size);
  stage.run(16);
}

ZrSlider* slider(GalleryStage& stage, ZrSliderSettings settings, int width = 480) {
  // Any onChanged in the caller's settings is replaced with an empty one, so callers never need to
  // set it.
  settings.onChanged = [](double) {};
  auto* s = new ZrSlider(stage.instance(), std::move(settings));
  s->setFixedSize(width, 30);
  return s;
}

// Fills only the range, the starting value and, when given, the codeing key; callers add the
// title, colours or valueSlot afterwards.
ZrSliderSettings range(double min, double max, double value, QString codeing = {}) {
  ZrSliderSettings settings;
  settings.min = min;
  settings.max = max;
  settings.value = value;
  settings.codeing = std::move(codeing);
  return settings;
}

ZrAlgorithmSlider* parameter(GalleryStage& stage, QString module, QString title, double min, double max,
                             double value, double step, QString codeing) {
  ZrAlgorithmSliderSettings settings;
  settings.title = std::move(title);
  settings.min = min;
  settings.max = max;
  settings.value = value;
  settings.step = step;
  settings.codeing = std::move(codeing);
  settings.moduleName = std::move(module);
  settings.onChanged = [](double) {};
  // Every parameter slider is fixed at 520 by 30, wider than the 480 default of the plain slider.
  auto* s = new ZrAlgorithmSlider(stage.instance(), std::move(settings));
  s->setFixedSize(520, 30);
  return s;
}

void algorithmSliders(GalleryStage& stage, const QString& module, Qt::LayoutDirection direction) {
  // Four ranges, one of them below zero (Pan from -50 to 50 at -20), so the module's colours are
  // shown on both a positive and a negative value.
  std::vector<QWidget*> rows{
      parameter(stage, module, QStringLiteral("Gain"), 0, 100, 62, 1, QStringLiteral("ValToStr_000000")),
      parameter(stage, module, QStringLiteral("Low Cut"), 19, 500, 120, 1, QStringLiteral("ValToStr_022")),
      parameter(stage, module, QStringLiteral("Time"), 0, 2000, 1500, 1, QStringLiteral("ValToStr_191")),
      parameter(stage, module, QStringLiteral("Pan"), -50, 50, -20, 1, QStringLiteral("ValToStr_117")),
  };
  showRows(stage, {600, 240}, rows, direction);
}

// Arguments come in the order codeing, min, max, step, value, width, height; e.g. eq(LeftAndRight,
// key, 0, 100, 1, 72, 450, 30) gives value 72 on a 450 by 30 slider.
EQSliderSettings eq(EQSliderAlignment alignment, QString codeing, double min, double max, double step, double value,
                    double width, double height) {
  EQSliderSettings s;
  s.alignment = alignment;
  s.inactiveColor = QColor::fromRgba(0xFF333333);
  s.codeing = std::move(codeing);
  s.height = height;
  s.max = max;
  s.min = min;
  s.onChanged = [](double) {};
  s.onTouch = [](bool, double, int) {};
  s.step = step;
  s.fontSize = 12;
  s.value = value;
  s.width = width;
  return s;
}

EQSliderWidget* eqSlider(GalleryStage& stage, EQSliderSettings settings) {
  auto* s = new EQSliderWidget(stage.instance(), std::move(settings));
  // Fixed at its own size hint, so the layouts around it never stretch or squeeze it.
  s->setFixedSize(s->sizeHint());
  return s;
}

// A band's frequency, Q and gain, fields below.
void eqBand(GalleryStage& stage, bool operable) {
  std::vector<QWidget*> rows;
  // Each tuple reads key, min, max, step, value; e.g. the second runs from 0.1 to 10 in steps of
  // 0.1 and starts at 2.4.
  const std::tuple<const char*, double, double, double, double> controls[] = {
      {"ValToStr_072", 20, 20000, 1, 1200}, {"ValToStr_071", 0.1, 10, 0.1, 2.4}, {"ValToStr_140", -20, 20, 1, 6}};
  auto* band = new QWidget;
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  // All three use the up-and-down layout at 80 by 34; only `operable` differs between the live and
  // the inoperable view.
  for (const auto& [key, min, max, step, value] : controls) {
    EQSliderSettings s =
        eq(EQSliderAlignment::UpAndDown, QString::fromLatin1(key), min, max, step, value, 80, 34);
    s.sizeBoxHeight = 10;
    s.lineColor = QColor::fromRgba(0xFF4DE1FF);
    s.operation = operable;
    row->addWidget(eqSlider(stage, s));
  }
  // The band is a single row that holds the three sliders side by side.
  rows.push_back(band);
  showRows(stage, {360, 120}, rows);
}

}  // namespace

std::vector<GalleryView> sliderViews() {
  return {
      {"toolkit-slider", false, "",
       [](GalleryStage& stage) {
         // Three sliders: one with its inactive colour set, one on a range below zero (-20 to 20
         // at -6) with a codeing key, and one at its minimum.
         ZrSliderSettings volume = range(0, 100, 64);
         volume.inactiveColor = QColor::fromRgba(0xFF333333);
         showRows(stage, {540, 170},
                  {slider(stage, volume), slider(stage, range(-20, 20, -6, QStringLiteral("ValToStr_140"))),
                   slider(stage, range(0, 100, 0))});
       }},
      {"toolkit-slider-title", false, "",
       [](GalleryStage& stage) {
         // Two rows of one group: their tracks end at one x.
         ZrSliderSettings tempo = range(40, 300, 120);
         tempo.title = QStringLiteral("Tempo");
         // Both rows must share the same valueSlot for their tracks to line up; the title and text
         // colour may differ.
         tempo.valueSlot = ZrSlider::kFieldWidth;
         ZrSliderSettings level = range(0, 100, 80, QStringLiteral("ValToStr_021"));
         level.title = QStringLiteral("Level");
         level.textColor = QColor::fromRgba(0xFFF4B755);
         level.valueSlot = ZrSlider::kFieldWidth;
         showRows(stage, {540, 120}, {slider(stage, tempo), slider(stage, level)});
       }},
      {"toolkit-slider-typing", false, "",
       [](GalleryStage& stage) {
         ZrSlider* typing = slider(stage, range(0, 100, 64));
         showRows(stage, {540, 80}, {typing});
         // The window is activated and given 100 first, so that the field can take focus.
         stage.window().activateWindow();
         stage.run(100);
         typing->field().setFocus(Qt::MouseFocusReason);
         // Selecting all before inserting replaces the 64 rather than adding to it.
         typing->field().selectAll();
         typing->field().insert(QStringLiteral("15x0"));  // the letter is dropped
         stage.run(16);
       }},
      {"toolkit-algo-slider-amp", false, "",
       [](GalleryStage& stage) { algorithmSliders(stage, QStringLiteral("AMP"), Qt::LeftToRight); }},
      {"toolkit-algo-slider-drv", false, "",
       [](GalleryStage& stage) { algorithmSliders(stage, QStringLiteral("DRV"), Qt::LeftToRight); }},
      {"toolkit-algo-slider-snapped", false, "",
       [](GalleryStage& stage) {
         // A whole-number step on 0 to 5 and a 0.1 step on 0 to 1 at 0.7, so both integer and
         // fractional values are shown snapped.
         showRows(stage, {600, 120},
                  {parameter(stage, QStringLiteral("WAH"), QStringLiteral("Mode"), 0, 5, 2, 1,
                             QStringLiteral("ValToStr_076")),
                   parameter(stage, QStringLiteral("WAH"), QStringLiteral("Depth"), 0, 1, 0.7, 0.1,
                             QStringLiteral("ValToStr_000000"))});
       }},
      {"toolkit-algo-slider-rtl", false, "",
       [](GalleryStage& stage) { algorithmSliders(stage, QStringLiteral("AMP"), Qt::RightToLeft); }},
      {"toolkit-eq-ud", false, "", [](GalleryStage& stage) { eqBand(stage, true); }},
      {"toolkit-eq-inoperable", false, "", [](GalleryStage& stage) { eqBand(stage, false); }},
      {"toolkit-eq-lr", false, "",
       [](GalleryStage& stage) {
         showRows(stage, {500, 80},
                  {eqSlider(stage, eq(EQSliderAlignment::LeftAndRight, QStringLiteral("ValToStr_021"), 0, 100, 1,
                                      72, 450, 30))});
       }},
      {"toolkit-eq-progress", false, "",
       [](GalleryStage& stage) {
         EQSliderSettings bar = eq(EQSliderAlignment::UpAndDown, QStringLiteral("ValToStr_000000"), 0, 100, 1, 37,
                                   300, 40);
         bar.inactiveColor = QColor::fromRgba(0xFF212225);
         // The progress view is the up-and-down slider disabled, with isProgress set, the "%"
         // symbol and index 1.
         bar.index = 1;
         bar.enabled = false;
         bar.lineColor = QColor::fromRgba(0xFFF4B755);
         bar.symbol = QStringLiteral("%");
         bar.isProgress = true;
         showRows(stage, {350, 110}, {eqSlider(stage, bar)});
       }},
  };
}
