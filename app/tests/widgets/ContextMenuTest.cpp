/*
 * Checks the context menu in two ways: a table of window-edge cases fed to contextMenuInsets, and
 * fixture tests on an offscreen window where a push button filling the window carries a
 * ContextMenuArea. A right click on the button makes the area call entries() for fresh widgets and
 * push a ContextMenu route on the navigator. openMenu reads that route back off the top of the
 * stack, and the virtual clock plays the opening, moving and closing animations. The button's
 * click counter shows whether a click reached the row or was spent on the menu.
 */
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <vector>

#include "ToolkitWindow.h"
#include "runtime/ui/Route.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/contextmenu/ui/context_menu_area.h"

namespace {

// One row of the placement table: the pointer position, each entry's height (nullopt for an entry
// not yet measured), and the panel's expected insets from the window's left, top, right and bottom
// edges.
struct InsetsCase {
  const char* name;
  QPointF position;
  std::vector<std::optional<double>> heights;
  ContextMenuInsets expected;
};

class ContextMenuPlacement : public ::testing::TestWithParam<InsetsCase> {};

// Each entry is a label of fixed height, 30 by default, so expected panel heights work out as 16
// of padding plus 30 per entry.
QWidget* entry(const QString& text, int height = 30) {
  auto* label = new QLabel(text);
  label->setFixedHeight(height);
  return label;
}

struct ContextMenuTest : ToolkitWindow {
  // The button covers the whole window, so every click in these tests lands on it; its clicked
  // counter tells whether a click reached the row or only acted on the menu.
  ContextMenuTest() {
    target = new QPushButton(QStringLiteral("row"), home);
    target->setGeometry(0, 0, kWidth, kHeight);
    target->show();
    QObject::connect(target, &QPushButton::clicked, [this] { ++clicks; });
    // The area gets a builder, not a list, plus the width 140 used in every expected geometry;
    // since entries() reads entryCount when called, a test may change entryCount before its right
    // click.
    new ContextMenuArea(instance, target, [this] { return entries(); }, 140);
  }

  QList<QWidget*> entries() {
    QList<QWidget*> out;
    // New widgets on each call, named Entry 1, Entry 2 and so on.
    for (int i = 0; i < entryCount; ++i) out << entry(QStringLiteral("Entry %1").arg(i + 1));
    return out;
  }
  ContextMenu* openMenu() const {
    // More than one route means something sits above the home page; qobject_cast gives null when
    // that top route holds anything but a ContextMenu, such as a dialog.
    return navigator.routeCount() > 1 ? qobject_cast<ContextMenu*>(navigator.currentRoute()->content()) : nullptr;
  }
  // A right click, and the menu's opening played to its end.
  void rightClick(QPoint at) {
    QTest::mouseClick(target, Qt::RightButton, {}, at);
    clock.advance(ContextMenu::kOpeningMs);
  }

  int overlaysShown() const {
    int shown = 0;
    // Only direct children count: the visible non-route one is the picture the menu leaves fading
    // while it closes, so the count is 1 during kClosingMs and 0 after.
    for (QWidget* child : navigator.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (qobject_cast<zr::Route*>(child) == nullptr && child->isVisible()) ++shown;
    }
    return shown;
  }

  QPushButton* target = nullptr;
  int entryCount = 3;
  int clicks = 0;
};

}  // namespace

// Window 800 x 600, panel 140 wide, vertical padding 8.
TEST_P(ContextMenuPlacement, KeepsThePanelInsideTheWindow) {
  // Worked case AtThePointer: two 30-high entries plus 2 × 8 padding give 76, so bottom is 600 −
  // 50 − 76 = 474 and right is 800 − 100 − 140 = 560.
  const InsetsCase& c = GetParam();
  EXPECT_EQ(contextMenuInsets(QSizeF(800, 600), c.position, 140, 8, c.heights), c.expected);
}

