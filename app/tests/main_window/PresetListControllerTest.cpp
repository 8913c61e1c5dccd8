// The librarian's controller on its own: filters, the two position
// mappings, stepping with wrap, scroll targets, the one-change suppression
// of the device switch and the unsaved-changes prompt.

#include <QTest>

#include "../support/CaseName.h"
#include "LibrarianFixture.h"
#include "model/ZrConnectionLifecycle.h"
#include "pages/main_window/preset_list/PresetListScroll.h"

namespace zr::test {
namespace {

// One preset row given as UTF-8 text; setRows turns it into a list entry with a number.
struct Row {
  const char* name;
  const char* style;
};

// Fixture over Librarian that fills the model's preset list directly and reads back what the
// controller's filter shows.
class PresetListController : public Librarian {
 protected:
  // Rows numbered 100 + position, so that positions and numbers differ.
  void setRows(const std::vector<Row>& rows) {
    // The list is cleared first, so rows from an earlier call in the same test never stay behind
    // the new ones.
    model().presetList.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      model().presetList.push_back(
          {QString::fromUtf8(rows[i].name), static_cast<int>(100 + i), QString::fromUtf8(rows[i].style)});
    }
    // The list is handed to listModels and then refreshed, so the filtered items are rebuilt from
    // these rows before the test reads them.
    controller().listModels.set(&model().presetList);
    controller().listModels.refresh();
  }
  // Gives the numbers of the shown rows in filter order; because setRows numbers each row 100 +
  // position, 103 means list position 3.
  std::vector<int> shownNumbers() {
    std::vector<int> out;
    for (const auto& row : controller().filteredItems()) out.push_back(row.number);
    return out;
  }
};

// Names and styles mix upper and lower case, and one style is "-", so every filter case also
// checks that matching ignores case.
const std::vector<Row> kRows = {{"Clean Sky", "Pop"},   {"LEAD crunch", "Metal"}, {"Jazz box", "jazz"},
                                {"Crunchy", "Rock"},     {"Thrash", "METAL"},      {"Sky lead", "-"}};

struct FilterCase {
  const char* what;
  const char* search;
  const char* style;
  std::vector<int> numbers;
};

class Filters : public PresetListController, public ::testing::WithParamInterface<FilterCase> {};

// The search text is matched against names and the style filter against styles; both are set
// before the shown rows are read.
TEST_P(Filters, ShowTheRowsWhoseNameAndStyleContainTheTextInAnyCase) {
  setRows(kRows);
  controller().searchText.set(QString::fromUtf8(GetParam().search));
  controller().styleFilter.set(QString::fromUtf8(GetParam().style));
  EXPECT_EQ(shownNumbers(), GetParam().numbers);
}

// For example, "thr" with style "Metal" leaves only Thrash (style METAL), number 104; style "all"
// in lower case filters nothing, so "lead" shows 101 and 105.
INSTANTIATE_TEST_SUITE_P(
    Cases, Filters,
    ::testing::Values(FilterCase{"Everything", "", "All", {100, 101, 102, 103, 104, 105}},
                      FilterCase{"SearchAnyCase", "CRUNCH", "All", {101, 103}},
                      FilterCase{"SearchInsideWords", "sky", "All", {100, 105}},
                      FilterCase{"StyleAnyCase", "", "metal", {101, 104}},
                      FilterCase{"StyleAndSearch", "thr", "Metal", {104}},
                      FilterCase{"LowerCaseAllShowsAll", "lead", "all", {101, 105}},
                      FilterCase{"NothingMatches", "zzz", "All", {}}), CaseName{});

// With "crunch" only positions 1 and 3 are shown, so filtered 0 maps to 1 and filtered 1 to 3, and
// list position 0 maps back to -1; with nothing shown every mapping gives -1.
TEST_F(PresetListController, MapsBetweenFilteredAndListPositionsByNumber) {
  setRows(kRows);
  controller().searchText.set(QStringLiteral("crunch"));
  EXPECT_EQ(controller().getListModelsIndexForFilteredItems(0), 1);
  EXPECT_EQ(controller().getListModelsIndexForFilteredItems(1), 3);
  EXPECT_EQ(controller().listModelsIndexesOfFilteredItems(), (std::vector<int>{1, 3}));
  EXPECT_EQ(controller().getFilteredItemsForListModelsIndex(3), 1);
  EXPECT_EQ(controller().getFilteredItemsForListModelsIndex(0), -1);  // filtered out
  controller().searchText.set(QStringLiteral("zzz"));
  EXPECT_EQ(controller().getListModelsIndexForFilteredItems(0), -1);
  EXPECT_TRUE(controller().listModelsIndexesOfFilteredItems().empty());
  EXPECT_EQ(controller().getFilteredItemsForListModelsIndex(1), -1);
}

// selected, down and up are all list positions, not positions among the filtered rows.
struct StepCase {
  const char* what;
  const char* search;
  int selected;
  int down;  // list positions
  int up;
};

class Steps : public PresetListController, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Steps, MoveOneFilteredRowAndWrapAtTheEnds) {
  setRows(kRows);
  controller().searchText.set(QString::fromUtf8(GetParam().search));
  controller().updateSelectedIndex(GetParam().selected, false);
  EXPECT_EQ(controller().getDownOruPfilteredItemIndex(true), GetParam().down);
  EXPECT_EQ(controller().getDownOruPfilteredItemIndex(false), GetParam().up);
}

