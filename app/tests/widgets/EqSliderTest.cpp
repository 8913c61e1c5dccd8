/*
 * Drives the EQ slider control offscreen through its track and value field, and checks what it
 * reports. Each test builds a control with make(), which routes the control's change and touch
 * callbacks into the fixture's reports and touches vectors. Assertions then read those vectors
 * after simulated presses, drags, typing, wheel events and owner updates. Typed text is committed
 * only when focus moves to the separate other edit through leave(), so type() must come before
 * leave() for a commit to show. The layout tests compare the slider box, track and field geometry
 * against the settings' width, height and gap.
 */
#include <QTest>
#include <QWheelEvent>

#include <tuple>
#include <vector>

#include "ToolkitWindow.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/ui/slider_eq_widget.h"

namespace {

using Touch = std::tuple<bool, double, int>;

// A gain control of the EQ window: -20 to 20 dB in whole steps, field below.
EQSliderSettings gain(double value) {
  // Every touch from this control carries index 2, and value is the starting value before any
  // press; the traces below assume min -20, max 20 and step 1.
  EQSliderSettings s;
  s.alignment = EQSliderAlignment::UpAndDown;
  s.inactiveColor = QColor::fromRgba(0xFF333333);
  s.codeing = QStringLiteral("ValToStr_140");
  s.height = 34;
  s.index = 2;
  s.max = 20;
  s.min = -20;
  s.step = 1.0;
  s.fontSize = 10;
  s.value = value;
  s.width = 80;
  s.sizeBoxHeight = 10;
  return s;
}

// The progress sheet's bar.
EQSliderSettings progress(double value) {
  // Disabled, with isProgress set, so the tests expect the bar to show its value with the % symbol
  // and to report touches but never changes; its touches carry index 1.
  EQSliderSettings s;
  s.inactiveColor = QColor::fromRgba(0xFF212225);
  s.codeing = QStringLiteral("ValToStr_000000");
  s.height = 40;
  s.index = 1;
  s.max = 100;
  s.min = 0;
  s.step = 1.0;
  s.value = value;
  s.width = 300;
  s.enabled = false;
  s.lineColor = QColor::fromRgba(0xFFF4B755);
  s.symbol = QStringLiteral("%");
  s.isProgress = true;
  return s;
}

// Collects every value the control reports through onChanged in reports, and every press or
// release through onTouch in touches as (pressed, value, index); both vectors accumulate across
// all controls made in one test.
struct EqSliderTest : ToolkitWindow {
  EQSliderWidget* make(EQSliderSettings settings) {
    // The lambdas capture this, so every control made here reports into this fixture's vectors.
    settings.onChanged = [this](double value) { reports.push_back(value); };
    settings.onTouch = [this](bool pressed, double value, int index) { touches.emplace_back(pressed, value, index); };
    auto* slider = new EQSliderWidget(instance, std::move(settings), home);
    slider->move(20, 20);
    slider->resize(slider->sizeHint());
    slider->show();
    settle();
    return slider;
  }
  // Maps a value to the pixel the track draws it at, rounded to the nearest integer, on the
  // track's middle row; a press at at(track, 5) is expected to set 5.
  QPoint at(const SliderTrack& track, double value) {
    return QPoint(static_cast<int>(std::lround(track.positionOf(value))), track.height() / 2);
  }
  // Selects the whole existing text first so the keys replace it rather than append; nothing is
  // committed until focus leaves the field.
  void type(ZrTextField& field, const QString& text) {
    field.setFocus(Qt::MouseFocusReason);
    field.selectAll();
    QTest::keyClicks(&field, text);
  }
  // Taking focus away from the field is what commits typed text in these tests.
  void leave() { other->setFocus(Qt::MouseFocusReason); }

