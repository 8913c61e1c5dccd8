// The librarian when the answers that tell the window of the device's list
// go missing one after another (a list answer and a move's echo, in either
// order), when a move never reaches the device, and when the user edits
// while a switch waits. Whatever was lost, nothing waits for ever, no
// command acts on a preset the user did not choose, and an edit is saved
// where the user said or dropped because the user said so.

#include <QTest>

#include "../support/CaseName.h"
#include "ListFaultsFixture.h"
#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "model/preset_batch/ZrModelOperate.h"
#include "model/preset_batch/ZrModelUploadCenter.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "runtime/DialogSeam.h"
#include "virtual/VirtualBytes.h"
#include "virtual/VirtualDeviceState.h"
#include "widgets/common/dialog_helper/ui/BusyCover.h"
#include "widgets/common/ui/SliderTrack.h"
#include "zr_components_package/ui/zr_slider.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;


class ListLosses : public ListFaults {
 protected:
  // The answer of a list read goes missing (the read a flow makes after a
  // timed-out delete), then, `gapMs` later, the echo of a drag.
  void loseAListAnswerThenAnEcho(int gapMs) {
    device().addFault(ScriptedFault::silent(kListAnswer));
    static_cast<void>(model().startLoadPresetList());
    advance(gapMs);
    device().addFault(ScriptedFault::silent(kMove));
    dragRow(5, 0);
  }
  // The echo of a drag goes missing, then the answer of the list read the
  // window makes to find out where the device stands.
  void loseAnEchoThenAListAnswer() {
    device().addFault(ScriptedFault::silent(kMove));
    device().addFault(ScriptedFault::silent(kListAnswer));
    dragRow(5, 0);
  }
};

// Two answers lost in a row: a minute later the list is the device's, it is
// no longer read again and again, and a click switches the device to the
// preset the window shows there.
enum class Losses { AListAnswerThenAnEcho, AnEchoThenAListAnswer };

class TwoLosses : public ListLosses, public ::testing::WithParamInterface<Losses> {
 protected:
  void lose() {
    if (GetParam() == Losses::AListAnswerThenAnEcho) {
      loseAListAnswerThenAnEcho(2000);
    } else {
      loseAnEchoThenAListAnswer();
    }
  }
};

