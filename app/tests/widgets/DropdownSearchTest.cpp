/*
 * Checks the searchable dropdown field and its popup menu in a shown toolkit window, with the
 * fixture's clock driving the menu's opening and closing transitions. The fixture builds fields of
 * string items whose pick callback appends to reports, opens a field by a click followed by a full
 * transition, and reaches the menu's rows through the SelectionWidget that is the menu's content.
 * The menu is a route pushed on navigator, so route counts show whether it is open; popupMenuRect
 * is checked on its own against an 800 x 600 overlay.
 */
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <optional>
#include <vector>

#include "ToolkitWindow.h"
#include "runtime/ui/Route.h"
#include "widgets/common/ui/CurrentRowMark.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"

namespace {

QPixmap arrow() {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::white);
  return pixmap;
}

const ZrTextStyle kItemStyle{QColor::fromRgba(0xFFCECECE), 13.0};

// Every menu height checked below is a whole number of these rows.
constexpr int kRow = SelectionWidget::kRowHeight;

// Items are numbered from 1, so row i of a menu shows "Item i+1"; a count of 0 gives an empty
// list.
QStringList names(int count) {
  QStringList out;
  for (int i = 1; i <= count; ++i) out << QStringLiteral("Item %1").arg(i);
  return out;
}

struct DropdownTest : ToolkitWindow {
  using Field = DropdownSearch<QString>;

  // The default geometry puts the field's bottom at y 130 and its width at 150, where the menu
  // tests expect the menu's top-left corner and width.
  Field* make(QStringList items, std::optional<QString> selected, DropdownSearchOptions options = {},
              QRect geometry = QRect(100, 100, 150, 30)) {
    auto* field = new Field(instance, arrow(), std::vector<QString>(items.begin(), items.end()), kItemStyle,
                            [this](const QString& item) { reports.push_back(item); }, std::move(selected),
                            std::move(options), {}, home);
    field->setGeometry(geometry);
    field->show();
    return field;
  }
  // A click on the field, and the menu's opening played to its end.
  void open(DropdownSearchField& field, QPoint at = QPoint(20, 15)) {
    QTest::mouseClick(&field, Qt::LeftButton, {}, at);
    // Playing the full transition finishes the opening so geometry and row checks see the final
    // menu.
    clock.advance(PopupMenuPanel::kTransitionMs);
  }
  static SelectionWidget& list(DropdownSearchField& field) {
    // Only valid while a menu exists; the cast relies on the menu's content being its
    // SelectionWidget.
    return *static_cast<SelectionWidget*>(field.menu()->content());
  }
  void clickRow(DropdownSearchField& field, int row) {
    SelectionWidget& rows = list(field);
    // Clicks the row's centre in viewport coordinates, so it follows the list's scroll position.
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect(row).center());
  }
  QRect menuRect(DropdownSearchField& field) { return field.menu()->geometry(); }
  // Counts visible direct children of navigator that are not routes, such as the closing menu's
  // picture.
  int overlaysShown() const {
    int shown = 0;
    for (QWidget* child : navigator.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (qobject_cast<zr::Route*>(child) == nullptr && child->isVisible()) ++shown;
    }
    return shown;
  }

  std::vector<QString> reports;
};

struct PlacementCase {
  const char* name;
  QSizeF menu;
  MenuAnchor anchor;
  Qt::LayoutDirection direction;
  QRectF expected;
  // Most cases open below; the last two ask for Above.
  MenuSide side = MenuSide::Below;
};

class PopupMenuPlacement : public ::testing::TestWithParam<PlacementCase> {};

}  // namespace

// Overlay 800 x 600 throughout.
TEST_P(PopupMenuPlacement, PlacesTheMenuUnderTheFieldInsideTheWindow) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(popupMenuRect(QSizeF(800, 600), c.anchor, c.menu, c.direction, c.side), c.expected);
}