// "s" shows positions 0, 4 and 5, so from 5 a step down wraps to 0 and from 0 a step up wraps to
// 5; when the selection is filtered out, down goes to the first shown row (1) and up to the last
// (3).
INSTANTIATE_TEST_SUITE_P(Cases, Steps,
                         ::testing::Values(StepCase{"ThreeRowsInTheMiddle", "s", 4, 5, 0},
                                           StepCase{"ThreeRowsFromTheLast", "s", 5, 0, 4},
                                           StepCase{"ThreeRowsFromTheFirst", "s", 0, 4, 5},
                                           StepCase{"OneRow", "thrash", 4, 4, 4},
                                           StepCase{"SelectionFilteredOut", "crunch", 0, 1, 3},
                                           StepCase{"NoRows", "zzz", 2, -1, -1}), CaseName{});

// When no row is shown, a step reports false and changes nothing, leaving both the selection and
// updateDeviceOnSelect as they were.
TEST_F(PresetListController, AStepWithNoRowsShownChangesNothing) {
  setRows(kRows);
  controller().updateSelectedIndex(2, false);
  controller().searchText.set(QStringLiteral("zzz"));
  EXPECT_FALSE(controller().updateSelectedIndexWithBool(true));
  EXPECT_EQ(controller().selectedIndex.value(), 2);
  EXPECT_TRUE(controller().updateDeviceOnSelect);
}

// row is a list position, or -1 for a row that is filtered out.
struct ScrollCase {
  const char* what;
  double offset;
  int row;
  double target;  // -1: stays
};

// scrollTarget is static, so these cases need no librarian fixture.
class ScrollTargets : public ::testing::TestWithParam<ScrollCase> {};

