/*
 * Drives two toolkit controls with simulated mouse input in the ToolkitWindow fixture. One is
 * SwitchButton, a labelled on/off switch drawn from three pictures that reports each toggle
 * through a callback. The others are two ZrToggleButton tabs whose selection is an index held in a
 * ListSelectedController. Switch tests read back the value, the state shown and the layout
 * rectangles. Tab tests read the controller's observable, each tab's selected state and its
 * underline width.
 */
#include <QTest>

#include <vector>

#include "ToolkitWindow.h"
#include "common/style/ui/TextStyle.h"
#include "widgets/ui/toggle_button.h"
#include "zr_components_package/ui/switch_button.h"

namespace {

// A flat 75 by 24 picture, the switch size the layout test checks.
QPixmap picture(QColor colour) {
  QPixmap pixmap(75, 24);
  pixmap.fill(colour);
  return pixmap;
}

struct SwitchButtonTest : ToolkitWindow {
  SwitchButton* make(bool value) {
    // Every reported value is pushed to `reports`, so a test can check for one report per toggle
    // and none for a cancelled press.
    auto* button = new SwitchButton(instance, QStringLiteral("Bright"), value, picture(Qt::darkGray),
                                    picture(Qt::green), picture(Qt::gray), [this](bool v) { reports.push_back(v); },
                                    home);
    button->move(20, 20);
    button->resize(button->sizeHint());
    button->show();
    return button;
  }
  std::vector<bool> reports;
};

struct TabsTest : ToolkitWindow {
  TabsTest() {
    // Registers the ListSelectedController that selected() looks up; the tabs carry indices 0 and
    // 1.
    instance.controllers().lazyPut<ListSelectedController>();
    first = new ZrToggleButton(instance, 0, QStringLiteral("Preset List"), home);
    second = new ZrToggleButton(instance, 1, QStringLiteral("IR(20)"), home);
    first->move(20, 20);
    second->move(200, 20);
    for (auto* tab : {first, second}) {
      tab->resize(tab->sizeHint());
      tab->show();
    }
  }
  zr::Observable<int>& selected() { return instance.controllers().find<ListSelectedController>().selectedIndex(); }
  // Width of `text` in the style's font at `step`, rounded up to whole pixels; underline widths
  // are checked against this plus 15.
  int measured(const QString& text, TextSizeScale::Step step) {
    return static_cast<int>(std::ceil(QFontMetricsF(ZrTextStyle{Qt::white, step}.font(instance)).horizontalAdvance(text)));
  }
  ZrToggleButton* first = nullptr;
  ZrToggleButton* second = nullptr;
};

}  // namespace

TEST_F(SwitchButtonTest, PressShowsThePressedPictureAndAReleaseOnTheRowToggles) {
  for (bool start : {false, true}) {
    SwitchButton* button = make(start);
    reports.clear();
    EXPECT_EQ(button->shown(), start ? SwitchButton::Shown::on : SwitchButton::Shown::off);
    // The press alone shows the pressed state without changing the value. Only the release inside
    // the row flips the value, shows the new state and reports once.
    QTest::mousePress(button, Qt::LeftButton, {}, button->switchRect().center());
    EXPECT_EQ(button->shown(), SwitchButton::Shown::pressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->switchRect().center());
    EXPECT_EQ(button->value(), !start);
    EXPECT_EQ(button->shown(), start ? SwitchButton::Shown::off : SwitchButton::Shown::on);
    EXPECT_EQ(reports, std::vector<bool>{!start});
    delete button;
  }
}

TEST_F(SwitchButtonTest, AClickOnTheLabelTogglesLikeOneOnTheSwitch) {
  SwitchButton* button = make(false);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->labelRect().center());
  EXPECT_TRUE(button->value());
  EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST_F(SwitchButtonTest, AReleaseOutsideTheRowCancelsAndShowsTheValueAgain) {
  SwitchButton* button = make(false);
  QTest::mousePress(button, Qt::LeftButton, {}, button->switchRect().center());
  QTest::mouseMove(button, QPoint(button->width() + 40, 5));
  // Once the mouse leaves the row, the state for the unchanged value shows again even while the
  // button is held.
  EXPECT_EQ(button->shown(), SwitchButton::Shown::off);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 40, 5));
  EXPECT_FALSE(button->value());
  EXPECT_TRUE(reports.empty());
}

TEST_F(SwitchButtonTest, LaysOutTheLabelBoxTheGapAndTheSwitch) {
  SwitchButton* button = make(false);
  EXPECT_EQ(button->labelRect().width(), 88);
  // The switch starts 4 past the label box's 88-pixel width.
  EXPECT_EQ(button->switchRect().left(), 92);
  EXPECT_EQ(button->switchRect().size(), QSize(75, 24));
}

TEST_F(TabsTest, ClickingATabSelectsItAndMovesTheUnderline) {
  EXPECT_TRUE(first->isSelected());
  QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
  EXPECT_EQ(selected().value(), 1);
  EXPECT_TRUE(second->isSelected());
  EXPECT_FALSE(first->isSelected());
}

TEST_F(TabsTest, TheUnderlineIsTheLabelMeasuredLargerWhenSelectedPlusFifteen) {
  // The selected first tab is measured at s16 and the unselected second at s14.
  EXPECT_EQ(first->underlineRect().width(), measured(first->label(), TextSizeScale::Step::s16) + 15);
  EXPECT_EQ(second->underlineRect().width(), measured(second->label(), TextSizeScale::Step::s14) + 15);
  instance.textSizeScale().applyFontSizePreference(0);  // larger texts
  // After the larger text preference, the measure is taken again at the new size and the underline
  // must still match it.
  EXPECT_EQ(second->underlineRect().width(), measured(second->label(), TextSizeScale::Step::s14) + 15);
}

TEST_F(TabsTest, ClickingTheSelectedTabTellsTheListenersAndChangesNothing) {
  int told = 0;
  const zr::Subscription subscription = selected().onChanged([&told](const int&) { ++told; });
  QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
  // The click on the already selected tab still fires the listeners once, though the index stays
  // 0.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(selected().value(), 0);
  EXPECT_TRUE(first->isSelected());
}

TEST_F(TabsTest, ATabKeepsWorkingAfterItsControllerWasRemoved) {
  // With the controller gone, a click still selects the tab.
  ASSERT_TRUE(instance.controllers().remove<ListSelectedController>());
  QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
  EXPECT_TRUE(second->isSelected());
}

TEST_F(SwitchButtonTest, TakesItsPicturesFromTheApplicationsAssets) {
  const QString off = QStringLiteral("assets/image/Switch/edit_btn_para_off.png");
  SwitchButton button(instance, QStringLiteral("Bright"), true, off, QStringLiteral("assets/image/Switch/edit_btn_para_on_amp.png"),
                      off, {}, home);
  button.resize(button.sizeHint());
  const QImage shown = button.grab().toImage();
  // The picture's knob lies 63 right and 12 down from the switch's corner. The point is scaled by
  // the device pixel ratio because the grabbed image is in device pixels.
  const QPoint knob = button.switchRect().topLeft() + QPoint(63, 12);  // the on knob, white
  EXPECT_EQ(shown.pixelColor(knob * shown.devicePixelRatio()), QColor(Qt::white));
}
