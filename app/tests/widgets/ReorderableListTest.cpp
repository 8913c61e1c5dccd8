/*
 * Checks ZrReorderableListView: only the rows in view are built, and a drag starts from a handle
 * or from a held press. The view scrolls while the dragged row is held past an edge, and the other
 * rows and the lifted proxy animate. make builds each row as a button that records clicks, and
 * onReorder records (from, to) pairs. Tests send mouse events to the window and advance the
 * fixture clock to run timers and motion. A reported target counts places before the dragged row
 * is taken out, so row 2 dropped at row 5's top reports 6.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <utility>
#include <vector>

#include "ToolkitWindow.h"
#include "widgets/ui/ZrReorderableListView.h"

namespace {

using List = ZrReorderableListView;

struct InsertCase {
  const char* name;
  int dragIndex;
  // The dragged proxy's top edge in content pixels, with rows 34 high.
  double proxyTop;
  int expected;
};

class ReorderInsertIndex : public ::testing::TestWithParam<InsertCase> {};

// A list of 20 rows in a 300 x 340 view (ten rows in sight).
struct ReorderTest : ToolkitWindow {
  // The list is built with 20 rows and a 300 x 340 geometry unless the test asks otherwise; the
  // decorator stays empty if not given.
  List* make(List::DragStart start, int count = 20, List::ProxyDecorator decorator = {}) {
    List::Settings settings;
    settings.proxyDecorator = std::move(decorator);
    settings.itemCount = count;
    settings.itemBuilder = [this](int index) {
      auto* row = new QPushButton(QStringLiteral("Preset %1").arg(index));
      QObject::connect(row, &QPushButton::clicked, [this, index] { clicks.push_back(index); });
      return row;
    };
    settings.onReorder = [this](int from, int to) { reorders.emplace_back(from, to); };
    settings.dragStart = start;
    list = new List(instance, settings, home);
    list->setGeometry(50, 50, 300, 340);
    list->show();
    return list;
  }

  QWidget* window() const { return &navigator; }
  // Mouse events go to the window, so viewport and handle points are mapped into its coordinates.
  QPoint inWindow(QPoint viewportPoint) const { return list->viewport()->mapTo(window(), viewportPoint); }
  // (12, 12) is the centre of the 24 x 24 handle.
  QPoint handleCentre(int index) const { return list->dragHandle(index)->mapTo(window(), QPoint(12, 12)); }
  void move(QPoint windowPoint) { QTest::mouseMove(window(), windowPoint); }

  List* list = nullptr;
  std::vector<int> clicks;
  std::vector<std::pair<int, int>> reorders;
};

}  // namespace

TEST_P(ReorderInsertIndex, CountsTheDropPlaceBeforeTheRowIsTakenOut) {
  const InsertCase& c = GetParam();
  EXPECT_EQ(List::insertIndexFor(c.dragIndex, c.proxyTop, 10), c.expected);
}

// Worked cases: row 3 lifted by 10 pixels, under half of 34, stays at 3. Lifted by 17, to top 119,
// it reaches halfway down row 4 and takes that place, reported as 5 because row 3 is still
// counted. Moving up, rows above are unaffected, so row 5 at row 2's top reports 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReorderInsertIndex,
    ::testing::Values(InsertCase{"Row2BelowRow5", 2, 5 * 34, 6}, InsertCase{"Row5AboveRow2", 5, 2 * 34, 2},
                      InsertCase{"StayingPutIsItsOwnIndex", 3, 3 * 34 + 10, 3},
                      InsertCase{"HalfwayPastTheNextRowTakesItsPlace", 3, 3 * 34 + 17, 5},
                      InsertCase{"AboveTheTopIsTheFirstPlace", 4, -80, 0},
                      InsertCase{"BelowTheBottomIsTheLastPlace", 4, 900, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten rows of 34 fill the 340 high view, so row 9 is built and row 12 is not.
TEST_F(ReorderTest, BuildsOnlyTheRowsInViewEachThirtyFourHighWithAHandleAtItsEnd) {
  make(List::DragStart::handle);
  EXPECT_NE(list->row(9), nullptr);
  EXPECT_EQ(list->row(12), nullptr);
  EXPECT_EQ(list->rowRect(3), QRect(0, 102, list->viewport()->width(), 34));
  // The handle sits 8 pixels from the right edge and 5 below the row's top, leaving 5 below it in
  // the 34 high row.
  EXPECT_EQ(list->dragHandle(3)->geometry(), QRect(list->viewport()->width() - 8 - 24, 102 + 5, 24, 24));
  // Scrolling by ten rows drops row 0 and builds row 15.
  list->verticalScrollBar()->setValue(34 * 10);
  EXPECT_EQ(list->row(0), nullptr);
  EXPECT_NE(list->row(15), nullptr);
}

TEST_F(ReorderTest, DraggingAHandleDownReportsTheDropPlaceBeforeRemoval) {
  make(List::DragStart::handle);
  const QPoint start = handleCentre(2);
  QTest::mousePress(window(), Qt::LeftButton, {}, start);
  // A press on a handle starts the drag at once.
  ASSERT_TRUE(list->isDragging());
  EXPECT_NE(list->proxy(), nullptr);
  // Moving the handle three rows down puts the proxy's top at 5 * 34 = 170, so the place is 6.
  move(start + QPoint(0, 3 * 34));  // its top edge at row 5's top
  EXPECT_EQ(list->insertIndex(), 6);
  // The rows between made room: row 5 moved up into slot 4.
  EXPECT_EQ(list->rowRect(5).top(), 4 * 34);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, start + QPoint(0, 3 * 34));
  EXPECT_FALSE(list->isDragging());
  EXPECT_EQ(reorders, (std::vector<std::pair<int, int>>{{2, 6}}));
  // The press went to the handle, so the row's button saw no click.
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ReorderTest, DraggingAHandleUpReportsTheNewPlace) {
  make(List::DragStart::handle);
  const QPoint start = handleCentre(5);
  QTest::mousePress(window(), Qt::LeftButton, {}, start);
  move(start - QPoint(0, 3 * 34));
  QTest::mouseRelease(window(), Qt::LeftButton, {}, start - QPoint(0, 3 * 34));
  // Going up there is no +1: rows above the dragged one keep their places.
  EXPECT_EQ(reorders, (std::vector<std::pair<int, int>>{{5, 2}}));
}

// 10 pixels is under half a row, so row 4 stays put, no reorder is sent, and its widget goes back
// to its own rect.
TEST_F(ReorderTest, ADragThatEndsWhereItStartedReportsNothing) {
  make(List::DragStart::handle);
  const QPoint start = handleCentre(4);
  QTest::mousePress(window(), Qt::LeftButton, {}, start);
  move(start + QPoint(0, 10));
  QTest::mouseRelease(window(), Qt::LeftButton, {}, start + QPoint(0, 10));
  EXPECT_TRUE(reorders.empty());
  EXPECT_NE(list->row(4), nullptr);
  EXPECT_EQ(list->row(4)->geometry(), list->rowRect(4));
}

// The scroll begins only after the first 20 ms. It then moves 20 pixels per 20 ms, so 80 ms in all
// gives 80, and 2000 more reach the maximum of 20 * 34 - 340 = 340.
TEST_F(ReorderTest, HoldingTheRowPastTheBottomScrollsTwentyPixelsEveryTwentyMilliseconds) {
  make(List::DragStart::handle);
  const QPoint start = handleCentre(8);
  QTest::mousePress(window(), Qt::LeftButton, {}, start);
  // 50 pixels past the bottom edge: full steps.
  move(inWindow(QPoint(10, list->viewport()->height() + 50)));
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  clock.advance(20);
  EXPECT_EQ(list->verticalScrollBar()->value(), 20);
  clock.advance(60);
  EXPECT_EQ(list->verticalScrollBar()->value(), 80);
  clock.advance(2000);
  EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
  // Dropped at the end of the list.
  QTest::mouseRelease(window(), Qt::LeftButton, {}, inWindow(QPoint(10, list->viewport()->height() + 50)));
  // Past the last row the place is 20, the count of rows.
  EXPECT_EQ(reorders, (std::vector<std::pair<int, int>>{{8, 20}}));
}

// Starting at 200 and held just above the top, the list scrolls up.
TEST_F(ReorderTest, ScrollingStopsWhenTheRowIsBroughtBackInside) {
  make(List::DragStart::handle);
  list->verticalScrollBar()->setValue(200);
  const QPoint start = handleCentre(8);
  QTest::mousePress(window(), Qt::LeftButton, {}, start);
  move(inWindow(QPoint(10, -5)));  // a few pixels past the top
  clock.advance(20);
  const int scrolled = list->verticalScrollBar()->value();
  EXPECT_LT(scrolled, 200);
  move(inWindow(QPoint(10, 150)));
  // After the row is moved back to 150 inside the view, a step already under way may still finish,
  // so up to 20 more pixels can pass before the scrolling stops.
  clock.advance(20);  // the step under way ends
  const int stopped = list->verticalScrollBar()->value();
  EXPECT_GE(scrolled - stopped, 0);
  EXPECT_LE(scrolled - stopped, 20);
  clock.advance(200);
  EXPECT_EQ(list->verticalScrollBar()->value(), stopped);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, inWindow(QPoint(10, 150)));
}

// With the held press there are no handles; a press released at 200 ms goes to the row's button
// and never becomes a drag.
TEST_F(ReorderTest, WithTheHeldPressAShortClickReachesTheRowAndStartsNoDrag) {
  make(List::DragStart::delayedPress);
  EXPECT_EQ(list->dragHandle(3), nullptr);
  const QPoint at = inWindow(list->rowRect(3).center());
  QTest::mousePress(window(), Qt::LeftButton, {}, at);
  clock.advance(200);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
  clock.advance(500);
  EXPECT_FALSE(list->isDragging());
  EXPECT_EQ(clicks, std::vector<int>{3});
}

TEST_F(ReorderTest, WithTheHeldPressThreeHundredMillisecondsStartADragAndTheRowIsNotClicked) {
  make(List::DragStart::delayedPress);
  const QPoint at = inWindow(list->rowRect(3).center());
  QTest::mousePress(window(), Qt::LeftButton, {}, at);
  // The drag starts at exactly 300 ms: 299 is not enough.
  clock.advance(299);
  EXPECT_FALSE(list->isDragging());
  clock.advance(1);
  ASSERT_TRUE(list->isDragging());
  move(at + QPoint(0, 2 * 34));
  QTest::mouseRelease(window(), Qt::LeftButton, {}, at + QPoint(0, 2 * 34));
  // Two rows down from row 3 puts its top at row 5's top, so the place is 6.
  EXPECT_EQ(reorders, (std::vector<std::pair<int, int>>{{3, 6}}));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ReorderTest, WithTheHeldPressMovingAwayFirstGivesUpTheDrag) {
  make(List::DragStart::delayedPress);
  const QPoint at = inWindow(list->rowRect(3).center());
  QTest::mousePress(window(), Qt::LeftButton, {}, at);
  // Moving 30 pixels before the hold time is reached gives up the drag, even after 400 ms.
  move(at + QPoint(0, 30));
  clock.advance(400);
  EXPECT_FALSE(list->isDragging());
  QTest::mouseRelease(window(), Qt::LeftButton, {}, at + QPoint(0, 30));
}

TEST_F(ReorderTest, TheOwnersReloadBuildsTheRowsAgain) {
  make(List::DragStart::handle);
  QWidget* before = list->row(0);
  // After reload(5) the rows are new widgets, row 5 does not exist, and 5 * 34 = 170 fits within
  // 340, so there is nothing to scroll.
  list->reload(5);
  settle();
  EXPECT_NE(list->row(0), before);
  EXPECT_EQ(list->itemCount(), 5);
  EXPECT_EQ(list->row(5), nullptr);
  EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
}

TEST_F(ReorderTest, TheOtherRowsMoveToMakeRoomOverAQuarterOfASecond) {
  make(List::DragStart::handle);
  const QPoint start = handleCentre(2);
  QTest::mousePress(window(), Qt::LeftButton, {}, start);
  // Row 3 starts at 102 and moves to 68 over kMotionMs, passing between the two at the halfway
  // point.
  move(start + QPoint(0, 34));  // over row 3: row 3 moves up into slot 2
  EXPECT_EQ(list->row(3)->y(), 3 * 34);
  clock.advance(List::kMotionMs / 2);
  EXPECT_LT(list->row(3)->y(), 3 * 34);
  EXPECT_GT(list->row(3)->y(), 2 * 34);
  clock.advance(List::kMotionMs);
  EXPECT_EQ(list->row(3)->y(), 2 * 34);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, start + QPoint(0, 34));
  // One row down from row 2 reports 4, counted with row 2 still in place.
  EXPECT_EQ(reorders, (std::vector<std::pair<int, int>>{{2, 4}}));
}

TEST_F(ReorderTest, TheDraggedRowIsDrawnByTheDecoratorAsItLifts) {
  std::vector<double> lifts;
  // The decorator gets the row's pixmap, a target of the same size, the dragged index, and a lift
  // from 0 to 1 over kMotionMs.
  make(List::DragStart::handle, 20, [&lifts](QPainter&, const QPixmap& row, const QRectF& target, int index, double lift) {
    EXPECT_EQ(index, 2);
    EXPECT_EQ(target.size(), row.deviceIndependentSize());
    lifts.push_back(lift);
  });
  QTest::mousePress(window(), Qt::LeftButton, {}, handleCentre(2));
  ASSERT_NE(list->proxy(), nullptr);
  auto liftNow = [&] {
    // grab() paints the proxy, which calls the decorator and appends the current lift.
    list->proxy()->grab();
    return lifts.back();
  };
  EXPECT_EQ(liftNow(), 0.0);
  clock.advance(List::kMotionMs / 2);
  const double halfway = liftNow();
  EXPECT_GT(halfway, 0.3);
  EXPECT_LT(halfway, 0.7);
  clock.advance(List::kMotionMs);
  EXPECT_EQ(liftNow(), 1.0);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, handleCentre(2));
}

TEST_F(ReorderTest, RowsWriteInThePagesTextColourAsTheyWouldOutsideAList) {
  List::Settings settings;
  settings.itemCount = 3;
  // A QLabel row with no palette of its own must write in the window's text colour.
  settings.itemBuilder = [](int) { return new QLabel(QStringLiteral("Preset")); };
  list = new List(instance, settings, home);
  list->show();
  ASSERT_NE(list->row(0), nullptr);
  EXPECT_EQ(list->row(0)->foregroundRole(), QPalette::WindowText);
}