// Read against the expectations, an anchor's third value is the room right of the field, so its
// right edge is 800 minus it: for {600, 130, 50} that edge is 750 and a 200-wide menu ending there
// starts at 550. With equal room on both sides (300 and 300) the layout direction picks the edge.
// The fourth value is the field's top, where an Above menu ends: 470 - 200 = 270.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupMenuPlacement,
    ::testing::Values(
        PlacementCase{"NearerTheLeftLinesUpLeftEdges", {150, 100}, {100, 130, 550}, Qt::LeftToRight, {100, 130, 150, 100}},
        PlacementCase{"NearerTheRightLinesUpRightEdges", {200, 100}, {600, 130, 50}, Qt::LeftToRight, {550, 130, 200, 100}},
        PlacementCase{"InTheMiddleLeftToRightLinesUpLeft", {200, 100}, {300, 130, 300}, Qt::LeftToRight, {300, 130, 200, 100}},
        PlacementCase{"InTheMiddleRightToLeftLinesUpRight", {250, 100}, {300, 130, 300}, Qt::RightToLeft, {250, 130, 250, 100}},
        PlacementCase{"WiderThanAFieldNearTheRightEdgeEndsWithIt", {300, 100}, {700, 130, 20}, Qt::LeftToRight, {480, 130, 300, 100}},
        PlacementCase{"PastTheRightEdgeMovesLeft", {600, 100}, {300, 130, 450}, Qt::LeftToRight, {200, 130, 600, 100}},
        PlacementCase{"PastTheLeftEdgeMovesRight", {600, 100}, {500, 130, 250}, Qt::LeftToRight, {0, 130, 600, 100}},
        PlacementCase{"PastTheBottomMovesUpOverTheField", {150, 200}, {100, 500, 550, 470}, Qt::LeftToRight, {100, 400, 150, 200}},
        PlacementCase{"LargerThanTheWindowFillsIt", {900, 700}, {100, 130, 550, 100}, Qt::LeftToRight, {0, 0, 800, 600}},
        PlacementCase{"AboveEndsAtTheFieldsTop", {150, 200}, {100, 500, 550, 470}, Qt::LeftToRight, {100, 270, 150, 200}, MenuSide::Above},
        PlacementCase{"AboveTallerThanTheRoomStopsAtTheTop", {150, 200}, {100, 180, 550, 150}, Qt::LeftToRight, {100, 0, 150, 200}, MenuSide::Above}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropdownTest, ShowsTheSelectedItemOrNothing) {
  // A nullopt selection shows an empty text.
  EXPECT_EQ(make(names(3), QStringLiteral("Item 2"))->shownText(), "Item 2");
  EXPECT_EQ(make(names(3), std::nullopt)->shownText(), "");
}

TEST_F(DropdownTest, AClickOnTheFieldOrTheArrowOpensTheMenuUnderTheField) {
  // Both click targets are tried on fresh fields, each deleted before the next.
  for (bool onArrow : {false, true}) {
    Field* field = make(names(3), std::nullopt);
    const QPoint at = onArrow ? field->dropDownButtonRect().center() : QPoint(20, 15);
    open(*field, at);
    ASSERT_TRUE(field->isMenuOpen());
    EXPECT_TRUE(field->isFocused());
    // Two routes: the window's own and the menu's.
    EXPECT_EQ(navigator.routeCount(), 2);
    // Three items give three rows, the menu matching the field's x and width just under its
    // bottom.
    EXPECT_EQ(menuRect(*field), QRect(100, 130, 150, 3 * kRow));
    EXPECT_EQ(list(*field).hoveredRow(), -1);  // nothing lights up before the pointer moves
    field->closeDropDownSearch();
    EXPECT_FALSE(field->isFocused());
    delete field;
  }
}

TEST_F(DropdownTest, PickingAnItemClosesTheMenuShowsAndReportsIt) {
  Field* field = make(names(3), QStringLiteral("Item 1"));
  open(*field);
  // Row 2 is "Item 3".
  clickRow(*field, 2);
  EXPECT_FALSE(field->isMenuOpen());
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(navigator.routeCount(), 1);
  EXPECT_EQ(field->shownText(), "Item 3");
  EXPECT_EQ(field->getSelectedItem(), QStringLiteral("Item 3"));
  EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Item 3")});
}

