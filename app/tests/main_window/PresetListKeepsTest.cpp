// What the window keeps on its presets when the list changes under it: the
// ticked rows, the preset copied for pasting, and, of the switches that
// wait, only the last one asked for. Through the real list widget, the real
// library and the virtual device's faults.

#include <QTest>

#include "ListFaultsFixture.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;

class Keeps : public ListFaults {
 protected:
  // Drags row 5 to the top; the device never hears of it, so the window's
  // list is a guess until it has been read again.
  void dragUnheard() {
    device().addFault(ScriptedFault::unheard(kMove));
    dragRow(5, 0);
    advance(kLibraryFlushMs);
    ASSERT_NE(drawnNumber(0), device().snapshot().presetNumber(0)) << "the window's list is not a guess";
  }
  bool deleted(int32_t number) { return nameOf(storedPreset(number)) == QLatin1String(VirtualDeviceState::kDeletedName); }
};

// Rows ticked on a guessed list stay on their presets when the device's
// list replaces it, and the toolbar's Delete empties those presets.
TEST_F(Keeps, TicksStayOnTheirPresetsWhenTheListIsReadAgain) {
  ASSERT_NO_FATAL_FAILURE(dragUnheard());
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  clickRow(3, Qt::ControlModifier);
  clickRow(4, Qt::ControlModifier);
  std::vector<int32_t> ticked;
  for (const int row : panel().selectedRows())
    if (model().pickAt(row).number != markedNumber()) ticked.push_back(model().pickAt(row).number);
  ASSERT_EQ(ticked, (std::vector<int32_t>{drawnNumber(3), drawnNumber(4)}));
  ASSERT_TRUE(untilInStep());
  ASSERT_EQ(drawnNumber(0), device().snapshot().presetNumber(0)) << "the list was not read again";

  std::vector<int32_t> stillTicked;
  for (const int row : panel().selectedRows())
    if (model().pickAt(row).number != markedNumber()) stillTicked.push_back(model().pickAt(row).number);
  std::sort(stillTicked.begin(), stillTicked.end());
  std::sort(ticked.begin(), ticked.end());
  EXPECT_EQ(stillTicked, ticked);
}

// The preset copied on a guessed list is the one pasted after the device's
// list replaced it.
TEST_F(Keeps, TheCopiedPresetIsTheOnePastedAfterTheListIsReadAgain) {
  const int32_t copied = drawnNumber(5);
  ASSERT_NO_FATAL_FAILURE(menuOnRow(5, "Copy"));
  ASSERT_NO_FATAL_FAILURE(dragUnheard());
  ASSERT_TRUE(untilInStep());
  const int32_t target = drawnNumber(9);
  ASSERT_NO_FATAL_FAILURE(menuOnRow(9, "Paste"));
  ASSERT_NO_FATAL_FAILURE(press("confirm"));
  advance(2000);
  EXPECT_EQ(nameOf(storedPreset(target)), nameOf(storedPreset(copied)));
}

// Two switches asked for while the list is a guess (the window's cover
// takes the user's own second click; a Save As's select or a question's
// answer may ask one): only where the device ends up counts, and only the
// last one goes.
TEST_F(Keeps, ALaterSwitchReplacesTheOneThatWaits) {
  device().addFault(ScriptedFault::silent(kMove));
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  const int32_t first = drawnNumber(3);
  const int32_t last = drawnNumber(7);
  model().switchTo({first});
  model().switchTo({last});
  ASSERT_EQ(model().listSync().waiting(), std::vector<QString>{QStringLiteral("switch")});
  ASSERT_TRUE(untilInStep());
  advance(1000);
  std::vector<int32_t> switchedTo;
  const VirtualDeviceState state = device().snapshot();
  for (const auto& write : state.writesTaken())
    if (write.kind == zr::virt::Change::Select) switchedTo.push_back(write.number);
  EXPECT_EQ(switchedTo, std::vector<int32_t>{last}) << "the first click's switch " << first << " went too";
}