// A view 340 high (ten rows) over 240 rows: range 0 .. 7820.
TEST_P(ScrollTargets, ShowTheRowAsTheLastWholeRowWithinTheRange) {
  // Rows are 34 high (340 / 10), and 240 × 34 − 340 = 7820; a row is brought in as the last whole
  // row at (row + 1) × 34 − 340, e.g. row 10 gives 34, and row 2 from offset 3400 gives −238,
  // which is clamped to 0.
  EXPECT_EQ(PresetListSourceController::scrollTarget(GetParam().offset, 340, 7820, GetParam().row),
            GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollTargets,
                         ::testing::Values(ScrollCase{"Visible", 0, 5, -1}, ScrollCase{"LastWholeRow", 0, 9, -1},
                                           ScrollCase{"JustBelow", 0, 10, 34},
                                           ScrollCase{"FarBelow", 0, 100, 3094},
                                           ScrollCase{"AboveLandsLastNotFirst", 3400, 50, 1394},
                                           ScrollCase{"AboveNearTheTopClampsToZero", 3400, 2, 0},
                                           ScrollCase{"LastRowClampsToTheEnd", 0, 239, 7820},
                                           ScrollCase{"FilteredOut", 0, -1, -1}), CaseName{});

// A list of 240 rows ten rows high.
class FakeScroll final : public PresetListScroll {
 public:
  // Stands in for the list view with a fixed geometry; every setScrollOffset call moves offset and
  // counts one move.
  double scrollOffset() const override { return offset; }
  double viewportHeight() const override { return 340; }
  double maxScrollOffset() const override { return 7820; }
  void setScrollOffset(double value) override {
    offset = value;
    ++moves;
  }
  double offset = 0;
  int moves = 0;
};

TEST_F(PresetListController, ScrollsToTheSelectionOnTheWindowsClockInHalfASecond) {
  setRows(std::vector<Row>(240, Row{"X", "-"}));
  // The rows are renumbered 0..239 so that numbers equal positions, since rows here are found by
  // number.
  for (std::size_t i = 0; i < model().presetList.size(); ++i) model().presetList[i].number = static_cast<int>(i);
  FakeScroll scroll;
  controller().attachScroll(&scroll);
  // The selection is made without the device switch; the scroll to row 100 runs on the fixture's
  // clock and not all at once.
  controller().updateSelectedIndex(100, false);
  advance(250);
  // Half of the half second gone, the offset has to be strictly between the start and the target.
  EXPECT_GT(scroll.offset, 0);
  EXPECT_LT(scroll.offset, 3094);
  advance(260);
  EXPECT_EQ(scroll.offset, 3094);  // 100 x 34 - 340 + 34
  // Detaching before scroll leaves scope means the controller is not left pointing at the local
  // object.
  controller().attachScroll(nullptr);
}

// updateSelectedIndex with false suppresses the device switch for one change of selectedIndex
// only.
TEST_F(PresetListController, ASelectionWithoutTheDeviceSuppressesExactlyOneChange) {
  setRows(kRows);
  controller().updateSelectedIndex(3, false);
  EXPECT_EQ(controller().selectedIndex.value(), 3);
  EXPECT_TRUE(controller().updateDeviceOnSelect);  // used up by that change
  // A suppressed step that changes nothing keeps the suppression for the
  // next change.
  controller().searchText.set(QStringLiteral("crunchy"));
  EXPECT_TRUE(controller().updateSelectedIndexWithBool(true));
  EXPECT_FALSE(controller().updateDeviceOnSelect);
  // A direct set of selectedIndex is a real change, so it uses up the suppression left by the
  // step, and the flag reads true again.
  controller().selectedIndex.set(1);
  EXPECT_TRUE(controller().updateDeviceOnSelect);
}

class Prompt : public PresetListController {
 protected:
  // The current preset is marked edited, so the later selection made with the device switch asks
  // before it leaves the preset.
  void SetUp() override {
    setRows(kRows);
    model().currentPreset = std::make_shared<ZrModelPreset>();
    model().currentPreset->edited = 1;
    controller().updateSelectedIndex(1, false);
    model().currentPresetIndex = 4;  // what the list sets before asking
    controller().updateSelectedIndex(4, true);
  }
  // The prompt is whatever dialog the shown navigator has on top.
  zr::Route* prompt() { return topDialog(*shown.navigator); }
};

TEST_F(Prompt, OpensInsteadOfChangingTheSelection) {
  ASSERT_NE(prompt(), nullptr);
  EXPECT_EQ(prompt(), controller().promptRoute());
  EXPECT_EQ(controller().selectedIndex.value(), 1);
}

// Continue defers the selection by about half a second: at 490 ms it is still 1, and by 510 ms it
// is 4.
TEST_F(Prompt, ContinueSelectsHalfASecondLater) {
  QTest::mouseClick(dialogButton(prompt(), "confirm"), Qt::LeftButton);
  advance(490);
  EXPECT_EQ(controller().selectedIndex.value(), 1);
  advance(20);
  EXPECT_EQ(controller().selectedIndex.value(), 4);
}

TEST_F(Prompt, CancelSelectsAtOnce) {
  QTest::mouseClick(dialogButton(prompt(), "cancel"), Qt::LeftButton);
  EXPECT_EQ(controller().selectedIndex.value(), 4);
}

// Closing keeps selection 1 and resets currentPresetIndex from 4 back to 1, and only then calls
// the closed callback.
TEST_F(Prompt, CloseKeepsTheSelectionAndPointsTheModelBackAtIt) {
  bool closed = false;
  controller().setOnPromptClosed([&closed] { closed = true; });
  QTest::mouseClick(dialogButton(prompt(), "close"), Qt::LeftButton);
  advance(600);
  EXPECT_EQ(controller().selectedIndex.value(), 1);
  EXPECT_EQ(model().currentPresetIndex, 1);
  EXPECT_TRUE(closed);
}

// Cancel runs the selection, so the closed callback stays silent and currentPresetIndex keeps the
// 4 the list set.
TEST_F(Prompt, AnsweringIsNotTakenForClosing) {
  bool closed = false;
  controller().setOnPromptClosed([&closed] { closed = true; });
  QTest::mouseClick(dialogButton(prompt(), "cancel"), Qt::LeftButton);
  advance(20);
  EXPECT_FALSE(closed);
  EXPECT_EQ(model().currentPresetIndex, 4);
}

// The QPointer is null once the route is deleted, so the check passes whether the disconnect
// deletes the prompt or only deactivates it.
TEST_F(Prompt, ADisconnectClosesIt) {
  QPointer<zr::Route> route = prompt();
  cleanCache(instance());
  advance(20);
  EXPECT_TRUE(!route || !route->isActive());
}

}  // namespace
}  // namespace zr::test
