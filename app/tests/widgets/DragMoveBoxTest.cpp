/*
 * Drives a DragMoveBox inside a shown strip with window-system mouse input, and checks how a pan
 * moves the box, writes the shared position observable and reports offsets. The fixture lays the
 * box out at (50, 40) and records every move and end callback; pan presses, passes a 3-pixel slop,
 * then takes its steps, and release lets go where the pointer last was. The offset is held so the
 * 20 x 20 box stays inside the 300 x 200 strip, while the pointer's running offset keeps counting
 * past the edge.
 */
#include <QLabel>
#include <QTest>

#include <utility>
#include <vector>

#include "ToolkitWindow.h"
#include "widgets/ui/draggableButton.h"

namespace {

// A 300 x 200 strip holding a 20 x 20 handle laid out at (50, 40).
struct DragMoveBoxTest : ToolkitWindow {
  DragMoveBoxTest() {
    strip = new QWidget(home);
    strip->setGeometry(100, 100, 300, 200);
    auto* handle = new QLabel;
    handle->setFixedSize(20, 20);
    // Index 3 comes back as the first member of every recorded pair; the box follows position and
    // writes it during a pan.
    box = new DragMoveBox(
        handle, position, 3, [this](int index, QPointF offset) { moves.emplace_back(index, offset); },
        [this](int index, QPointF offset) { ends.emplace_back(index, offset); }, strip);
    // The box's place is layout plus offset, so with a zero offset it sits 50 from the strip's
    // left, 300 - 20 - 50 = 230 from its right, 40 from its top and 200 - 20 - 40 = 140 from its
    // bottom.
    box->setLayoutPosition({50, 40});
    strip->show();
  }

  // Presses on the handle, passes the slop and then moves by `steps`
  // (window-system input, the button held), without releasing.
  void pan(const std::vector<QPoint>& steps) {
    // Starts at the handle's centre in strip coordinates; last then tracks the pointer so each
    // step is relative to the previous one.
    last = box->mapTo(strip, QPoint(10, 10));
    QTest::mousePress(strip->window(), Qt::LeftButton, {}, strip->mapTo(strip->window(), last));
    moveBy(QPoint(3, 0));  // the slop, not part of the pan
    // The slop is not counted: a first step of (10, 0) reports offset (10, 0), not (13, 0), as the
    // first test expects.
    for (const QPoint& step : steps) moveBy(step);
  }
  void moveBy(QPoint step) {
    last += step;
    QTest::mouseMove(strip->window(), strip->mapTo(strip->window(), last));
  }
  // Where the pointer is: a release elsewhere would move it there first.
  void release() { QTest::mouseRelease(strip->window(), Qt::LeftButton, {}, strip->mapTo(strip->window(), last)); }

  // The shared offset: the box writes it during a pan and moves when the owner sets it.
  zr::Observable<QPointF> position{QPointF(0, 0)};
  QWidget* strip = nullptr;
  DragMoveBox* box = nullptr;
  QPoint last;
  // One (index, offset) pair per pointer move after the slop in moves, and one per release in
  // ends.
  std::vector<std::pair<int, QPointF>> moves;
  std::vector<std::pair<int, QPointF>> ends;
};

struct EdgeCase {
  const char* name;
  QPoint push;       // far past the edge
  QPointF held;      // where the offset stays
};

// Runs the edge test once per EdgeCase, each on a fresh fixture.
class DragMoveBoxEdges : public DragMoveBoxTest, public ::testing::WithParamInterface<EdgeCase> {};

}  // namespace

TEST_F(DragMoveBoxTest, APanMovesTheChildAndReportsEachOffsetAndTheLastAtTheEnd) {
  pan({{10, 0}, {0, 5}});
  EXPECT_EQ(box->pos(), QPoint(60, 45));
  EXPECT_EQ(position.value(), QPointF(10, 5));
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], std::make_pair(3, QPointF(10, 0)));
  EXPECT_EQ(moves[1], std::make_pair(3, QPointF(10, 5)));
  EXPECT_TRUE(ends.empty());
  release();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], std::make_pair(3, QPointF(10, 5)));
}

TEST_P(DragMoveBoxEdges, AChildPushedPastAnEdgeStaysThereUntilThePointerComesBack) {
  const EdgeCase& c = GetParam();
  // Pushing twice leaves the running offset at twice push, well past the held value.
  pan({c.push, c.push});
  EXPECT_EQ(position.value(), c.held);
  EXPECT_EQ(moves.back().second, c.held);  // still reported at the edge
  const std::size_t reported = moves.size();
  // Half the way back the pointer is still past the edge.
  moveBy(-c.push);
  EXPECT_EQ(position.value(), c.held);
  // Moves are still reported while the held offset does not change.
  EXPECT_GT(moves.size(), reported);
  release();
}

// Each held value is the room from layout (50, 40) to that edge for a 20 x 20 box, e.g. Right: 300
// - 20 - 50 = 230, Bottom: 200 - 20 - 40 = 140.
INSTANTIATE_TEST_SUITE_P(Cases, DragMoveBoxEdges,
                         ::testing::Values(EdgeCase{"Left", {-200, 0}, {-50, 0}},
                                           EdgeCase{"Right", {300, 0}, {230, 0}},
                                           EdgeCase{"Top", {0, -150}, {0, -40}},
                                           EdgeCase{"Bottom", {0, 200}, {0, 140}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragMoveBoxTest, BackPastTheEdgeTheChildFollowsAgain) {
  pan({{-200, 0}});
  EXPECT_EQ(position.value(), QPointF(-50, 0));
  // The running offset is -200: 160 back leaves it at -40.
  moveBy(QPoint(160, 0));
  EXPECT_EQ(position.value(), QPointF(-40, 0));
  release();
  EXPECT_EQ(ends.back().second, QPointF(-40, 0));
}

TEST_F(DragMoveBoxTest, MovesBeforeTheBoxIsLaidOutAreDropped) {
  auto* hiddenStrip = new QWidget;  // never shown
  hiddenStrip->resize(300, 200);
  auto* child = new QLabel;
  child->setFixedSize(20, 20);
  // This box has no layout position and its strip is never shown, so the press and moves sent
  // straight to it must leave no trace.
  DragMoveBox hidden(child, position, 1, [this](int index, QPointF offset) { moves.emplace_back(index, offset); },
                     {}, hiddenStrip);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(&hidden, &press);
  for (int x : {10, 20, 30}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 5), QPointF(x, 5), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&hidden, &move);
  }
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(position.value(), QPointF(0, 0));
  // Taking the stack-allocated box out of the strip first keeps the strip's deletion from also
  // deleting it as a child; it is destroyed at scope end.
  hidden.setParent(nullptr);
  delete hiddenStrip;
}

TEST_F(DragMoveBoxTest, TheOwnerMovesTheChildThroughThePositionAndThePanStartsFromThere) {
  position.set(QPointF(100, 20));
  // Layout (50, 40) plus offset (100, 20).
  EXPECT_EQ(box->pos(), QPoint(150, 60));
  EXPECT_EQ(box->offset(), QPointF(100, 20));
  pan({{5, 5}});
  EXPECT_EQ(position.value(), QPointF(105, 25));
  release();
}

TEST_F(DragMoveBoxTest, AClickWithoutAPanReportsNothing) {
  // A click presses and releases at one point without passing the slop, so neither callback fires.
  QTest::mouseClick(strip->window(), Qt::LeftButton, {}, box->mapTo(strip->window(), QPoint(10, 10)));
  EXPECT_TRUE(moves.empty());
  EXPECT_TRUE(ends.empty());
}