// Unmeasured entries count 24 each: three give 16 + 72 = 88, and 40 + 24 + 16 = 80. At x 750 the
// panel would end at 890, so it starts at 660 with right 0. At y 580 a 76-high panel moves up to
// top 524. Thirty entries (916 high) are cut to the full 600.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextMenuPlacement,
    ::testing::Values(
        InsetsCase{"AtThePointer", {100, 50}, {30.0, 30.0}, {100, 50, 560, 600 - 50 - 76}},
        InsetsCase{"ThreeUnmeasuredEntriesCountAsEightyEight", {100, 50}, {std::nullopt, std::nullopt, std::nullopt},
                   {100, 50, 560, 600 - 50 - 88}},
        InsetsCase{"MeasuredAndUnmeasuredMix", {100, 50}, {40.0, std::nullopt}, {100, 50, 560, 600 - 50 - 80}},
        InsetsCase{"NearTheRightEdgeMovesLeftAtFullWidth", {750, 50}, {30.0}, {660, 50, 0, 600 - 50 - 46}},
        InsetsCase{"NearTheBottomMovesUp", {100, 580}, {30.0, 30.0}, {100, 524, 560, 0}},
        InsetsCase{"TallerThanTheWindowIsCutToIt", {100, 300}, std::vector<std::optional<double>>(30, 30.0),
                   {100, 0, 560, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextMenuTest, ARightReleaseOpensTheMenuAtThePointer) {
  rightClick({200, 150});
  ContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // 3 entries × 30 plus 16 of padding give 106; the panel's top-left sits at the pointer.
  EXPECT_EQ(menu->geometry(), QRect(200, 150, 140, 16 + 3 * 30));
  EXPECT_EQ(menu->entries().size(), 3);
  // The right click opens the menu without reaching the row's click handler.
  EXPECT_EQ(clicks, 0);
}

TEST_F(ContextMenuTest, ALeftClickPassesThroughAndOpensNothing) {
  QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(ContextMenuTest, AClickOutsideThePanelClosesIt) {
  rightClick({200, 150});
  ASSERT_NE(openMenu(), nullptr);
  // (600, 500) lies outside the panel, which spans 140 × 106 from (200, 150).
  QTest::mouseClick(&navigator, Qt::LeftButton, {}, QPoint(600, 500));
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_EQ(clicks, 0);  // the click closed the menu only
}

TEST_F(ContextMenuTest, AnEntryClosesItsOwnMenuAndNotADialogAboveIt) {
  rightClick({200, 150});
  ContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  zr::RouteOptions dialog;
  dialog.barrierColor = QColor(0, 0, 0, 128);
  zr::Route* over = navigator.push(new QLabel(QStringLiteral("dialog")), dialog);
  // Before this there are three routes (home, menu, dialog); the entry's close takes out the menu
  // beneath, leaving two with the dialog still on top.
  closeContextMenu(menu->entries().front());
  EXPECT_EQ(navigator.routeCount(), 2);
  EXPECT_EQ(navigator.currentRoute(), over);
}

TEST_F(ContextMenuTest, NearTheEdgesThePanelMovesInsideKeepingItsWidth) {
  rightClick({790, 590});
  ContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // At (790, 590) both edges overflow, so the panel is pushed to x 660 and y 494 and keeps its 140
  // × 106.
  EXPECT_EQ(menu->geometry(), QRect(800 - 140, 600 - 106, 140, 106));
}

TEST_F(ContextMenuTest, AnEntryThatGrowsMovesThePanel) {
  rightClick({100, 560});
  ContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // At y 560 a 106-high panel would end at 666, so it sits at top 494 with its last row at 599.
  EXPECT_EQ(menu->geometry().bottom(), 599);
  // Growing the first entry from 30 to 60 makes the panel 136 high, so its target top becomes 464;
  // after 32 ms the top lies strictly between 494 and 464.
  menu->entries().front()->setFixedHeight(60);
  settle();
  clock.advance(32);  // on its way up, linearly
  EXPECT_LT(menu->geometry().top(), 600 - 106);
  EXPECT_GT(menu->geometry().top(), 600 - 136);
  clock.advance(ContextMenu::kMoveMs);
  EXPECT_EQ(menu->geometry(), QRect(100, 600 - 136, 140, 136));
}

TEST_F(ContextMenuTest, AMenuWithoutEntriesIsJustItsPadding) {
  entryCount = 0;
  rightClick({100, 100});
  ContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // With no entries only the 2 × 8 padding remains.
  EXPECT_EQ(menu->geometry().height(), 16);
}

TEST_F(ContextMenuTest, OpensFadingInAndGrowingFromTheWindowsCentreAndFadesOutOnClosing) {
  // A plain click rather than rightClick, so the opening is caught at its first frame.
  QTest::mouseClick(target, Qt::RightButton, {}, QPoint(200, 150));
  ContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(menu->route()->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->opacity(), 0.0);
  // At 80 % of its size about (400, 300): (200, 150) comes to (240, 180).
  EXPECT_EQ(menu->geometry(), QRect(240, 180, 112, 85));
  clock.advance(48);  // faded in after 30 % of 150 ms
  EXPECT_EQ(qobject_cast<QGraphicsOpacityEffect*>(menu->route()->graphicsEffect())->opacity(), 1.0);
  clock.advance(ContextMenu::kOpeningMs);
  // Once the opening ends, the opacity effect is removed, not merely left at 1.
  EXPECT_EQ(menu->route()->graphicsEffect(), nullptr);
  EXPECT_EQ(menu->geometry(), QRect(200, 150, 140, 106));

  QTest::mouseClick(&navigator, Qt::LeftButton, {}, QPoint(700, 500));
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_EQ(overlaysShown(), 1);  // its picture, fading
  // The picture stays for exactly kClosingMs: one millisecond short of it, the picture is still
  // shown.
  clock.advance(ContextMenu::kClosingMs - 1);
  EXPECT_EQ(overlaysShown(), 1);
  clock.advance(1);
  EXPECT_EQ(overlaysShown(), 0);
}

TEST_F(ContextMenuTest, TheCardShowsAboveAndBelowTheEntriesWhichWriteInThePagesTextColour) {
  rightClick({200, 150});
  ContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->entries().front()->foregroundRole(), QPalette::WindowText);
  const QImage shown = navigator.grab().toImage();
  const QColor card = QColor::fromRgba(0xFF1D1E1F);
  // Both points lie 3 px inside the 8 px padding, above the first entry and below the last, where
  // only the card shows.
  EXPECT_EQ(shown.pixelColor(menu->geometry().topLeft() + QPoint(70, 3)), card);
  EXPECT_EQ(shown.pixelColor(menu->geometry().bottomLeft() + QPoint(70, -3)), card);
}
