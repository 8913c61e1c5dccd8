/*
 * Checks List_checkBox, a row with a tick box and a text area. A click on either part sends the
 * opposite of the current state to the callback but leaves the tick alone until the owner calls
 * setSelected. A release outside the row, or a press of another button, sends nothing. The fixture
 * builds each row at (10, 10) with a 300 wide text area and records every report.
 */
#include <QTest>

#include <vector>

#include "ToolkitWindow.h"
#include "widgets/common/ui/list_checkBox.h"

namespace {

struct ListCheckBoxTest : ToolkitWindow {
  List_checkBox* row(bool selected) {
    auto* box = new List_checkBox(instance, selected, [this](bool value) { reports.push_back(value); },
                                  QStringLiteral("cabinet-1.wav"), 300, home);
    box->move(10, 10);
    box->show();
    return box;
  }
  std::vector<bool> reports;
};

}  // namespace

TEST_F(ListCheckBoxTest, IsFortyHighWithTheBoxAfterAGapAndTheTextAreaAsWide) {
  List_checkBox* box = row(false);
  // The width is 20 + 32 + 300 = 352. The box is 18 high at y 11, so its centre is at 20, half of
  // 40.
  EXPECT_EQ(box->size(), QSize(20 + 32 + 300, 40));
  EXPECT_EQ(box->boxRect(), QRect(27, 11, 18, 18));
  EXPECT_EQ(box->textRect().left(), 20 + 32 + 20);
}

TEST_F(ListCheckBoxTest, AClickOnTheTextOrTheBoxReportsTheOppositeAndLeavesTheTickToTheOwner) {
  // Both starting states are tried; reports is shared across them, so it is cleared first.
  for (bool selected : {true, false}) {
    List_checkBox* box = row(selected);
    reports.clear();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->textRect().center());
    QTest::mouseClick(box, Qt::LeftButton, {}, box->boxRect().center());
    EXPECT_EQ(reports, (std::vector<bool>{!selected, !selected}));
    EXPECT_EQ(box->isSelected(), selected);
    box->setSelected(!selected);
    EXPECT_EQ(box->isSelected(), !selected);
    // Deleting the row keeps the next row the only one under the clicks.
    delete box;
  }
}

TEST_F(ListCheckBoxTest, AReleaseOutsideTheRowOrAnotherButtonReportsNothing) {
  List_checkBox* box = row(true);
  QTest::mousePress(box, Qt::LeftButton, {}, box->textRect().center());
  // The release lands 50 pixels past the right edge.
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() + 50, 5));
  QTest::mouseClick(box, Qt::RightButton, {}, box->textRect().center());
  EXPECT_TRUE(reports.empty());
}