TEST_F(DropdownTest, PickingTheItemAlreadyShownStillReportsIt) {
  Field* field = make(names(3), QStringLiteral("Item 2"));
  open(*field);
  // Row 1 is the already-selected "Item 2"; the callback still fires.
  clickRow(*field, 1);
  EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Item 2")});
}

TEST_F(DropdownTest, AClickOutsideOrEscapeClosesWithoutAChoice) {
  Field* field = make(names(3), QStringLiteral("Item 2"));
  open(*field);
  // (700, 500) lies outside both the field and its menu.
  QTest::mouseClick(&navigator, Qt::LeftButton, {}, QPoint(700, 500));
  EXPECT_FALSE(field->isMenuOpen());
  open(*field);
  // Escape goes to whatever holds focus, which opening gave to the field.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(field->isMenuOpen());
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(navigator.routeCount(), 1);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(field->shownText(), "Item 2");
}

TEST_F(DropdownTest, CloseDropDownSearchClosesAnOpenMenuAndPopsNothingOtherwise) {
  Field* field = make(names(3), std::nullopt);
  // With no menu open there is nothing to pop.
  field->closeDropDownSearch();
  EXPECT_EQ(navigator.routeCount(), 1);
  zr::RouteOptions dialog;
  dialog.barrierColor = QColor(0, 0, 0, 128);
  navigator.push(new QLabel(QStringLiteral("dialog")), dialog);
  // A dialog that is not the field's menu stays on the stack.
  field->closeDropDownSearch();
  EXPECT_EQ(navigator.routeCount(), 2);
}

// The menu closes its own route: a dialog that opened over it (a device
// warning, say) stays open, whether the menu closes by code or by a row.
TEST_F(DropdownTest, ClosingTheMenuLeavesADialogThatOpenedOverIt) {
  // Both ways of closing run on a fresh field, with the dialog popped and the field deleted at the
  // end of each round.
  for (bool byRow : {false, true}) {
    Field* field = make(names(3), std::nullopt);
    open(*field);
    zr::RouteOptions dialog;
    dialog.barrierColor = QColor(0, 0, 0, 128);
    zr::Route* over = navigator.push(new QLabel(QStringLiteral("dialog")), dialog);
    if (byRow) {
      // The dialog covers the menu; deliver the click to the row directly.
      SelectionWidget& rows = list(*field);
      const QPointF at = rows.rowRect(0).center();
      QMouseEvent press(QEvent::MouseButtonPress, at, rows.viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, {});
      QMouseEvent release(QEvent::MouseButtonRelease, at, rows.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, {});
      QApplication::sendEvent(rows.viewport(), &press);
      QApplication::sendEvent(rows.viewport(), &release);
      EXPECT_EQ(reports.back(), "Item 1");
    } else {
      field->closeDropDownSearch();
    }
    EXPECT_FALSE(field->isMenuOpen());
    // The menu's own route is gone while the dialog, pushed after it, is still current.
    EXPECT_EQ(navigator.routeCount(), 2);
    EXPECT_EQ(navigator.currentRoute(), over);
    navigator.pop();
    delete field;
  }
}

TEST_F(DropdownTest, OpeningTakesTheKeyboardFocusSoAFieldBeingTypedInCommits) {
  auto* typing = new QLineEdit(home);
  typing->setGeometry(100, 300, 150, 30);
  typing->show();
  typing->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(typing->hasFocus());
  // The typed text is an edit in progress, so losing focus emits editingFinished.
  QTest::keyClicks(typing, QStringLiteral("12"));
  Field* field = make(names(3), std::nullopt);
  bool committed = false;
  // Connected after typing, so only a commit caused by opening the menu counts.
  QObject::connect(typing, &QLineEdit::editingFinished, [&committed] { committed = true; });
  open(*field);
  EXPECT_FALSE(typing->hasFocus());
  EXPECT_TRUE(committed);
  field->closeDropDownSearch();
  EXPECT_FALSE(typing->hasFocus());  // the focus does not come back
}