// The click's save question is answered after the list was read again
// under it: the switch goes to the preset clicked, wherever it is now.
class TheClicksQuestion : public Keeps, public ::testing::WithParamInterface<const char*> {};

TEST_P(TheClicksQuestion, SwitchesToThePresetClickedAfterTheListIsReadAgain) {
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  ASSERT_NO_FATAL_FAILURE(dragUnheard());
  const int32_t clicked = drawnNumber(3);
  clickRow(3);
  ASSERT_NE(saveQuestion(), nullptr);
  for (int t = 0; t < 20'000 && drawnNumber(0) != device().snapshot().presetNumber(0); t += 100) advance(100);
  ASSERT_NE(drawnNumber(3), clicked) << "the list read again draws the same preset there";
  ASSERT_NO_FATAL_FAILURE(press(GetParam()));
  advance(3000);
  EXPECT_EQ(devicePlays(), clicked);
}

INSTANTIATE_TEST_SUITE_P(Answers, TheClicksQuestion, ::testing::Values("confirm", "cancel"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "confirm" ? "Continue" : "Cancel";
                         });

// A switch planned to follow an answer a moment later gives way to a
// switch asked for meanwhile (the user's newer choice): the save question's
// Continue (the click's, the arrows'), Save As's select of its slot.
enum class FollowUp { TheClicksQuestion, TheArrowsQuestion, SaveAs, SaveAsBeforeItsAnswer };

class AFollowingSwitch : public Keeps, public ::testing::WithParamInterface<FollowUp> {};

TEST_P(AFollowingSwitch, GivesWayToOneAskedForMeanwhile) {
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  switch (GetParam()) {
    case FollowUp::TheClicksQuestion:
      clickRow(5);
      ASSERT_NE(saveQuestion(), nullptr);
      ASSERT_NO_FATAL_FAILURE(press("confirm"));
      break;
    case FollowUp::TheArrowsQuestion:
      pressKey(Qt::Key_Down);
      ASSERT_NE(saveQuestion(), nullptr);
      ASSERT_NO_FATAL_FAILURE(press("confirm"));
      break;
    case FollowUp::SaveAs:
      ASSERT_NO_FATAL_FAILURE(saveAsOnTheOfferedSlot());
      break;
    case FollowUp::SaveAsBeforeItsAnswer:
      // The newer switch waits behind the save, which the device has not
      // answered yet.
      ASSERT_NO_FATAL_FAILURE(saveAsOnTheOfferedSlot());
      ASSERT_TRUE(saves().empty());
      model().switchTo({drawnNumber(8)});
      break;
  }
  // The save has been taken; its follow-up has not gone yet.
  for (int t = 0; t < 400 && saves().empty(); t += 10) advance(10);
  ASSERT_EQ(saves().size(), 1u);
  const int32_t newer = drawnNumber(8);
  if (GetParam() != FollowUp::SaveAsBeforeItsAnswer) model().switchTo({newer});
  advance(2000);
  EXPECT_EQ(devicePlays(), newer);
  const VirtualDeviceState state = device().snapshot();
  ASSERT_FALSE(state.writesTaken().empty());
  EXPECT_EQ(state.writesTaken().back().kind, zr::virt::Change::Select);
  EXPECT_EQ(state.writesTaken().back().number, newer);
}

INSTANTIATE_TEST_SUITE_P(Answers, AFollowingSwitch,
                         ::testing::Values(FollowUp::TheClicksQuestion, FollowUp::TheArrowsQuestion, FollowUp::SaveAs,
                                           FollowUp::SaveAsBeforeItsAnswer),
                         [](const ::testing::TestParamInfo<FollowUp>& info) {
                           switch (info.param) {
                             case FollowUp::TheClicksQuestion:
                               return "TheClicksQuestion";
                             case FollowUp::TheArrowsQuestion:
                               return "TheArrowsQuestion";
                             case FollowUp::SaveAs:
                               return "SaveAs";
                             case FollowUp::SaveAsBeforeItsAnswer:
                               return "SaveAsBeforeItsAnswer";
                           }
                           return "";
                         });

}  // namespace
}  // namespace zr::test