  // A second focusable widget, placed away from the control, whose only job is to take focus in
  // leave().
  QLineEdit* other = [this] {
    auto* edit = new QLineEdit(home);
    edit->setGeometry(500, 500, 100, 30);
    edit->show();
    return edit;
  }();
  std::vector<double> reports;
  std::vector<Touch> touches;
};

// Press at 5, move to 8, release at 8: the press touch carries the value before the press (0), the
// press reports 5, the move reports 8, and the release touch carries 8.
TEST_F(EqSliderTest, PressAndReleaseReportTheValueBeforeThePressAndAtTheRelease) {
  EQSliderWidget* s = make(gain(0));
  SliderTrack& track = s->track();
  QTest::mousePress(&track, Qt::LeftButton, {}, at(track, 5));
  QTest::mouseMove(&track, at(track, 8));
  QTest::mouseRelease(&track, Qt::LeftButton, {}, at(track, 8));
  EXPECT_EQ(touches, (std::vector<Touch>{{true, 0, 2}, {false, 8, 2}}));
  EXPECT_EQ(reports, (std::vector<double>{5, 8}));
  EXPECT_EQ(s->field().text(), "8dB");
}

TEST_F(EqSliderTest, DraggingNeedsBothOperationAndEnabledButTouchesAlwaysReport) {
  // In each pass one of operation and enabled is off; in both, a press and drag from 10 to 15
  // reports nothing and leaves the value at 0, yet both touch callbacks still fire with 0.
  for (auto [operation, enabled] : {std::pair{false, true}, std::pair{true, false}}) {
    EQSliderSettings settings = gain(0);
    settings.operation = operation;
    settings.enabled = enabled;
    EQSliderWidget* s = make(settings);
    SliderTrack& track = s->track();
    QTest::mousePress(&track, Qt::LeftButton, {}, at(track, 10));
    QTest::mouseMove(&track, at(track, 15));
    QTest::mouseRelease(&track, Qt::LeftButton, {}, at(track, 15));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(touches, (std::vector<Touch>{{true, 0, 2}, {false, 0, 2}}));
    // touches is cleared and the control deleted so that the next pass starts from a fresh control
    // and an empty record.
    touches.clear();
    delete s;
  }
}

// The track as drawn over the page's black.
QImage drawnTrack(const SliderTrack& track) {
  // RGB32 has no alpha, so anything the track leaves unpainted reads as the black fill.
  QImage image(track.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  // render is not const, hence the cast; the track and its children are drawn at the image origin.
  const_cast<SliderTrack&>(track).render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST_F(EqSliderTest, AnInoperableControlIsDimmedWholeAndStillTakesTyping) {
  EQSliderSettings settings = gain(0);
  settings.operation = false;
  EQSliderWidget* s = make(settings);
  // The field's text colour is dimmed too, not only the track.
  EXPECT_EQ(s->field().palette().color(QPalette::Text), QColor::fromRgba(0xFF666666));
  // The thumb's dot and the fill left of it, against an operable twin.
  EQSliderWidget* operable = make(gain(0));
  // At 0 the point is the thumb's dot; at -10 it lies in the fill between the left end and the
  // thumb. At each point the dimmed control must be under 60% of its lit twin's lightness.
  for (double value : {0.0, -10.0}) {
    const QPoint point = at(s->track(), value);
    const QColor dimmed = drawnTrack(s->track()).pixelColor(point);
    const QColor lit = drawnTrack(operable->track()).pixelColor(point);
    EXPECT_LT(dimmed.lightness(), lit.lightness() * 0.6) << value;
  }
  // Operation off still leaves the field writable, so typing 4 and leaving commits and reports 4;
  // only enabled off makes the field read-only.
  EXPECT_FALSE(s->field().isReadOnly());
  type(s->field(), QStringLiteral("4"));
  leave();
  EXPECT_EQ(reports, std::vector<double>{4});
  settings.enabled = false;
  EXPECT_TRUE(make(settings)->field().isReadOnly());
}

TEST_F(EqSliderTest, ACommitIsHeldToTheRangeAndRoundedToTheStep) {
  EQSliderWidget* s = make(gain(0));
  // 35 is above the maximum of 20, so the commit reports 20 and the field shows 20 with its unit.
  type(s->field(), QStringLiteral("35"));
  leave();
  EXPECT_EQ(reports.back(), 20);
  EXPECT_EQ(s->field().text(), "20dB");

  // With min 0.1, max 10 and step 0.1, a commit of 2.46 rounds to the nearest step, 2.5, and this
  // coding shows no unit.
  EQSliderSettings q = gain(1);
  q.codeing = QStringLiteral("ValToStr_071");
  q.min = 0.1;
  q.max = 10;
  q.step = 0.1;
  EQSliderWidget* qControl = make(q);
  type(qControl->field(), QStringLiteral("2.46"));
  leave();
  EXPECT_EQ(reports.back(), 2.5);
  EXPECT_EQ(qControl->field().text(), "2.5");
}

TEST_F(EqSliderTest, TheFieldTakesAsManyCharactersAsTheMaximumsTextWithoutASign) {
  EQSliderWidget* s = make(gain(0));
  // Of the six typed characters only four stay, leaving -12.; nothing is committed because focus
  // never leaves.
  type(s->field(), QStringLiteral("-12.55"));
  EXPECT_EQ(s->field().text(), "-12.");
}

TEST_F(EqSliderTest, AnOwnerUpdateRewritesAFocusedField) {
  EQSliderWidget* s = make(gain(0));
  // The field still has focus and holds an uncommitted 7 when the owner sets -3, and the owner's
  // value wins.
  type(s->field(), QStringLiteral("7"));
  s->setValue(-3);
  EXPECT_EQ(s->field().text(), "-3dB");
}

// An ignored wheel event goes on to the parent (a scrolling page).
TEST_F(EqSliderTest, TheWheelIsLeftToTheParent) {
  EQSliderWidget* s = make(gain(0));
  // Both the track and the control itself are tried; each must leave a vertical wheel event
  // unaccepted so Qt passes it up, and the value must not change.
  for (QWidget* target : {static_cast<QWidget*>(&s->track()), static_cast<QWidget*>(s)}) {
    const QPointF point = target->rect().center();
    QWheelEvent event(point, target->mapToGlobal(point), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    EXPECT_FALSE(event.isAccepted());
  }
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(s->value(), 0);
}

TEST_F(EqSliderTest, TheProgressBarShowsItsPercentageAndIgnoresDragging) {
  // On the disabled progress bar, a press and release at 80 still send both touches with the
  // current 37 and index 1, but no change report.
  EQSliderWidget* bar = make(progress(37));
  EXPECT_EQ(bar->field().text(), "37%");
  SliderTrack& track = bar->track();
  QTest::mousePress(&track, Qt::LeftButton, {}, at(track, 80));
  QTest::mouseRelease(&track, Qt::LeftButton, {}, at(track, 80));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(touches, (std::vector<Touch>{{true, 37, 1}, {false, 37, 1}}));
  bar->setValue(100);
  EXPECT_EQ(bar->field().text(), "100%");
  // At 100 the thumb centre sits on the right edge of the track rectangle computed with the
  // progress track height.
  EXPECT_EQ(track.thumbCentre(), track.trackRect(EQSliderWidget::kProgressTrackHeight).right());
}

TEST_F(EqSliderTest, LaysOutTheSliderBoxAndTheValueBoxSideBySide) {
  // Side by side with width 450 and height 30, the control grows by kThumbRoom on each side. The
  // slider box runs from kThumbRoom+2 for 354, and the field starts at kThumbRoom+360 and takes
  // the last 90 of the 450.
  EQSliderSettings level = gain(0);
  level.alignment = EQSliderAlignment::LeftAndRight;
  level.codeing = QStringLiteral("ValToStr_021");
  level.width = 450;
  level.height = 30;
  EQSliderWidget* s = make(level);
  const int room = EQSliderWidget::kThumbRoom;
  EXPECT_EQ(s->size(), QSize(450 + 2 * room, 30));
  EXPECT_EQ(s->sliderBox(), QRectF(room + 2, 0, 354, 30));
  EXPECT_EQ(s->field().geometry().left(), room + 360);
  EXPECT_EQ(s->field().width(), 90);
}

TEST_F(EqSliderTest, StacksTheSliderOverTheValueBelowAGap) {
  // Stacked, with gain settings of width 80, height 34 and sizeBoxHeight 10: the box is 74 wide
  // from kThumbRoom+2 and 17 high, half the height. The field starts 10 below it and spans the
  // full 80.
  EQSliderWidget* s = make(gain(0));
  const QRectF box = s->sliderBox();
  EXPECT_EQ(box.left(), EQSliderWidget::kThumbRoom + 2);
  EXPECT_EQ(box.size(), QSizeF(74, 17));
  EXPECT_EQ(s->field().geometry().top(), box.bottom() + 10);
  EXPECT_EQ(s->field().width(), 80);
}

// The track runs 2 inside the slider box; the thumb and its halo at either
// end reach past the box and are still drawn whole, inside the control.
TEST_F(EqSliderTest, TheThumbAtEitherEndOfTheRangeIsDrawnWhole) {
  // Checked for both alignments. In each, the track's drawn ends lie 2 inside the box, and a
  // square of kHaloRadius around the thumb at min and at max must fit inside both the track widget
  // and the whole control.
  for (EQSliderAlignment alignment : {EQSliderAlignment::UpAndDown, EQSliderAlignment::LeftAndRight}) {
    EQSliderSettings settings = gain(0);
    settings.alignment = alignment;
    EQSliderWidget* s = make(settings);
    const SliderTrack& track = s->track();
    const QRectF box = s->sliderBox();
    // trackRect is in track coordinates, so it is shifted by the track's position before it is
    // compared with the box.
    const QRectF ends = track.trackRect(EQSliderWidget::kTrackHeight).translated(track.pos());
    EXPECT_EQ(ends.left(), box.left() + 2);
    EXPECT_EQ(ends.right(), box.right() - 2);
    for (double value : {settings.min, settings.max}) {
      const double r = EQSliderWidget::kHaloRadius;
      const QRectF halo(track.positionOf(value) - r, track.height() / 2.0 - r, 2 * r, 2 * r);
      EXPECT_TRUE(QRectF(track.rect()).contains(halo)) << value;
      EXPECT_TRUE(QRectF(s->rect()).contains(halo.translated(track.pos()))) << value;
    }
    delete s;
  }
}

}  // namespace