TEST_F(DropdownTest, AHiddenArrowShowsWhileThePointerIsOverTheFieldAndAClickStillOpens) {
  DropdownSearchOptions options;
  options.hideDropDownButton = true;
  Field* field = make(names(3), std::nullopt, options);
  EXPECT_FALSE(field->isDropDownButtonShown());
  // Moving far off first makes the next move onto the field an entering one.
  QTest::mouseMove(&navigator, QPoint(600, 500));
  QTest::mouseMove(field, QPoint(20, 15));
  EXPECT_TRUE(field->isHovered());
  EXPECT_TRUE(field->isDropDownButtonShown());
  QTest::mouseMove(&navigator, QPoint(600, 500));
  EXPECT_FALSE(field->isDropDownButtonShown());
  open(*field);
  EXPECT_TRUE(field->isMenuOpen());
}

TEST_F(DropdownTest, AFieldNearTheRightEdgeEndsAWiderMenuAtItsOwnRightEdge) {
  DropdownSearchOptions options;
  options.popupMenuWidth = 180;
  // The field spans x 700 to 780; a 180-wide menu ending at 780 starts at 600.
  Field* field = make(names(3), std::nullopt, options, QRect(700, 100, 80, 30));
  open(*field);
  EXPECT_EQ(menuRect(*field), QRect(600, 130, 180, 3 * kRow));
}

// Below the field where the rows fit, else above it, never over it; where
// neither side holds them all, fewer whole rows on the side with more room.
// The window is 600 high; the fields are 30 high at x 100.
TEST_F(DropdownTest, OpensBelowOrAboveTheFieldAndNeverCoversIt) {
  struct Case {
    const char* name;
    int fieldTop;
    int items;
    double maxHeight;
    QRect menu;
  } cases[] = {
      {"RoomBelow", 100, 20, 150, QRect(100, 130, 150, 8 * kRow)},
      {"NoRoomBelowOpensAbove", 540, 20, 150, QRect(100, 540 - 8 * kRow, 150, 8 * kRow)},
      {"AShortListFitsBelowNearTheBottom", 500, 2, 150, QRect(100, 530, 150, 2 * kRow)},
      {"NeitherSideHoldsAllMoreRoomBelow", 250, 20, 500, QRect(100, 280, 150, 10 * kRow)},
      {"NeitherSideHoldsAllMoreRoomAbove", 330, 20, 500, QRect(100, 330 - 10 * kRow, 150, 10 * kRow)},
  };
  // With maxHeight 150 the list still shows eight rows, as the next test requires. At fieldTop 540
  // only 30 pixels lie below, so the menu ends at 540. With maxHeight 500 twenty rows fit on
  // neither side: below runs 280 to 600 (320 pixels), above 0 to 330, and each case expects ten
  // whole rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropdownSearchOptions options;
    options.maxHeight = c.maxHeight;
    Field* field = make(names(c.items), std::nullopt, options, QRect(100, c.fieldTop, 150, 30));
    open(*field);
    ASSERT_TRUE(field->isMenuOpen());
    EXPECT_EQ(menuRect(*field), c.menu);
    // Whichever side it opens on, the menu never overlaps the field.
    EXPECT_FALSE(menuRect(*field).intersects(field->geometry()));
    // The visible list fills the whole menu height.
    EXPECT_EQ(list(*field).viewport()->height(), c.menu.height());
    field->closeDropDownSearch();
    // The close transition is played out before the field is deleted.
    clock.advance(PopupMenuPanel::kTransitionMs);
    delete field;
  }
}

