#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ToolkitWindow.h"
#include "model/ZrCommonHelpers.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/ui/slider_eq_widget.h"
#include "zr_components_package/ui/zr_algorithm_slider.h"
#include "zr_components_package/ui/zr_slider.h"

namespace {

// A wheel event over `widget`: `angle` in eighths of a degree (120 a notch,
// positive away from the user) or a touchpad's `pixels`.
void wheel(QWidget& widget, int angle, QPoint pixels = {}) {
  const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
  QWheelEvent event(at, widget.mapToGlobal(at), pixels, QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &event);
}

QPoint pointFor(const SliderTrack& track, double value) {
  return QPoint(static_cast<int>(std::lround(track.positionOf(value))), track.height() / 2);
}

// Presses the track at `from`, moves to each of `to` and releases there.
void drag(SliderTrack& track, double from, std::vector<double> to) {
  QTest::mousePress(&track, Qt::LeftButton, {}, pointFor(track, from));
  for (double value : to) QTest::mouseMove(&track, pointFor(track, value));
  QTest::mouseRelease(&track, Qt::LeftButton, {}, pointFor(track, to.empty() ? from : to.back()));
}

struct SliderTest : ToolkitWindow {
  template <class Slider, class Settings>
  Slider* place(Settings settings, int y) {
    settings.onChanged = [this](double value) { reports.push_back(value); };
    auto* slider = new Slider(instance, std::move(settings), home);
    slider->setGeometry(20, y, 600, 30);
    slider->show();
    settle();
    return slider;
  }
  ZrSlider* slider(ZrSliderSettings settings) { return place<ZrSlider>(std::move(settings), 20); }
  ZrAlgorithmSlider* algorithm(ZrAlgorithmSliderSettings settings) {
    return place<ZrAlgorithmSlider>(std::move(settings), 20);
  }
  // A second control below, so that Tab has somewhere to go.
  QLineEdit* neighbour() {
    auto* edit = new QLineEdit(home);
    edit->setGeometry(20, 100, 100, 30);
    edit->show();
    return edit;
  }
  void type(ZrTextField& field, const QString& text) {
    field.setFocus(Qt::MouseFocusReason);
    field.selectAll();
    QTest::keyClicks(&field, text);
  }
  void tabAway(ZrTextField& field) { QTest::keyClick(&field, Qt::Key_Tab); }

  std::vector<double> reports;
};

ZrSliderSettings range(double min, double max, double value, QString codeing = {}) {
  ZrSliderSettings settings;
  settings.min = min;
  settings.max = max;
  settings.value = value;
  settings.codeing = std::move(codeing);
  return settings;
}

TEST_F(SliderTest, AnOutOfRangeValueShowsTheMinimumNotTheNearerEnd) {
  for (double value : {20.0, 320.0}) {
    ZrSlider* s = slider(range(40, 300, value));
    EXPECT_EQ(s->value(), 40);
    EXPECT_EQ(s->field().text(), "40");
    delete s;
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(SliderTest, ShowsTheValueByItsDisplayKeyOrAsAWholeNumber) {
  EXPECT_EQ(slider(range(-20, 20, 3, QStringLiteral("ValToStr_140")))->field().text(), "3dB");
  EXPECT_EQ(slider(range(0, 100, 42.6))->field().text(), "43");
}

TEST_F(SliderTest, LaysOutTitleSliderAndAFieldNarrowForALevel) {
  ZrSliderSettings titled = range(0, 100, 50);
  titled.title = QStringLiteral("Volume");
  ZrSlider* s = slider(titled);
  const QRect track = s->track().geometry();
  // The slider's box lies a gap from the title and from the field; the
  // track widget takes the thumb's overhang on both sides.
  const int overhang = ZrSlider::kThumbOverhang;
  EXPECT_EQ(track.left() + overhang, ZrSlider::kTitleWidth + ZrSlider::kGap);
  EXPECT_EQ(s->field().width(), ZrSlider::kFieldWidth);
  EXPECT_EQ(s->field().geometry().left(), track.right() + 1 - overhang + ZrSlider::kGap);
  EXPECT_EQ(s->field().geometry().right(), 599);
  EXPECT_EQ(slider(range(0, 100, 50, QStringLiteral("ValToStr_021")))->field().width(), ZrSlider::kNarrowFieldWidth);
}

// Rows of one group take the same slot for their values: a level's narrow
// box is centred in it, and every track ends at one x.
TEST_F(SliderTest, SlidersOfAGroupEndTheirTracksAtOneX) {
  std::vector<ZrSlider*> group;
  int y = 20;
  for (const char* key : {"ValToStr_140", "ValToStr_021", ""}) {
    ZrSliderSettings settings = range(0, 100, 50, QString::fromLatin1(key));
    settings.valueSlot = ZrSlider::kFieldWidth;
    group.push_back(place<ZrSlider>(settings, y));
    y += 40;
  }
  for (ZrSlider* s : group) {
    SCOPED_TRACE(s->displayText().toStdString());
    EXPECT_EQ(s->track().geometry().right(), group.front()->track().geometry().right());
    EXPECT_EQ(s->field().geometry().center().x(), group.front()->field().geometry().center().x());
  }
  EXPECT_EQ(group[1]->field().width(), ZrSlider::kNarrowFieldWidth);
}

TEST_F(SliderTest, ADragReportsTheRawValueAndKeepsItRounded) {
  ZrSlider* s = slider(range(0, 100, 0));
  SliderTrack& track = s->track();
  // A point between two whole values.
  const int x = static_cast<int>(track.positionOf(30.5));
  const double raw = track.valueAt(x);
  ASSERT_NE(raw, std::round(raw));
  QTest::mousePress(&track, Qt::LeftButton, {}, QPoint(x, track.height() / 2));
  QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(x, track.height() / 2));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], raw);
  EXPECT_EQ(s->value(), std::round(raw));
  EXPECT_EQ(s->field().text(), QString::number(std::round(raw)));
}

