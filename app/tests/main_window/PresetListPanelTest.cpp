// The librarian on screen, driven as a user would, against the real
// library and its stateful virtual device: layout, clicks, keys, manage
// mode, reordering, the menu, renames and styles, and the prompt.

#include <iostream>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "../support/CaseName.h"
#include "LibrarianFixture.h"
#include "common/EventBus/ZrEvents.h"
#include "common/style/zr_functions.h"
#include "pages/main_window/ZrAppBar.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "virtual/VirtualBytes.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "widgets/ui/ZrReorderableListView.h"
#include "widgets/ui/toggle_button.h"

namespace zr::test {
namespace {

using Bodies = std::vector<std::vector<uint8_t>>;

// Reads up to count little-endian 32-bit words from the front of a message body, word i at byte
// offset 4*i. The size check stops at the last whole word, so a 6-byte body asked for 2 yields one
// value and an empty body yields none; callers that index the result with .at(0) or [1] rely on
// the body being long enough.
std::vector<int32_t> ints(const std::vector<uint8_t>& body, int count) {
  std::vector<int32_t> out;
  for (int i = 0; i < count && body.size() >= static_cast<std::size_t>(4 * (i + 1)); ++i) {
    out.push_back(zr::virt::readLe32(body, static_cast<std::size_t>(4 * i)));
  }
  return out;
}

// Collects bytes from offset up to the first zero byte or the end of the body, whichever comes
// first, so an unterminated text runs to the end and an offset at or past the end gives an empty
// string. The tests read names and styles at offset 8, after the two words that ints decodes.
std::string textAt(const std::vector<uint8_t>& body, std::size_t offset) {
  std::string out;
  for (std::size_t i = offset; i < body.size() && body[i] != 0; ++i) out.push_back(static_cast<char>(body[i]));
  return out;
}

// ---- layout ---------------------------------------------------------------------------

struct SizeCase {
  // Names the case; width and height are the window size the fixture is built with.
  const char* what;
  int width;
  int height;
};

class Layout : public ConnectedLibrarian, public ::testing::WithParamInterface<SizeCase> {
 protected:
  // GetParam is readable in a parameterized fixture's constructor, so the whole window is laid out
  // at the case's size before the test body runs.
  Layout() : ConnectedLibrarian(QSize(GetParam().width, GetParam().height)) {}
};

TEST_P(Layout, KeepsTheFixedColumnsAndGivesTheRestToTheRightColumn) {
  const QSize window(GetParam().width, GetParam().height);
  EXPECT_EQ(page->size(), window);
  EXPECT_EQ(page->appBar()->geometry(), QRect(0, 0, window.width(), ZrAppBar::kHeight));
  // The divider sits at y 70 and is one pixel tall, which is why every column below starts at y
  // 71.
  EXPECT_EQ(page->divider()->geometry(), QRect(0, 70, window.width(), 1));
  // The list column keeps a fixed 300-pixel width, and the panel is inset 10 pixels on each side
  // inside it: 280 wide, and 20 shorter than the column.
  EXPECT_EQ(page->listColumn()->geometry(), QRect(0, 71, 300, window.height() - 71));
  EXPECT_EQ(panel().geometry(), QRect(10, 10, 280, window.height() - 71 - 20));
  EXPECT_EQ(page->separator()->geometry(), QRect(300, 81, 2, window.height() - 71 - 20));
  // The right column takes all the width left after the list column and the 2-pixel separator:
  // 1098 for the 1400-wide window, 1698 for the 2000-wide one.
  EXPECT_EQ(page->rightColumn()->geometry(), QRect(302, 71, window.width() - 302, window.height() - 71));
  EXPECT_EQ(page->chainEditor()->height(), 250);
  // The model editor gets the height left after 16, 50 and the 250-pixel chain editor: 740 - 71 -
  // 16 - 50 - 250 = 353 for the smallest window, 813 for the large one.
  EXPECT_EQ(page->modelEditor()->height(), window.height() - 71 - 16 - 50 - 250);
  // The logo at the left edge, the menu button 10 from the right one.
  EXPECT_EQ(page->appBar()->logo()->geometry(), QRect(5, 15, 220, 40));
  // In Qt, right() is x + width - 1, so right() equal to width - 11 leaves exactly 10 free pixels
  // up to the window's edge.
  EXPECT_EQ(page->appBar()->menuButton()->geometry().right(), window.width() - 11);
  // The same 10-pixel gap between the drum panel and the menu button: right() + 1 is the first
  // pixel past the panel, and 10 more reach the button's x.
  EXPECT_EQ(page->appBar()->drumPanel()->geometry().right() + 11, page->appBar()->menuButton()->x());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Layout,
                         ::testing::Values(SizeCase{"Smallest", 1400, 740}, SizeCase{"Large", 2000, 1200}),
                         CaseName{});

// ---- selecting ------------------------------------------------------------------------

class Panel : public ConnectedLibrarian {};

TEST_F(Panel, ShowsTheDevicesPresetsWithTheDevicesCurrentOneSelected) {
  // All 240 rows are present; the first row's label is "01-A", and the device's current row is
  // both selected and checked. Opening the list must send no switch.
  EXPECT_EQ(panel().listView()->itemCount(), 240);
  ZrPresetItem* first = panel().rowAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->props().number, "01-A");
  EXPECT_EQ(first->props().name, model().presetList[0].name);
  EXPECT_TRUE(first->props().selected);
  EXPECT_TRUE(first->props().checked);
  EXPECT_FALSE(panel().rowAt(1)->props().selected);
  EXPECT_EQ(panel().listView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(switchesSent().empty());
}

TEST_F(Panel, AClickSwitchesTheDeviceAndTheListFollowsItsAnswer) {
  // A click sends the switch at once and blocks input until the device answers; after 300 ms the
  // device, the model and the row all agree on 3.
  clickRow(3);
  EXPECT_EQ(switchesSent(), std::vector<int>{3});
  EXPECT_FALSE(panel().inputReady());
  EXPECT_TRUE(panel().listView()->hasFocus());
  advance(300);
  EXPECT_EQ(device().snapshot().currentIndex(), 3);
  EXPECT_EQ(model().currentPresetIndex, 3);
  EXPECT_TRUE(panel().inputReady());
  EXPECT_TRUE(panel().rowAt(3)->props().selected);
  EXPECT_FALSE(panel().rowAt(0)->props().selected);
}

TEST_F(Panel, AClickOnTheSelectedRowOnlyClearsTheTicks) {
  // With row 0 selected, the Control-click ticks 0 and 2. A plain click on the row the device
  // already plays only clears the ticks and sends nothing.
  clickRow(2, Qt::ControlModifier);
  ASSERT_EQ(panel().selectedRows(), (std::vector<int>{0, 2}));
  clickRow(0);
  EXPECT_TRUE(panel().selectedRows().empty());
  EXPECT_TRUE(switchesSent().empty());
}

TEST_F(Panel, AClickWhileASwitchIsUnansweredIsRefusedAndAcceptedASecondLater) {
  // The switch command is silenced, so the device never answers the first click and input stays
  // blocked.
  device().addFault(zr::virt::ScriptedFault::silent(
      {ZrModelPresetControl::kPresetValueAddress, static_cast<uint32_t>(ZrModelPresetControl::kCurrentPreset)}));
  clickRow(3);
  advance(300);
  ASSERT_FALSE(panel().inputReady());
  // This click, 300 ms after the first, is refused and starts the step timer; input comes back
  // between 990 and 1010 ms after it, about a second later.
  clickRow(5);
  EXPECT_EQ(switchesSent(), std::vector<int>{3});
  EXPECT_TRUE(panel().stepTimerSet());
  advance(990);
  EXPECT_FALSE(panel().inputReady());
  advance(20);
  EXPECT_TRUE(panel().inputReady());
  clickRow(5);
  // It goes once the device is read back playing 3.
  EXPECT_EQ(switchesSent(), std::vector<int>{3});
  advance(6000);
  EXPECT_EQ(switchesSent(), (std::vector<int>{3, 5}));
}

TEST_F(Panel, APresetChosenOnTheDeviceMovesTheSelectionAndScrollsWithoutACommand) {
  // The device chooses preset 120 itself; within 800 ms the window's selection follows without
  // sending any command.
  device().select(120);
  advance(800);
  EXPECT_EQ(controller().selectedIndex.value(), 120);
  EXPECT_TRUE(switchesSent().empty());
  QScrollBar* bar = panel().listView()->verticalScrollBar();
  // Each row is taken as 34 pixels tall, so row 120 spans 4080 to 4114, and the viewport, from the
  // scroll value to value plus its height, must cover that whole span.
  const int top = 120 * 34;
  EXPECT_LE(bar->value(), top);
  EXPECT_GE(bar->value() + panel().listView()->viewport()->height(), top + 34);
  ASSERT_NE(panel().rowAt(120), nullptr);
  EXPECT_TRUE(panel().rowAt(120)->props().selected);
}

TEST_F(Panel, ControlAndShiftClicksTickWithinTheSearch) {
  // Names holding "5": the bank's fifth round (64 to 79, "Clean Sparkle 5"
  // ...) and its fifteenth (224 to 239); the selected preset (0) is not
  // among them.
  controller().searchText.set(QStringLiteral("5"));
  clickRow(2, Qt::ShiftModifier);
  EXPECT_EQ(panel().selectedRows(), std::vector<int>{66});  // no range from a row not shown
  // A plain click on filtered row 0 switches to preset 64, which becomes the anchor for the next
  // Shift-click.
  clickRow(0);
  advance(300);
  ASSERT_EQ(controller().selectedIndex.value(), 64);
  clickRow(3, Qt::ShiftModifier);
  // The Shift range runs from the anchor, 64, to filtered row 3, which is preset 67.
  EXPECT_EQ(panel().selectedRows(), (std::vector<int>{64, 65, 66, 67}));
  clickRow(5, Qt::ControlModifier);
  clickRow(5, Qt::ControlModifier);
  EXPECT_EQ(panel().selectedRows(), (std::vector<int>{64, 65, 66, 67, 69}));
  // Of all these clicks, only the plain one switched the device; ticks never send a switch.
  EXPECT_EQ(switchesSent(), std::vector<int>{64});
}

// A row's texts are cut only where they must be, and then visibly: a style
// takes its box up to the drag handle (no room is kept for an arrow that is
// not drawn: "Country" shows whole), a longer one and a name too long for
// its room, in manage mode too, end in an ellipsis.
TEST_F(Panel, ARowCutsItsTextsOnlyWithAnEllipsisAndClearOfTheHandle) {
  // Sixteen wide letters, so the name overflows its room in both modes and must end in an
  // ellipsis.
  const QString longName = QStringLiteral("WWWWWWWWWWWWWWWW");
  ASSERT_TRUE(model().presetRename(3, longName));
  advance(300);
  // The same checks run in the plain list and then in manage mode; the manage button is clicked
  // only on the second pass, and the mode stays on for its checks.
  for (const bool manage : {false, true}) {
    SCOPED_TRACE(manage ? "manage mode" : "list");
    if (manage) QTest::mouseClick(panel().manageButton(), Qt::LeftButton);
    ASSERT_EQ(controller().manageMode.value(), manage);
    ZrPresetItem* row = panel().rowAt(3);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->props().name, longName);
    const QString drawn = row->drawnName();
    // U+2026 is the horizontal ellipsis character.
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    auto* style = row->styleBox()->findChild<DropdownSearch<QString>*>();
    ASSERT_NE(style, nullptr);
    // The handle and the row are siblings in the list's viewport.
    if (QWidget* handle = panel().listView()->dragHandle(3)) {
      // The style text's right edge, mapped into the handle's parent, must stay left of where the
      // handle's lines begin, its x plus the inset.
      EXPECT_LT(style->mapTo(handle->parentWidget(), style->textRect().topRight()).x(),
                handle->x() + ZrReorderableListView::kHandleLinesInset);
    }
    // Every style name is either drawn whole or ends in the ellipsis: a text cut without the mark
    // fails.
    for (const QString& name : styleNameList()) {
      style->setSelectedItem(name);
      const QString drawn = style->drawnText();
      EXPECT_TRUE(drawn == name || drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    }
    style->setSelectedItem(QStringLiteral("Country"));
    EXPECT_EQ(style->drawnText(), QStringLiteral("Country"));
  }
}

// Pointing at a row's style, or just above its drag handle where the style's
// box still lies, shows the style's arrow: the style stays readable, a
// short one whole ("Rock" was cut to "R...").
TEST_F(Panel, PointingAtAStyleOrBesideItsHandleKeepsAShortStyleWhole) {
  ZrPresetItem* row = panel().rowAt(2);
  ASSERT_NE(row, nullptr);
  auto* field = row->styleBox()->findChild<DropdownSearchField*>();
  auto* style = row->styleBox()->findChild<DropdownSearch<QString>*>();
  ASSERT_NE(field, nullptr);
  ASSERT_NE(style, nullptr);
  QWidget* window = row->window();
  // The style field's centre is always tried; the point 2 pixels above the middle of the handle is
  // added only when it still falls inside the field.
  std::vector<QPoint> points{field->mapTo(window, field->rect().center())};
  if (QWidget* handle = panel().listView()->dragHandle(2)) {
    const QPoint aboveTheLines = handle->mapTo(window, QPoint(handle->width() / 2, -2));
    if (field->rect().contains(field->mapFrom(window, aboveTheLines))) points.push_back(aboveTheLines);
  }
  for (const QPoint at : points) {
    QTest::mouseMove(window, at);
    // Hover must register at the point first, or the drawn text checked below would be the one
    // without the arrow.
    ASSERT_TRUE(field->isHovered()) << "at " << at.x() << "," << at.y();
    // Short style names must be drawn whole while the arrow is shown; none may lose letters to the
    // arrow's room.
    for (const char* name : {"Rock", "Pop", "Jazz", "Funk", "Folk", "Blues", "Metal"}) {
      style->setSelectedItem(QString::fromLatin1(name));
      EXPECT_EQ(style->drawnText(), QString::fromLatin1(name)) << "at " << at.x() << "," << at.y();
    }
  }
}

// A row's style shows its arrow under the pointer, clear of the drag
// handle's lines, before a drag and on the row dropped after it; the pointer
// on the handle shows none.
TEST_F(Panel, TheStyleArrowStaysClearOfTheHandleAfterADrag) {
  ZrReorderableListView& list = *panel().listView();
  // Checks one row: the pointer on the handle's centre shows no drop-down button; the pointer 4
  // pixels into the style's text shows it, and the button's rect must not overlap the band of the
  // handle's lines, the handle less its inset on each side.
  const auto expectArrowClear = [&](int row, const char* when) {
    QWidget* handle = list.dragHandle(row);
    auto* field = panel().rowAt(row)->styleBox()->findChild<DropdownSearchField*>();
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(field, nullptr);
    QWidget* window = handle->window();
    QTest::mouseMove(window, handle->mapTo(window, handle->rect().center()));
    EXPECT_FALSE(field->isDropDownButtonShown()) << when << ": the pointer on the handle";
    QTest::mouseMove(window, field->mapTo(window, QPoint(field->textRect().left() + 4, field->height() / 2)));
    ASSERT_TRUE(field->isDropDownButtonShown()) << when;
    const QRect button = field->dropDownButtonRect();
    // The button's corner is mapped into the handle's parent, so the arrow and the lines are
    // compared in one coordinate system.
    const QRect arrow(field->mapTo(handle->parentWidget(), button.topLeft()), button.size());
    const QRect lines(handle->x() + ZrReorderableListView::kHandleLinesInset, handle->y(),
                      handle->width() - 2 * ZrReorderableListView::kHandleLinesInset, handle->height());
    EXPECT_FALSE(arrow.intersects(lines)) << when << ": the arrow from " << arrow.left() << " to " << arrow.right()
                                          << ", the handle's lines from " << lines.left();
  };
  expectArrowClear(3, "before the drag");
  // The preset number, not the row, identifies what moved; after the drag and 500 ms it must sit
  // at row 6 before the arrow check is run again there.
  const int32_t moved = panel().rowAt(3)->props().pick.number;
  dragRow(3, 6);
  advance(500);
  ASSERT_EQ(panel().rowAt(6)->props().pick.number, moved) << "the row dropped where the pointer is";
  expectArrowClear(6, "after the drag");
}

TEST_F(Panel, ManageModeTicksOnClickAndNeverSwitches) {
  // In manage mode plain clicks toggle ticks: 4 on, 6 on, 4 off leaves only 6, and no click
  // switches the device. Leaving the mode clears the ticks and hides the toolbar.
  QTest::mouseClick(panel().manageButton(), Qt::LeftButton);
  ASSERT_TRUE(controller().manageMode.value());
  EXPECT_TRUE(panel().toolbar()->isVisible());
  clickRow(4);
  clickRow(6);
  clickRow(4);
  EXPECT_EQ(panel().selectedRows(), std::vector<int>{6});
  EXPECT_TRUE(panel().rowAt(6)->props().checked);
  EXPECT_FALSE(panel().rowAt(0)->props().checked);  // the selected preset shows no tick here
  EXPECT_TRUE(switchesSent().empty());
  QTest::mouseClick(panel().manageButton(), Qt::LeftButton);
  EXPECT_FALSE(controller().manageMode.value());
  EXPECT_TRUE(panel().selectedRows().empty());
  EXPECT_FALSE(panel().toolbar()->isVisible());
}

struct ToolbarCase {
  const char* what;
  std::vector<int> ticked;
  bool copied;
  // Expected enabled states, in the order of the keys checked in the test.
  std::vector<bool> enabled;  // Import, Export, Rename, Copy, Paste, Delete
};

class Toolbar : public ConnectedLibrarian, public ::testing::WithParamInterface<ToolbarCase> {};

TEST_P(Toolbar, EnablesEachButtonByTheTickedCount) {
  QTest::mouseClick(panel().manageButton(), Qt::LeftButton);
  // Setting copyPresetIndex directly stands for an earlier Copy, so Paste's state can be tested
  // with and without it.
  if (GetParam().copied) model().copyPresetIndex = 9;
  // In manage mode each plain click ticks its row.
  for (int p : GetParam().ticked) clickRow(p);
  const char* keys[] = {"Import Preset", "Export Preset", "Rename", "Copy", "Paste", "Delete"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(panel().toolbarButton(QString::fromLatin1(keys[i]))->isEnabled(), GetParam().enabled[i]) << keys[i];
    // Each button's tooltip is its own key.
    EXPECT_EQ(panel().toolbarButton(QString::fromLatin1(keys[i]))->toolTip(), QString::fromLatin1(keys[i]));
  }
}

// Nothing ticked greys every button even when something was copied; one ticked row enables all but
// Paste, which also needs a copy; two ticked rows leave only Import, Export and Delete.
INSTANTIATE_TEST_SUITE_P(
    Cases, Toolbar,
    ::testing::Values(ToolbarCase{"NoneTicked", {}, true, {false, false, false, false, false, false}},
                      ToolbarCase{"OneTickedNothingCopied", {3}, false, {true, true, true, true, false, true}},
                      ToolbarCase{"OneTickedCopied", {3}, true, {true, true, true, true, true, true}},
                      ToolbarCase{"TwoTicked", {3, 4}, true, {true, true, false, false, false, true}}),
    CaseName{});

TEST_F(Panel, TheToolbarCopiesTheTickedRow) {
  QTest::mouseClick(panel().manageButton(), Qt::LeftButton);
  clickRow(7);
  // Copy records the ticked row's index, 7, which is enough to enable Paste.
  QTest::mouseClick(panel().toolbarButton(QStringLiteral("Copy")), Qt::LeftButton);
  EXPECT_EQ(model().copyPresetIndex, 7);
  EXPECT_TRUE(panel().toolbarButton(QStringLiteral("Paste"))->isEnabled());
}

// ---- keys -------------------------------------------------------------------------------

TEST_F(Panel, AnArrowStepsOnPressAndSwitchesOnceOnRelease) {
  // The key is pressed without a release: the selection steps to 1 on the press, but the switch
  // waits for the release.
  pressKey(Qt::Key_Down, false);
  EXPECT_EQ(controller().selectedIndex.value(), 1);
  EXPECT_TRUE(switchesSent().empty());
  releaseKey(Qt::Key_Down);
  EXPECT_EQ(switchesSent(), std::vector<int>{1});
  // The next press waits for the device's answer, and 200 ms more.
  pressKey(Qt::Key_Down);
  EXPECT_EQ(controller().selectedIndex.value(), 1);
  // By 400 ms the device has answered and the 200 ms after it have passed, so the next press steps
  // to 2 and switches.
  advance(400);
  pressKey(Qt::Key_Down);
  EXPECT_EQ(controller().selectedIndex.value(), 2);
  EXPECT_EQ(switchesSent(), (std::vector<int>{1, 2}));
}

TEST_F(Panel, AHeldArrowStepsAtMostEveryHalfSecondAndSwitchesWhereItStops) {
  QWidget* list = panel().listView();
  // One real press, then auto-repeat pairs every 30 ms up to 1200 ms; the last argument marks each
  // pair as an auto-repeat.
  QKeyEvent first(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &first);
  // The window system repeats a held key as release and press pairs.
  for (int t = 30; t <= 1200; t += 30) {
    advance(30);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(list, &up);
    QCoreApplication::sendEvent(list, &down);
  }
  EXPECT_EQ(controller().selectedIndex.value(), 3);  // at 0, 500 and 1000 ms
  EXPECT_TRUE(switchesSent().empty());
  // Only the final, non-repeated release sends a switch, once, to where the held key stopped.
  releaseKey(Qt::Key_Down);
  EXPECT_EQ(switchesSent(), std::vector<int>{3});
}

TEST_F(Panel, ArrowsWrapAndStepOnlyThroughTheSearch) {
  // Up from the first shown row wraps to the last shown one, preset 224, and switches at once.
  controller().searchText.set(QStringLiteral("Clean Sparkle"));  // 0, 16, 32 ... 224
  pressKey(Qt::Key_Up);
  EXPECT_EQ(switchesSent(), std::vector<int>{224});
}

TEST_F(Panel, ArrowsWithNoRowShownDoNothing) {
  // With no row shown, an arrow neither moves the selection nor holds the navigation, and input
  // stays ready.
  controller().searchText.set(QStringLiteral("no such preset"));
  pressKey(Qt::Key_Down);
  EXPECT_TRUE(switchesSent().empty());
  EXPECT_EQ(controller().selectedIndex.value(), 0);
  EXPECT_TRUE(panel().inputReady());
  EXPECT_FALSE(panel().navHeld());
}

TEST_F(Panel, AReleaseBackOnTheDevicesPresetEndsTheNavigation) {
  // Renaming row 0 locally makes it the only row the search shows, so Down wraps onto the device's
  // own preset: no switch, and the navigation ends with no step timer left.
  model().presetList[0].name = QStringLiteral("The current one");
  controller().searchText.set(QStringLiteral("current one"));  // it alone
  pressKey(Qt::Key_Down);
  EXPECT_TRUE(switchesSent().empty());
  EXPECT_FALSE(panel().navHeld());
  EXPECT_TRUE(panel().inputReady());
  EXPECT_FALSE(panel().stepTimerSet());
  // After that, a click on the current row sends nothing, and once the search is cleared a click
  // on row 4 sends exactly one switch.
  clickRow(0);
  controller().searchText.set(QString());
  clickRow(4);
  EXPECT_EQ(switchesSent(), std::vector<int>{4});
}

TEST_F(Panel, LeftAndRightChangeNothing) {
  pressKey(Qt::Key_Left);
  pressKey(Qt::Key_Right);
  EXPECT_EQ(controller().selectedIndex.value(), 0);
  EXPECT_TRUE(panel().inputReady());
  EXPECT_TRUE(switchesSent().empty());
}

TEST_F(Panel, SelectAllTicksTheShownRowsOnThePresetTabOnly) {
  // Three presets get the style Blues and the filter shows only them, so Control-A must tick
  // exactly 2, 5 and 9.
  for (auto& row : model().presetList) row.style = QStringLiteral("Rock");
  for (int p : {2, 5, 9}) model().presetList[static_cast<std::size_t>(p)].style = QStringLiteral("Blues");
  controller().styleFilter.set(QStringLiteral("Blues"));
  pressKey(Qt::Key_A, true, Qt::ControlModifier);
  EXPECT_EQ(panel().selectedRows(), (std::vector<int>{2, 5, 9}));
  // Once the selected tab is 1, Control-A ticks nothing.
  instance().controllers().find<ListSelectedController>().selectedIndex().set(1);
  EXPECT_EQ(panel().tabIndex(), 1);
  pressKey(Qt::Key_A, true, Qt::ControlModifier);
  EXPECT_TRUE(panel().selectedRows().empty());
}

TEST_F(Panel, FocusComesBackToTheListWhileASwitchIsPendingButNotFromTheSearchField) {
  // A focusable widget elsewhere in the window, to see whether the list takes focus back.
  auto* elsewhere = new QLabel(shown.home);
  elsewhere->setFocusPolicy(Qt::StrongFocus);
  elsewhere->show();
  clickRow(3);
  ASSERT_TRUE(panel().listView()->hasFocus());
  // While the switch is pending, focus moved elsewhere is pulled back to the list, but the search
  // field keeps it; after the 300 ms answer, focus moves freely.
  elsewhere->setFocus();
  EXPECT_TRUE(panel().listView()->hasFocus());
  panel().searchField()->setFocus();
  EXPECT_TRUE(panel().searchField()->hasFocus());
  advance(300);
  panel().listView()->setFocus();
  elsewhere->setFocus();
  EXPECT_TRUE(elsewhere->hasFocus());
}

// A preset chosen on the device drops the edits of the one it leaves, but an
// edit made on the new preset before its data arrived is the device's too.
struct DeviceSwitchCase {
  const char* what;
  bool editBefore;  // an edit of the preset the device leaves
  bool editAfter;   // an edit of the new preset, before its data arrived
};

class DeviceSwitch : public ConnectedLibrarian, public ::testing::WithParamInterface<DeviceSwitchCase> {};

TEST_P(DeviceSwitch, ShowsTheNewPresetsEditedFlagAsTheDeviceHasIt) {
  if (GetParam().editBefore) modifyOnDevice();
  device().select(4);
  if (GetParam().editAfter) device().turn(0, 0, 1.0f);
  // The 800 ms let the device's choice and the new preset's data arrive; the edited flag and the "
  // *" suffix then follow the device's flag for the new preset alone, whatever edits the old
  // preset had.
  advance(800);
  ASSERT_EQ(model().currentPresetIndex, 4);
  ASSERT_EQ(controller().selectedIndex.value(), 4);
  ASSERT_TRUE(model().currentPreset);
  EXPECT_EQ(device().snapshot().edited(), GetParam().editAfter);
  EXPECT_EQ(model().currentPreset->edited, GetParam().editAfter ? 1 : 0);
  const QString name = model().presetList[4].name;
  EXPECT_EQ(panel().rowAt(4)->shownName().toStdString(), (GetParam().editAfter ? name + " *" : name).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceSwitch,
                         ::testing::Values(DeviceSwitchCase{"FromAnEditedPreset", true, false},
                                           DeviceSwitchCase{"ThenEditedOnTheDevice", false, true},
                                           DeviceSwitchCase{"FromAnEditedPresetThenEdited", true, true}),
                         CaseName{});

// ---- the prompt -------------------------------------------------------------------------

class ModifiedPreset : public ConnectedLibrarian {
 protected:
  // Each test starts with the device's current preset, row 0, edited and the sent log cleared, so
  // only the test's own messages are counted.
  void SetUp() override {
    ConnectedLibrarian::SetUp();
    modifyOnDevice();
    clearSent();
  }
  zr::Route* prompt() { return topDialog(*shown.navigator); }
  // The index each save names: the first word of each message to the save address.
  std::vector<int> saves() {
    std::vector<int> out;
    for (const auto& body : messagesTo(ZrModelPresetControl::kSaveAddress)) out.push_back(ints(body, 1).at(0));
    return out;
  }
};

TEST_F(ModifiedPreset, TheSelectedRowShowsTheMarkerAndOthersDoNot) {
  EXPECT_EQ(panel().rowAt(0)->shownName(), model().presetList[0].name + " *");
  EXPECT_EQ(panel().rowAt(1)->shownName(), model().presetList[1].name);
}

TEST_F(ModifiedPreset, ContinueSavesThePresetLeftAndSwitchesHalfASecondLater) {
  // Continue saves preset 0 within 20 ms, and the switch to 3 follows only after about half a
  // second more.
  clickRow(3);
  ASSERT_NE(prompt(), nullptr);
  EXPECT_TRUE(switchesSent().empty());
  QTest::mouseClick(dialogButton(prompt(), "confirm"), Qt::LeftButton);
  advance(20);
  EXPECT_EQ(saves(), std::vector<int>{0});
  EXPECT_TRUE(switchesSent().empty());
  advance(500);
  EXPECT_EQ(switchesSent(), std::vector<int>{3});
}

TEST_F(ModifiedPreset, CancelSwitchesAtOnceWithoutSaving) {
  clickRow(3);
  QTest::mouseClick(dialogButton(prompt(), "cancel"), Qt::LeftButton);
  EXPECT_EQ(switchesSent(), std::vector<int>{3});
  EXPECT_TRUE(saves().empty());
}

TEST_F(ModifiedPreset, ClosingThePromptLeavesTheDevicesPresetCurrentAndTheListReady) {
  // Closing the prompt leaves row 0 current and the list ready; the clicked row is forgotten.
  clickRow(3);
  QTest::mouseClick(dialogButton(prompt(), "close"), Qt::LeftButton);
  advance(20);
  EXPECT_EQ(model().currentPresetIndex, 0);
  EXPECT_EQ(controller().selectedIndex.value(), 0);
  EXPECT_TRUE(panel().inputReady());
  // A later arrow saves the preset the device plays, not the clicked one.
  pressKey(Qt::Key_Down);
  ASSERT_NE(prompt(), nullptr);
  QTest::mouseClick(dialogButton(prompt(), "confirm"), Qt::LeftButton);
  advance(520);
  EXPECT_EQ(saves(), std::vector<int>{0});
  EXPECT_EQ(switchesSent(), std::vector<int>{1});
}

TEST_F(ModifiedPreset, AnArrowOpensThePromptAndFurtherArrowsWait) {
  // Up from row 0 opens the prompt; further arrows neither stack a second one (the navigator still
  // holds two routes) nor move the target.
  pressKey(Qt::Key_Up);
  ASSERT_NE(prompt(), nullptr);
  pressKey(Qt::Key_Up);
  pressKey(Qt::Key_Down);
  EXPECT_EQ(shown.navigator->routeCount(), 2);
  QTest::mouseClick(dialogButton(prompt(), "cancel"), Qt::LeftButton);
  // Cancel switches to 239: Up from the first of 240 rows wrapped to the last, unchanged by the
  // later arrows.
  EXPECT_EQ(switchesSent(), std::vector<int>{239});
  EXPECT_TRUE(saves().empty());
}

// ---- rows: menu, rename, style, reorder -----------------------------------------------------

// Row 6 Control-clicked ticks it and the selected row 0; the menu opens on
// `row`.
struct MenuCase {
  const char* what;
  bool ticked;
  bool copied;
  int row;
  // Expected greyed flags, in the order of the entry keys.
  std::vector<bool> greyed;  // Import, Export, Rename, Copy, Paste, Delete
};

class RowMenu : public ConnectedLibrarian, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(RowMenu, GreysTheEntriesThatCannotAct) {
  if (GetParam().copied) model().copyPresetIndex = 1;
  // The Control-click ticks 6 together with the selected row 0. On row 2, which is not ticked, the
  // menu acts on that row alone, so only Paste depends on a copy; on ticked row 6 it acts on two
  // rows and greys Rename, Copy and Paste.
  if (GetParam().ticked) clickRow(6, Qt::ControlModifier);
  std::vector<bool> greyed;
  QStringList keys;
  for (const auto& entry : panel().rowAt(GetParam().row)->menuEntries()) {
    greyed.push_back(entry.greyed);
    keys << entry.key;
  }
  EXPECT_EQ(keys, (QStringList{"Import", "Export", "Rename", "Copy", "Paste", "Delete"}));
  EXPECT_EQ(greyed, GetParam().greyed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowMenu,
    ::testing::Values(MenuCase{"NothingCopied", false, false, 2, {false, false, false, false, true, false}},
                      MenuCase{"Copied", false, true, 2, {false, false, false, false, false, false}},
                      MenuCase{"OnARowBesideTickedRows", true, true, 2, {false, false, false, false, false, false}},
                      MenuCase{"OnOneOfTheTickedRows", true, true, 6, {false, false, true, true, true, false}}),
    CaseName{});

TEST_F(Panel, AGreyedEntryDoesNothing) {
  clickRow(6, Qt::ControlModifier);
  // Copy is greyed on ticked row 6, so nothing is copied and copyPresetIndex stays -1.
  panel().rowAt(6)->choose(QStringLiteral("Copy"));
  EXPECT_EQ(model().copyPresetIndex, -1);
  // Beside the ticked rows, the menu acts on its own row.
  panel().rowAt(2)->choose(QStringLiteral("Copy"));
  EXPECT_EQ(model().copyPresetIndex, 2);
}

TEST_F(Panel, RenameSendsTheNameThenTheStyleAndTheListShowsTheDevicesAnswer) {
  // The rename sheet needs 500 ms to appear; its fields and OK button are found by object name.
  panel().rowAt(4)->rename();
  advance(500);
  zr::Route* sheet = topDialog(*shown.navigator);
  ASSERT_NE(sheet, nullptr);
  auto* name = sheet->content()->findChild<ZrTextField*>(QStringLiteral("name"));
  auto* style = sheet->content()->findChild<ZrTextField*>(QStringLiteral("style"));
  name->setText(QStringLiteral("Night Drive"));
  style->setText(QStringLiteral("Blues"));
  QTest::mouseClick(sheet->content()->findChild<QAbstractButton*>(QStringLiteral("ok")), Qt::LeftButton);
  // The style goes once the device has said it took the name.
  advance(300);
  const Bodies renames = messagesTo(ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kPresetRename);
  const Bodies styles = messagesTo(ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kPresetStyle);
  ASSERT_EQ(renames.size(), 1u);
  ASSERT_EQ(styles.size(), 1u);
  // The rename body's second word is the row, 4, and its text starts at byte 8.
  EXPECT_EQ(ints(renames[0], 2)[1], 4);
  EXPECT_EQ(textAt(renames[0], 8), "Night Drive");
  EXPECT_EQ(textAt(styles[0], 8), "Blues");
  // Another 300 ms for the device's answer: the row shows the name and the style the device took.
  advance(300);
  EXPECT_EQ(panel().rowAt(4)->props().name, "Night Drive");
  EXPECT_EQ(panel().rowAt(4)->props().style, "Blues");
}

TEST_F(Panel, EveryStyleChosenGoesToTheDeviceTheSameOneToo) {
  auto* dropdown = panel().rowAt(2)->styleBox()->findChild<DropdownSearchField*>();
  ASSERT_NE(dropdown, nullptr);
  // The same menu row is picked twice; both picks must reach the device, so no repeated style is
  // dropped.
  for (int pick : {3, 3}) {
    dropdown->openMenu();
    advance(400);
    auto* rows = static_cast<SelectionWidget*>(dropdown->menu()->content());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(pick).center());
    advance(400);
  }
  const Bodies styles = messagesTo(ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kPresetStyle);
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(textAt(styles[1], 8), "Blues");
}

struct MoveCase {
  const char* what;
  int from;  // filtered positions as the list reports them
  int to;
  int oldIndex;  // what the device hears
  int newIndex;
};

class Reorder : public ConnectedLibrarian, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Reorder, MovesThePresetAndKeepsTheDevicesPresetSelected) {
  const QString moved = model().presetList[static_cast<std::size_t>(GetParam().oldIndex)].name;
  panel().onReorder(GetParam().from, GetParam().to);
  const Bodies moves = messagesTo(ZrModelPresetControl::kMoveAddress);
  ASSERT_EQ(moves.size(), 1u);
  // The moved row is reported in filtered positions, but the device hears indices with the row
  // removed first: dropping row 3 at 6 is 3 to 5, while moving upward, 5 to 3, keeps the target.
  EXPECT_EQ(ints(moves[0], 2), (std::vector<int32_t>{GetParam().oldIndex, GetParam().newIndex}));
  // The window's list reorders at once, before the device answers.
  EXPECT_EQ(model().presetList[static_cast<std::size_t>(GetParam().newIndex)].name, moved);
  advance(300);
  // After 300 ms the selection is still the device's preset at its new index, and no switch was
  // sent.
  EXPECT_EQ(controller().selectedIndex.value(), model().currentPresetIndex);
  EXPECT_TRUE(switchesSent().empty());
  EXPECT_EQ(device().snapshot().currentIndex(), model().currentPresetIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reorder,
                         ::testing::Values(MoveCase{"DownByTwo", 3, 6, 3, 5}, MoveCase{"UpByTwo", 5, 3, 5, 3},
                                           MoveCase{"TheCurrentPresetDown", 0, 3, 0, 2}),
                         CaseName{});

// A move only changes where the device's preset sits: its unsaved edits stay
// on the device, and the list must keep showing them and keep asking before
// they are left.
class ReorderModified : public ModifiedPreset, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ReorderModified, KeepsTheCurrentPresetsEdits) {
  const QString current = model().presetList[0].name;
  panel().onReorder(GetParam().from, GetParam().to);
  advance(300);
  // The current preset is now at its new index, the device still holds it as edited, and the row
  // keeps the " *" suffix; a click on another row still asks before leaving the edits.
  ASSERT_EQ(model().currentPresetIndex, GetParam().newIndex);
  ASSERT_TRUE(device().snapshot().edited());
  ASSERT_TRUE(model().currentPreset);
  EXPECT_EQ(model().currentPreset->edited, 1);
  EXPECT_EQ(panel().rowAt(GetParam().newIndex)->shownName().toStdString(), (current + " *").toStdString());
  clickRow(5);
  EXPECT_NE(prompt(), nullptr);
  EXPECT_TRUE(switchesSent().empty());
}

// oldIndex and newIndex: where the current preset (row 0) was and ends up.
INSTANTIATE_TEST_SUITE_P(Cases, ReorderModified,
                         ::testing::Values(MoveCase{"TheCurrentPresetDown", 0, 3, 0, 2},
                                           MoveCase{"ARowAboveTheCurrentPreset", 4, 0, 0, 1}),
                         CaseName{});

// ---- notices ------------------------------------------------------------------------------

TEST_F(Panel, ARefilledPresetListShowsTheNewNames) {
  // The model is changed directly and only the notice for the preset list is fired; within 10 ms
  // the row shows the new name.
  model().presetList[1].name = QStringLiteral("Refilled");
  instance().eventBus().fire(ZrMessageNoticeEvent(ZrModelPresetControl::kPresetList));
  advance(10);
  EXPECT_EQ(panel().rowAt(1)->props().name, "Refilled");
}

TEST_F(Panel, TheSaveRefreshTextReselectsTheCurrentPreset) {
  // The refresh text makes the panel reselect the model's current index, 6, and send a switch to
  // it.
  model().currentPresetIndex = 6;
  instance().eventBus().fire(QString::fromLatin1(ZrPresetListWidget::kRefreshText));
  advance(10);
  EXPECT_EQ(controller().selectedIndex.value(), 6);
  EXPECT_EQ(switchesSent(), std::vector<int>{6});
}

}  // namespace
}  // namespace zr::test