TEST_F(DropdownTest, ALongListShowsAtLeastEightRowsAndScrollsByTheWheel) {
  DropdownSearchOptions options;
  options.maxHeight = 150;  // three rows' height: too few to choose from
  Field* field = make(names(20), std::nullopt, options);
  open(*field);
  // Eight rows is the floor even when maxHeight allows fewer.
  EXPECT_EQ(menuRect(*field).height(), 8 * kRow);
  SelectionWidget& rows = list(*field);
  // Twenty rows in an eight-row view leave twelve rows to scroll.
  EXPECT_EQ(rows.verticalScrollBar()->maximum(), (20 - 8) * kRow);
  // A downward wheel delta of 240, sent straight to the viewport; the case expects 40 pixels of
  // scroll.
  QWheelEvent down(QPointF(20, 20), rows.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -240),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(rows.viewport(), &down);
  EXPECT_EQ(rows.verticalScrollBar()->value(), 40);
  // The rows moved with the list: 40 pixels in, the third row starts at 24.
  EXPECT_EQ(rows.rowRect(2).top(), 2 * kRow - 40);
  // Because rowRect follows the scroll, this still picks the third item.
  clickRow(*field, 2);
  EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Item 3")});
}

TEST_F(DropdownTest, MarksTheRowOfTheItemTheFieldShows) {
  struct Case {
    std::optional<QString> selected;
    int marked;
  } cases[] = {{std::nullopt, -1}, {QStringLiteral("Item 2"), 1}, {QStringLiteral("Not listed"), -1}};
  // No selection and an unlisted item both leave no row marked; "Item 2" marks row 1.
  for (const Case& c : cases) {
    const std::string name = c.selected.value_or(QStringLiteral("none")).toStdString();
    Field* field = make(names(3), c.selected);
    open(*field);
    EXPECT_EQ(list(*field).currentRow(), c.marked) << name;
    // Only the marked row is drawn on the mark's fill.
    const QImage shown = list(*field).viewport()->grab().toImage();
    for (int row = 0; row < 3; ++row) {
      // A point 4 pixels inside each row's top-left tells the mark's fill from a plain row.
      const QColor pixel = shown.pixelColor(list(*field).rowRect(row).topLeft() + QPoint(4, 4));
      EXPECT_EQ(pixel == QColor::fromRgba(kCurrentRowFill), row == c.marked) << name << " row " << row;
    }
    field->closeDropDownSearch();
    clock.advance(PopupMenuPanel::kTransitionMs);
    delete field;
  }
  // A pick, and the owner's later change, move the mark.
  Field* field = make(names(3), QStringLiteral("Item 1"));
  open(*field);
  // Picking row 2 makes it the marked row the next time the menu opens.
  clickRow(*field, 2);
  clock.advance(PopupMenuPanel::kTransitionMs);
  open(*field);
  EXPECT_EQ(list(*field).currentRow(), 2);
  field->closeDropDownSearch();
  clock.advance(PopupMenuPanel::kTransitionMs);
  // Set while the menu is closed; the mark follows at the next opening.
  field->setSelectedItem(QStringLiteral("Item 2"));
  open(*field);
  EXPECT_EQ(list(*field).currentRow(), 1);
}