TEST_F(SliderTest, TheWheelStepsByOneInsideTheRange) {
  ZrSlider* s = slider(range(0, 100, 100));
  wheel(*s, 120);  // up, at max
  EXPECT_TRUE(reports.empty());
  wheel(*s, -120);
  EXPECT_EQ(reports, std::vector<double>{99});
  wheel(*s, 120);
  EXPECT_EQ(reports, (std::vector<double>{99, 100}));
  s->setValue(0);
  reports.clear();
  wheel(*s, -120);  // down, at min
  wheel(*s, 0, QPoint(0, 0));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(s->value(), 0);
}

TEST_F(SliderTest, TheFieldTakesNumberCharactersUpToTheMaximumsLength) {
  ZrSlider* s = slider(range(0, 100, 5));
  type(s->field(), QStringLiteral("1a2b3.456"));
  EXPECT_EQ(s->field().text(), "123.4");
  ZrSlider* signedRange = place<ZrSlider>(range(-20, 20, 5), 60);
  type(signedRange->field(), QStringLiteral("-12.345"));
  EXPECT_EQ(signedRange->field().text(), "-12.3");
}

TEST_F(SliderTest, TabCommitsTheTypedValueClampedToTheRange) {
  ZrSlider* s = slider(range(0, 100, 5));
  neighbour();
  type(s->field(), QStringLiteral("150"));
  tabAway(s->field());
  EXPECT_FALSE(s->field().hasFocus());
  EXPECT_EQ(reports, std::vector<double>{100});
  EXPECT_EQ(s->value(), 100);
  EXPECT_EQ(s->field().text(), "100");
}

TEST_F(SliderTest, ATextThatIsNoWholeNumberIsNotCommitted) {
  ZrSlider* s = slider(range(0, 100, 42));
  neighbour();
  for (const char* text : {"7.5", "-", "--1"}) {
    type(s->field(), QString::fromLatin1(text));
    tabAway(s->field());
    EXPECT_EQ(s->field().text(), "42") << text;
  }
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(s->value(), 42);
  // An empty field counts as 0.
  type(s->field(), QString());
  QTest::keyClick(&s->field(), Qt::Key_Backspace);
  tabAway(s->field());
  EXPECT_EQ(reports, std::vector<double>{0});
}