TEST_P(TwoLosses, LeaveTheListAsTheDevicesWithinAMinuteAndSwitchesGoAgain) {
  lose();
  advance(60'000);
  EXPECT_EQ(windowNumbers(), deviceNumbers());
  clearSent();
  advance(30'000);
  EXPECT_EQ(listReads(), 0u) << "the list is still read again and again";

  const int32_t shownAt7 = model().presetList[7].number;
  clickRow(7);
  advance(1000);
  const VirtualDeviceState state = device().snapshot();
  EXPECT_EQ(state.currentIndex(), 7);
  EXPECT_EQ(state.presetNumber(state.currentIndex()), shownAt7);
  EXPECT_EQ(model().currentPresetIndex, 7);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoLosses,
                         ::testing::Values(Losses::AListAnswerThenAnEcho, Losses::AnEchoThenAListAnswer),
                         [](const ::testing::TestParamInfo<Losses>& info) {
                           return info.param == Losses::AListAnswerThenAnEcho ? "AListAnswerThenAnEcho"
                                                                              : "AnEchoThenAListAnswer";
                         });

// A command that overwrites a row: asked for on the row the window shows.
struct Overwrite {
  const char* what;
  std::function<bool(Control&, int row)> ask;
  // What the preset it names holds afterwards, from what it held and what
  // the preset at row 1 held (the paste's source).
  std::function<bool(const zr::virt::VirtualPreset& after, const zr::virt::VirtualPreset& before,
                     const zr::virt::VirtualPreset& source)>
      done;
};

const std::vector<Overwrite>& overwrites() {
  static const std::vector<Overwrite> cases{
      {"Delete", [](Control& m, int row) { return m.deletePreset(row); },
       [](const auto& after, const auto&, const auto&) {
         return getDataString(ZrBytes(after.nameField())) == QLatin1String(VirtualDeviceState::kDeletedName);
       }},
      {"Paste", [](Control& m, int row) { return m.copyPreset(row, 1); },
       [](const auto& after, const auto&, const auto& source) { return after.bytes() == source.bytes(); }},
      {"Rename", [](Control& m, int row) { return m.presetRename(row, QStringLiteral("Renamed")); },
       [](const auto& after, const auto&, const auto&) {
         return getDataString(ZrBytes(after.nameField())) == QLatin1String("Renamed");
       }},
  };
  return cases;
}

struct OverwriteCase {
  std::size_t overwrite;
  bool whileUnsure;
};

class OverwriteAfterLosses : public ListLosses, public ::testing::WithParamInterface<OverwriteCase> {};

// After two lost answers the command lands on the preset the window shows
// at that row, and no other preset changes: asked for a minute later, or
// while the list is being read again (then it waits).
TEST_P(OverwriteAfterLosses, ActsOnlyOnThePresetTheWindowShowsThere) {
  const Overwrite& c = overwrites()[GetParam().overwrite];
  constexpr int kRow = 3;
  if (GetParam().whileUnsure) {
    loseAnEchoThenAListAnswer();
    advance(6000);  // the echo is overdue: the list is being read again
  } else {
    loseAListAnswerThenAnEcho(2000);
    advance(60'000);
  }
  const int32_t shown = model().presetList[kRow].number;
  const int32_t sourceShown = model().presetList[1].number;
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  ASSERT_TRUE(c.ask(model(), kRow));
  advance(60'000);

  const VirtualDeviceState state = device().snapshot();
  ASSERT_EQ(windowNumbers(), deviceNumbers());
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
    SCOPED_TRACE(i);
    const int32_t number = state.presetNumber(i);
    if (number == shown) {
      zr::virt::VirtualPreset source = state.storedPreset(i);
      for (int j = 0; j < VirtualDeviceState::kPresetCount; ++j)
        if (state.presetNumber(j) == sourceShown) source = state.storedPreset(j);
      EXPECT_TRUE(c.done(state.storedPreset(i), state.storedPreset(i), source)) << "the chosen preset is unchanged";
    } else {
      EXPECT_EQ(state.storedPreset(i).bytes(), before.at(number)) << "preset " << number << " changed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, OverwriteAfterLosses,
                         ::testing::Values(OverwriteCase{0, false}, OverwriteCase{1, false}, OverwriteCase{2, false},
                                           OverwriteCase{0, true}, OverwriteCase{1, true}, OverwriteCase{2, true}),
                         [](const ::testing::TestParamInfo<OverwriteCase>& info) {
                           return std::string(overwrites()[info.param.overwrite].what) +
                                  (info.param.whileUnsure ? "WhileTheListIsChecked" : "AMinuteLater");
                         });

// A drag whose move never reaches the device: the window's list is a guess
// until the echo is overdue. A command that overwrites a preset, asked for
// on that guess, goes to the preset the window showed there, wherever the
// device holds it: no other preset changes, nothing is refused.
class UnheardMove : public ListLosses, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(UnheardMove, AnOverwriteOnAGuessedListActsOnThePresetTheWindowShowed) {
  const Overwrite& c = overwrites()[GetParam()];
  const int& warnings = countWarnings();
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  device().addFault(ScriptedFault::unheard(kMove));
  dragRow(5, 0);  // the window now shows row 2's preset at row 3
  advance(kLibraryFlushMs);
  ASSERT_NE(model().presetList[3].number, device().snapshot().presetNumber(3));
  const int32_t chosen = model().presetList[3].number;
  const int32_t sourceShown = model().presetList[1].number;
  EXPECT_TRUE(c.ask(model(), 3));
  advance(60'000);

  const VirtualDeviceState state = device().snapshot();
  EXPECT_EQ(windowNumbers(), deviceNumbers());
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
    SCOPED_TRACE(i);
    const int32_t number = state.presetNumber(i);
    if (number != chosen) {
      EXPECT_EQ(state.storedPreset(i).bytes(), before.at(number)) << "preset " << number << " changed";
      continue;
    }
    zr::virt::VirtualPreset source = state.storedPreset(i);
    for (int j = 0; j < VirtualDeviceState::kPresetCount; ++j)
      if (state.presetNumber(j) == sourceShown) source = state.storedPreset(j);
    EXPECT_TRUE(c.done(state.storedPreset(i), state.storedPreset(i), source)) << "the chosen preset is unchanged";
  }
  EXPECT_EQ(warnings, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, UnheardMove, ::testing::Values(0u, 1u, 2u),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(overwrites()[info.param].what);
                         });

// A delete batch started while the list is read again: its steps wait
// without running out of time, then go to the rows the user ticked; or,
// when a row holds another preset by then, the batch ends there and the
// user is told once.
TEST_F(ListLosses, ADeleteBatchWaitsForTheListAndThenDeletesTheTickedPresets) {
  loseAnEchoThenAListAnswer();
  advance(6000);
  const std::vector<int32_t> ticked{model().presetList[3].number, model().presetList[4].number};
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  auto job = ZrModelUploadCenter::of(instance()).addOperateTask({3, 4}, ZrModelOperate::kDeleteCmd);
  job->startOperate();
  advance(60'000);
  EXPECT_EQ(job->state, ZrModelOperate::kDone);
  for (const auto& [number, bytes] : storedByNumber()) {
    SCOPED_TRACE(number);
    const bool deleted = std::find(ticked.begin(), ticked.end(), number) != ticked.end();
    EXPECT_EQ(bytes != before.at(number), deleted);
  }
}

TEST_F(ListLosses, ADeleteBatchOnAGuessedListDeletesThePresetsTheUserTicked) {
  const int& warnings = countWarnings();
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  device().addFault(ScriptedFault::unheard(kMove));
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  const std::vector<int32_t> ticked{model().presetList[1].number, model().presetList[3].number};
  auto job = ZrModelUploadCenter::of(instance()).addOperateTask({1, 3}, ZrModelOperate::kDeleteCmd);
  job->startOperate();
  advance(60'000);
  EXPECT_EQ(job->state, ZrModelOperate::kDone);
  for (const auto& [number, bytes] : storedByNumber()) {
    SCOPED_TRACE(number);
    const bool deleted = std::find(ticked.begin(), ticked.end(), number) != ticked.end();
    EXPECT_EQ(bytes != before.at(number), deleted);
  }
  EXPECT_EQ(warnings, 0);
}

TEST_F(ListLosses, ASwitchAskedForOnAGuessedListGoesToThePresetTheUserClicked) {
  device().addFault(ScriptedFault::unheard(kMove));
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  const int32_t clicked = model().presetList[3].number;
  clickRow(3);
  advance(60'000);
  const VirtualDeviceState state = device().snapshot();
  EXPECT_EQ(state.presetNumber(state.currentIndex()), clicked);
  EXPECT_EQ(windowNumbers(), deviceNumbers());
  EXPECT_EQ(model().currentPresetIndex, state.currentIndex());
}

// A move's echo is lost. Before it is overdue the user clicks row 3 (that
// switch waits), edits, clicks row 7 and answers every save question with
// Continue. The edit is made on the device's own knob, or tried in the
// window (the preset volume), where the busy cover refuses it with a sign:
// nothing is edited behind a switch that has not gone. An edit the device
// took is stored in the preset it was made in: no waiting switch drops it.
enum class EditBy { TheWindowsVolume, TheDevicesKnob };

class EditWhileASwitchWaits : public ListLosses, public ::testing::WithParamInterface<EditBy> {};

TEST_P(EditWhileASwitchWaits, IsSavedWhereItWasMadeWhenTheUserSaysContinue) {
  device().addFault(ScriptedFault::silent(kMove));
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  const int32_t playing = device().snapshot().presetNumber(device().snapshot().currentIndex());
  clickRow(3);
  advance(kLibraryFlushMs);
  if (GetParam() == EditBy::TheWindowsVolume) {
    auto* strip = static_cast<ZrPresetSettingWidget*>(page->presetStrip());
    SliderTrack& track = strip->volumeSlider().track();
    const auto point = [&track](double value) {
      return QPoint(static_cast<int>(std::lround(track.positionOf(value))), track.height() / 2);
    };
    // Through the window, as a user's pointer: whatever is on top takes it.
    QTest::mousePress(&track, Qt::LeftButton, {}, point(50));
    auto* cover = topDialog(*shown.navigator) ? qobject_cast<BusyCover*>(topDialog(*shown.navigator)->content()) : nullptr;
    ASSERT_NE(cover, nullptr) << "nothing covers the window while the switch waits";
    EXPECT_GT(cover->pulse(), 0.0) << "the cover took the press without a sign";
    QTest::mouseMove(&track, point(80));
    QTest::mouseRelease(&track, Qt::LeftButton, {}, point(80));
    advance(kLibraryFlushMs);
    EXPECT_TRUE(messagesTo(Control::kPresetValueAddress, Control::kPresetVolume).empty());
    ASSERT_FALSE(device().snapshot().edited());
    // The refused edit was never made: the user makes it on the unit.
  }
  device().turn(0, 0, 1.0F);
  advance(kLibraryFlushMs);
  const VirtualDeviceState edited = device().snapshot();
  ASSERT_TRUE(edited.edited());
  clickRow(7);
  continueEveryQuestion(60'000);

  ASSERT_EQ(edited.presetNumber(edited.currentIndex()), playing);
  const VirtualDeviceState state = device().snapshot();
  bool stored = false;
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
    if (state.presetNumber(i) != playing) continue;
    zr::virt::VirtualPreset expected = edited.currentPreset();
    expected.setNameField(state.storedPreset(i).nameField());
    stored = state.storedPreset(i).bytes() == expected.bytes();
  }
  EXPECT_TRUE(stored) << "the edit was dropped (" << questionsAnswered << " questions answered)";
}

INSTANTIATE_TEST_SUITE_P(Edits, EditWhileASwitchWaits,
                         ::testing::Values(EditBy::TheWindowsVolume, EditBy::TheDevicesKnob),
                         [](const ::testing::TestParamInfo<EditBy>& info) {
                           return info.param == EditBy::TheWindowsVolume ? "TheWindowsVolume" : "TheDevicesKnob";
                         });

// The edited preset is saved while a switch waits for the list (a move's
// echo is late): the save goes first, since the edits are in the preset
// the device still plays; then the switch, which has nothing left to ask.
TEST_F(ListLosses, ASaveAskedForWhileASwitchWaitsGoesAheadOfIt) {
  const int& warnings = countWarnings();
  device().addFault(ScriptedFault::late(kMove, 2000));
  ASSERT_TRUE(model().movePreset(0, 5));
  advance(kLibraryFlushMs);
  const int32_t playing = device().snapshot().presetNumber(device().snapshot().currentIndex());
  const int32_t clicked = model().presetList[3].number;
  ASSERT_TRUE(model().changeCurretIndex(3));
  device().turn(0, 0, 1.0F);
  advance(kLibraryFlushMs);
  const VirtualDeviceState edited = device().snapshot();
  ASSERT_TRUE(edited.edited());
  ASSERT_TRUE(model().saveEditedPreset());
  EXPECT_EQ(model().listSync().waiting(), (std::vector<QString>{"save of the edited preset", "switch"}));
  continueEveryQuestion(5000);

  EXPECT_EQ(questionsAnswered, 0);
  EXPECT_EQ(warnings, 0);
  const VirtualDeviceState state = device().snapshot();
  EXPECT_EQ(state.presetNumber(state.currentIndex()), clicked);
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
    if (state.presetNumber(i) != playing) continue;
    zr::virt::VirtualPreset expected = edited.currentPreset();
    expected.setNameField(state.storedPreset(i).nameField());
    EXPECT_EQ(state.storedPreset(i).bytes(), expected.bytes()) << "the edit was not stored";
  }
}

// A rename's answer comes late, after a drag whose move never reaches the
// device: it comes while the list is read again (whose answer comes later
// still), names the device's place, which the window's guessed list gives
// to another preset, and is left for that read; no other preset shows the
// new name meanwhile, and the list read has the name on the right preset.
TEST_F(ListLosses, ALateAnswerAboutAPlaceIsLeftForTheListReadAgain) {
  device().addFault(ScriptedFault::late({Control::kPresetValueAddress, Control::kPresetRename}, 8000));
  const int32_t renamed = model().presetList[2].number;
  ASSERT_TRUE(model().presetRename(2, QStringLiteral("Renamed")));
  advance(kLibraryFlushMs);
  device().addFault(ScriptedFault::unheard(kMove));
  device().addFault(ScriptedFault::late(kListAnswer, 5000));
  dragRow(5, 0);
  // The late answer has come, the list is not read yet: no other preset
  // shows the new name meanwhile.
  advance(9'000);
  ASSERT_EQ(model().listSync().phase(), ZrPresetListSync::Phase::ReadingList);
  for (const ZrPresetListModel& row : model().presetList)
    if (row.number != renamed) {
      EXPECT_NE(row.name, QStringLiteral("Renamed")) << "preset " << row.number;
    }
  advance(60'000);
  const VirtualDeviceState state = device().snapshot();
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(model().presetList[static_cast<std::size_t>(i)].name, getDataString(ZrBytes(state.storedPreset(i).nameField())));
  }
}

// The list is read (as a flow does after a timed-out delete) right after a
// drag whose echo goes missing: the device made the move before it
// answered, so the answer ends the move and the rows are the device's.
TEST_F(ListLosses, AListReadAfterADragWhoseEchoIsLostTakesTheMoveAsMade) {
  device().addFault(ScriptedFault::silent(kMove));
  dragRow(5, 0);
  const zr::Future<zr::Done> read = model().startLoadPresetList();
  advance(1000);
  ASSERT_TRUE(read.isDone());
  EXPECT_TRUE(read.outcome()->ok());
  EXPECT_TRUE(model().listInStep());
  EXPECT_EQ(windowNumbers(), deviceNumbers());
  advance(60'000);
  EXPECT_EQ(windowNumbers(), deviceNumbers());
}

}  // namespace
}  // namespace zr::test