TEST_F(DropdownTest, ALongListOpensWithTheShownItemInTheMiddleOfItsView) {
  DropdownSearchOptions options;
  options.maxHeight = 150;
  struct Case {
    std::optional<QString> selected;
    int offset;
  } cases[] = {
      {std::nullopt, 0},
      {QStringLiteral("Item 1"), 0},
      // Row 9 with three whole rows above it in a view of eight.
      {QStringLiteral("Item 10"), (9 - 3) * kRow},
      {QStringLiteral("Item 20"), (20 - 8) * kRow},
      {QStringLiteral("Not listed"), 0},
  };
  // Item 10 sits at row 9; an offset of (9 - 3) rows leaves three whole rows above it in the
  // eight-row view. Item 20 at row 19 would need more than the maximum, so the offset stops at (20
  // - 8) rows.
  for (const Case& c : cases) {
    const std::string name = c.selected.value_or(QStringLiteral("none")).toStdString();
    Field* field = make(names(20), c.selected, options);
    open(*field);
    ASSERT_TRUE(field->isMenuOpen()) << name;
    SelectionWidget& rows = list(*field);
    EXPECT_EQ(rows.verticalScrollBar()->value(), c.offset) << name;
    // Whole rows: none is cut at the view's top or bottom.
    EXPECT_EQ(rows.viewport()->height() % kRow, 0) << name;
    EXPECT_EQ(rows.hoveredRow(), -1) << name;
    // The user's own scrolling is not undone by a later resize.
    QWheelEvent up(QPointF(20, 20), rows.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Scrolls up a notch, then shrinks the list by a pixel to check that the offset survives a
    // resize.
    QApplication::sendEvent(rows.viewport(), &up);
    const int scrolled = rows.verticalScrollBar()->value();
    rows.resize(rows.width(), rows.height() - 1);
    EXPECT_EQ(rows.verticalScrollBar()->value(), scrolled) << name;
    field->closeDropDownSearch();
    delete field;
  }
}

TEST_F(DropdownTest, AShortListOpensAtItsTopWhateverIsShown) {
  Field* field = make(names(3), QStringLiteral("Item 3"));
  open(*field);
  // Three rows fit without scrolling, so the selected third item does not move the view.
  EXPECT_EQ(list(*field).verticalScrollBar()->value(), 0);
  EXPECT_EQ(list(*field).rowRect(2).top(), 2 * kRow);
}

TEST_F(DropdownTest, AnEmptyListShowsNoDataFoundInTheWindowsLanguage) {
  Field* field = make({}, std::nullopt);
  open(*field);
  ASSERT_TRUE(field->isMenuOpen());
  // With no items the menu takes a 70-pixel height for its empty text.
  EXPECT_EQ(menuRect(*field).height(), 70);
  EXPECT_EQ(list(*field).emptyText(), "No data found");
  // Changing the window's language after opening updates the open list's empty text.
  instance.locale().set(QStringLiteral("ja_JP"));
  EXPECT_EQ(list(*field).emptyText(), QString::fromUtf8("データが見つかりません"));
}

TEST_F(DropdownTest, TheOwnerChangesTheSelectionByRebuilding) {
  Field* field = make(names(3), QStringLiteral("Item 1"));
  field->setSelectedItem(QStringLiteral("Item 3"));
  EXPECT_EQ(field->shownText(), "Item 3");
  // Passing nullopt clears the selection: nothing shown and no selected items.
  field->setSelectedItem(std::nullopt);
  EXPECT_EQ(field->shownText(), "");
  EXPECT_TRUE(field->getSelectedItems().empty());
}

TEST_F(DropdownTest, ItemsOfAnyTypeShowThroughItemAsString) {
  // The last function formats each int as its value plus one, zero-padded to two digits, then
  // "-A", so the selected 1 shows as "02-A".
  DropdownSearch<int> numbers(
      instance, arrow(), {0, 1, 2}, kItemStyle, [this](const int& n) { reports.push_back(QString::number(n)); }, 1,
      {}, [](const int& n) { return QStringLiteral("%1-A").arg(n + 1, 2, 10, QLatin1Char('0')); }, home);
  numbers.setGeometry(100, 100, 150, 30);
  numbers.show();
  EXPECT_EQ(numbers.shownText(), "02-A");
  open(numbers);
  EXPECT_EQ(numbers.menuTexts(), (QStringList{"01-A", "02-A", "03-A"}));
  // Row 2 holds the int 2, which the callback reports as "2".
  clickRow(numbers, 2);
  EXPECT_EQ(numbers.getSelectedItem(), 2);
  EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("2")});
}

TEST_F(DropdownTest, ARightClickOnTheFieldIsLeftToWhatHoldsIt) {
  Field* field = make(names(3), std::nullopt);
  // A right-button click does not open the menu.
  QTest::mouseClick(field, Qt::RightButton, {}, QPoint(20, 15));
  EXPECT_FALSE(field->isMenuOpen());
}