// Switching to another program is no loss of focus: the field keeps the
// text and commits later.
TEST_F(SliderTest, ADeactivatedWindowDoesNotCommit) {
  ZrSlider* s = slider(range(0, 100, 42));
  type(s->field(), QStringLiteral("77"));
  QWidget other;
  other.setGeometry(900, 0, 100, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(s->field().text(), "77");
  navigator.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
  neighbour()->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(reports, std::vector<double>{77});
}

TEST_F(SliderTest, AnOwnerUpdateLeavesTheTextBeingTyped) {
  ZrSlider* s = slider(range(0, 100, 42));
  type(s->field(), QStringLiteral("7"));
  s->setValue(60);
  EXPECT_EQ(s->field().text(), "7");
  EXPECT_EQ(s->track().value(), 60);
  neighbour()->setFocus(Qt::MouseFocusReason);
  s->setValue(61);
  EXPECT_EQ(s->field().text(), "61");
}

ZrAlgorithmSliderSettings parameter(double min, double max, double value, double step, QString codeing = {}) {
  ZrAlgorithmSliderSettings settings;
  settings.title = QStringLiteral("Gain");
  settings.min = min;
  settings.max = max;
  settings.value = value;
  settings.step = step;
  settings.codeing = std::move(codeing);
  settings.moduleName = QStringLiteral("AMP");
  return settings;
}

TEST_F(SliderTest, AnEffectSliderSnapsOnlyToAFewSteps) {
  ZrAlgorithmSlider* snapped = algorithm(parameter(0, 10, 0, 1));
  EXPECT_EQ(snapped->track().divisions(), 10);
  drag(snapped->track(), 0, {3.4});
  EXPECT_EQ(reports, std::vector<double>{3});
  EXPECT_EQ(snapped->track().value(), 3);

  ZrAlgorithmSlider* continuous = place<ZrAlgorithmSlider>(parameter(-12, 12, 0, 1), 60);
  EXPECT_EQ(continuous->track().divisions(), 0);
}

TEST_F(SliderTest, AnEffectSliderReportsEachWholeStepOfADrag) {
  ZrAlgorithmSlider* s = algorithm(parameter(0, 1, 0.2, 0.1));
  EXPECT_EQ(s->field().text(), "0.2");
  drag(s->track(), 0.2, {0.3, 0.4});
  EXPECT_EQ(reports, (std::vector<double>{0.3, 0.4}));
  EXPECT_EQ(s->value(), 0.4);
  EXPECT_EQ(s->field().text(), "0.4");
}

TEST_F(SliderTest, AnEffectSliderReportsNothingForLessThanAStep) {
  ZrAlgorithmSlider* s = algorithm(parameter(0, 100, 50, 1));
  SliderTrack& track = s->track();
  // Half a step right of 50 still rounds to 50.
  QTest::mousePress(&track, Qt::LeftButton, {}, pointFor(track, 50.3));
  QTest::mouseRelease(&track, Qt::LeftButton, {}, pointFor(track, 50.3));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(s->value(), 50);
}

TEST_F(SliderTest, ADragWhileTypingReportsTheTypedValueLast) {
  ZrAlgorithmSlider* s = algorithm(parameter(0, 100, 10, 1));
  type(s->field(), QStringLiteral("77"));
  drag(s->track(), 30, {});
  EXPECT_FALSE(s->field().hasFocus());
  EXPECT_EQ(reports, (std::vector<double>{30, 77}));
  EXPECT_EQ(s->value(), 77);
}

TEST_F(SliderTest, AnEffectSliderWheelsByTheRangeOrByTheStepUnrounded) {
  ZrAlgorithmSlider* wide = algorithm(parameter(0, 1000, 500, 1));
  wheel(*wide, 0, QPoint(0, 3));  // a touchpad's 3 pixels up
  EXPECT_EQ(reports.back(), 530);
  wheel(*wide, -120);  // a notch down: 20 units, held to 10
  EXPECT_EQ(reports.back(), 430);

  ZrAlgorithmSlider* fine = place<ZrAlgorithmSlider>(parameter(0, 10, 5, 0.01), 60);
  wheel(*fine, 0, QPoint(0, 3));
  EXPECT_NEAR(reports.back(), 5.1, 1e-9);
  ZrAlgorithmSlider* whole = place<ZrAlgorithmSlider>(parameter(0, 100, 50, 1), 100);
  wheel(*whole, 120);
  EXPECT_EQ(reports.back(), 51);
  EXPECT_EQ(whole->field().text(), "51");
}

TEST_F(SliderTest, AnEffectSliderCommitsTheTypedTextByItsKeyRoundedToTheStep) {
  ZrAlgorithmSlider* s = algorithm(parameter(0, 10, 5, 0.1, QStringLiteral("ValToStr_040")));
  neighbour();
  EXPECT_EQ(s->field().text(), "5.0ms");
  type(s->field(), QStringLiteral("7.26"));
  tabAway(s->field());
  EXPECT_EQ(reports, std::vector<double>{7.3});
  EXPECT_EQ(s->field().text(), "7.3ms");
  type(s->field(), QStringLiteral("-3"));
  tabAway(s->field());
  EXPECT_EQ(reports.back(), 0);
}

// "120Hz" of the low cut reads back as 0: leaving the field as it was shown
// (typed over with its own text, too) must not throw the value to the
// minimum ("Off").
TEST_F(SliderTest, LeavingAUnitTextAsShownKeepsTheValue) {
  ZrAlgorithmSlider* s = algorithm(parameter(19, 500, 120, 1, QStringLiteral("ValToStr_022")));
  neighbour();
  EXPECT_EQ(s->field().text(), "120Hz");
  type(s->field(), QStringLiteral("120Hz"));
  tabAway(s->field());
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(s->value(), 120);
  EXPECT_EQ(s->field().text(), "120Hz");
}

TEST_F(SliderTest, AnEffectSliderWritesAndTypesInItsModulesColour) {
  ZrAlgorithmSlider* s = algorithm(parameter(0, 100, 50, 1));
  const QColor colour = QColor::fromRgba(getProgressColor(u"AMP").back());
  EXPECT_EQ(s->field().cursorColour(), colour);
  EXPECT_EQ(s->field().palette().color(QPalette::Text), colour);
}

TEST_F(SliderTest, AnEffectSliderOutOfRangeBecomesTheMinimum) {
  EXPECT_EQ(algorithm(parameter(-12, 12, 30, 1))->value(), -12);
}

// The three controls with a value field, each over 0 to 100 in whole steps
// (at 60 unless told), as the user meets them: a settings row, an effect
// parameter, an EQ band; and the owner's rebuild of each.
struct TypedControl {
  const char* name;
  std::function<SliderControl*(SliderTest&, double)> make;
  std::function<void(SliderControl&, double)> setValue;
  SliderControl* operator()(SliderTest& t, double value = 60) const { return make(t, value); }
};

template <class Slider>
void rebuild(SliderControl& control, double value) {
  static_cast<Slider&>(control).setValue(value);
}

const std::vector<TypedControl> kTypedControls{
    {"settings row", [](SliderTest& t, double value) -> SliderControl* { return t.slider(range(0, 100, value)); },
     rebuild<ZrSlider>},
    {"effect parameter",
     [](SliderTest& t, double value) -> SliderControl* { return t.algorithm(parameter(0, 100, value, 1)); },
     rebuild<ZrAlgorithmSlider>},
    {"EQ band",
     [](SliderTest& t, double value) -> SliderControl* {
       EQSliderSettings band;
       band.min = 0;
       band.max = 100;
       band.step = 1;
       band.value = value;
       band.width = 80;
       band.height = 30;
       band.alignment = EQSliderAlignment::UpAndDown;
       return t.place<EQSliderWidget>(std::move(band), 20);
     },
     rebuild<EQSliderWidget>},
};

void clickInto(ZrTextField& field) {
  QTest::mouseClick(&field, Qt::LeftButton, {}, field.rect().center());
  ASSERT_TRUE(field.hasFocus());
}

// A value that the field would show as it shows the value now is no new
// value: clicked into and left again, or given the shown value once more
// (or one the range clamps or the step rounds to it), the field reports
// nothing and shows the value, however it is left. An owner's rebuild under
// a field clicked into but not typed in is no typing either.
TEST_F(SliderTest, AFieldLeftWithTheValueItShowsReportsNothing) {
  enum class Leave { byReturn, byEnter, byTab, byClickElsewhere };
  const char* const leaveNames[] = {"Return", "Enter", "Tab", "a click elsewhere"};
  const struct {
    const char* name;
    double value;
    const char* typed;  // null: nothing typed
    std::optional<double> rebuiltTo;
  } cases[] = {
      {"nothing typed", 60, nullptr, std::nullopt},
      {"the shown value typed", 60, "60", std::nullopt},
      {"a value rounding to it", 60, "60.4", std::nullopt},
      {"a value clamped to it", 100, "150", std::nullopt},
      {"nothing typed over a rebuild", 60, nullptr, 70},
  };
  for (const TypedControl& control : kTypedControls) {
    for (const auto& c : cases) {
      for (const Leave leave : {Leave::byReturn, Leave::byEnter, Leave::byTab, Leave::byClickElsewhere}) {
        SCOPED_TRACE(std::string(control.name) + ", " + c.name + ", left by " + leaveNames[static_cast<int>(leave)]);
        reports.clear();
        SliderControl* s = control(*this, c.value);
        QLineEdit* other = neighbour();
        clickInto(s->field());
        if (c.typed != nullptr) {
          s->field().selectAll();
          QTest::keyClicks(&s->field(), QString::fromLatin1(c.typed));
        }
        if (c.rebuiltTo) control.setValue(*s, *c.rebuiltTo);
        switch (leave) {
          case Leave::byReturn:
            QTest::keyClick(&s->field(), Qt::Key_Return);
            break;
          case Leave::byEnter:
            QTest::keyClick(&s->field(), Qt::Key_Enter, Qt::KeypadModifier);
            break;
          case Leave::byTab:
            tabAway(s->field());
            break;
          case Leave::byClickElsewhere:
            QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
            break;
        }
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(s->track().value(), c.rebuiltTo.value_or(c.value));
        EXPECT_EQ(s->field().text(), s->displayText());
        delete s;
        delete other;
      }
    }
  }
}

// Return and the keypad's Enter apply what was typed at once, as Tab does,
// and leave the field focused with its text selected, as a spin box does:
// the next number typed replaces it instead of going on after it.
TEST_F(SliderTest, ReturnAndEnterCommitKeepTheFocusAndTheNextNumberReplacesTheText) {
  for (const TypedControl& control : kTypedControls) {
    for (const auto& [keyName, key, modifiers] : kSubmitKeys) {
      SCOPED_TRACE(std::string(control.name) + ", " + keyName);
      reports.clear();
      SliderControl* s = control(*this);
      clickInto(s->field());
      s->field().selectAll();
      QTest::keyClicks(&s->field(), QStringLiteral("45"));
      QTest::keyClick(&s->field(), key, modifiers);
      EXPECT_EQ(reports, std::vector<double>{45});
      EXPECT_EQ(s->track().value(), 45);
      EXPECT_EQ(s->field().text(), s->displayText());
      EXPECT_TRUE(s->field().hasFocus());
      EXPECT_EQ(s->field().selectedText(), s->displayText());
      // The owner's rebuild with the value it was given keeps the selection.
      control.setValue(*s, 45);
      QTest::keyClicks(&s->field(), QStringLiteral("3"));
      QTest::keyClick(&s->field(), key, modifiers);
      EXPECT_EQ(reports, (std::vector<double>{45, 3}));
      EXPECT_EQ(s->track().value(), 3);
      EXPECT_EQ(s->field().text(), s->displayText());
      // Return over the value shown selects it again and reports nothing.
      QTest::keyClick(&s->field(), key, modifiers);
      EXPECT_EQ(s->field().selectedText(), s->displayText());
      EXPECT_EQ(reports.size(), 2u);
      delete s;
    }
  }
}

// Escape takes back what was typed and keeps the focus; over a field that
// shows the value it goes on to the window (a dialog closing on it).
TEST_F(SliderTest, EscapeShowsTheValueAgainAndThenGoesOnToTheWindow) {
  struct EscapeWatch : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++seen;
      return false;
    }
  };
  for (const TypedControl& control : kTypedControls) {
    SCOPED_TRACE(control.name);
    reports.clear();
    SliderControl* s = control(*this);
    EscapeWatch window;
    home->installEventFilter(&window);
    const QString shown = s->field().text();
    type(s->field(), QStringLiteral("45"));
    QTest::keyClick(&s->field(), Qt::Key_Escape);
    EXPECT_EQ(s->field().text(), shown);
    EXPECT_TRUE(s->field().hasFocus());
    EXPECT_EQ(window.seen, 0);
    QTest::keyClick(&s->field(), Qt::Key_Escape);
    EXPECT_EQ(window.seen, 1);
    EXPECT_TRUE(reports.empty());
    home->removeEventFilter(&window);
    delete s;
  }
}

}  // namespace