TEST_F(DropdownTest, TheMenuFadesInAndGrowsThenClosesInTheFirstTwoThirdsOfItsTime) {
  Field* field = make(names(3), std::nullopt);
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 15));
  // The menu exists as soon as the click lands, before any time passes.
  PopupMenuPanel* menu = field->menu();
  ASSERT_NE(menu, nullptr);
  // The card fades with its shadow, through the shadow's effect: an effect
  // on the route as well would have Qt paint one inside the other.
  EXPECT_EQ(menu->route()->graphicsEffect(), nullptr);
  EXPECT_EQ(menu->opacity(), 0.0);
  clock.advance(48);  // t = 0.16: 48 % opaque, 40 % of its size
  EXPECT_NEAR(menu->opacity(), 0.48, 1e-9);
  // At 40 % of its size the width is 60 of 150, grown from the field's bottom-left corner (100,
  // 130).
  EXPECT_EQ(menuRect(*field), QRect(100, 130, 60, 38));
  clock.advance(80);  // t = 0.43: full size and opaque
  EXPECT_EQ(menuRect(*field), QRect(100, 130, 150, 3 * kRow));
  EXPECT_EQ(menu->opacity(), 1.0);
  clock.advance(PopupMenuPanel::kTransitionMs);
  // No graphics effect is left on the route once the opening ends.
  EXPECT_EQ(menu->route()->graphicsEffect(), nullptr);
  EXPECT_EQ(overlaysShown(), 0);

  field->closeDropDownSearch();
  EXPECT_FALSE(field->isMenuOpen());
  EXPECT_EQ(overlaysShown(), 1);  // its picture, shrinking and fading
  // The picture stays until the whole transition time has passed and goes on its last millisecond.
  clock.advance(PopupMenuPanel::kTransitionMs - 1);
  EXPECT_EQ(overlaysShown(), 1);
  clock.advance(1);
  EXPECT_EQ(overlaysShown(), 0);
}

// Every frame of the opening paints, shadow and all, without Qt's painter
// warnings (which fail the test).
TEST_F(DropdownTest, EveryFrameOfTheOpeningPaints) {
  Field* field = make(names(3), std::nullopt);
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 15));
  PopupMenuPanel* menu = field->menu();
  ASSERT_NE(menu, nullptr);
  // Repaints at every 16 ms step through the opening so each frame's painting runs, shadow
  // included.
  for (qint64 t = 0; t <= PopupMenuPanel::kTransitionMs; t += 16) {
    navigator.repaint();
    clock.advance(16);
  }
  const QImage shown = navigator.grab().toImage();
  // Samples 4 pixels inside the menu's bottom-left corner, which must show the card's opaque fill
  // once opened.
  const QPoint inside = menu->mapTo(&navigator, QPoint(4, menu->height() - 4));
  EXPECT_EQ(shown.pixelColor(inside), QColor::fromRgba(0xFF181819));
}

TEST_F(DropdownTest, TheListIsUsableWhileTheMenuOpens) {
  Field* field = make(names(3), std::nullopt);
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 15));
  // At 160 ms the menu has reached full size but its opening has not finished.
  clock.advance(160);  // grown, still in its opening
  ASSERT_TRUE(field->menu()->isOpening());
  clickRow(*field, 0);
  EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Item 1")});
}

TEST_F(DropdownTest, TheArrowIsTheApplicationsWhitePicture) {
  // Loaded from the application's assets, not the white square built for the fields above.
  const QImage arrow = DropdownSearchIcon(instance.assets()).toImage();
  ASSERT_FALSE(arrow.isNull());
  // Compares the device-independent size, so the check holds at any device pixel ratio.
  EXPECT_EQ(arrow.deviceIndependentSize().toSize(), QSize(20, 20));
  bool white = false;
  for (int y = 0; y < arrow.height(); ++y) {
    for (int x = 0; x < arrow.width(); ++x) {
      const QColor pixel = arrow.pixelColor(x, y);
      // white ends up reflecting only the last fully opaque pixel in row-major order; pixels with
      // any transparency are skipped.
      if (pixel.alpha() == 255) white = pixel == QColor(Qt::white);
    }
  }
  EXPECT_TRUE(white);
}
