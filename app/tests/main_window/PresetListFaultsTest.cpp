// The librarian when the device misbehaves or goes away in the middle of a
// flow: an unplug with a switch pending and timers armed, a re-plug, a
// damaged answer to the preset read, and late or lost answers around a move.

#include <QPointer>
#include <QTest>

#include "../support/CaseName.h"
#include "LibrarianFixture.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrConnectionLifecycle.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "virtual/VirtualBytes.h"
#include "virtual/VirtualDeviceState.h"
#include "widgets/ui/ZrReorderableListView.h"

namespace zr::test {
namespace {

using zr::virt::ScriptedFault;

class LibrarianFaults : public ConnectedLibrarian {
 protected:
  void unplug() {
    harness.midi.unplugDevice();
    advance(2000);
    ASSERT_EQ(ZrDeviceManager::of(instance()).getCurrentDevice(), nullptr);
  }
};

TEST_F(LibrarianFaults, AnUnplugWithASwitchPendingAndTimersArmedLeavesAQuietPage) {
  device().addFault(ScriptedFault::silent(
      {ZrModelPresetControl::kPresetValueAddress, static_cast<uint32_t>(ZrModelPresetControl::kCurrentPreset)}));
  clickRow(3);
  clickRow(5);  // refused: arms the retry
  pressKey(Qt::Key_Down, false);
  ASSERT_TRUE(panel().stepTimerSet());
  unplug();
  EXPECT_FALSE(instance().controllers().isRegistered<PresetListSourceController>());
  // What the page still does touches nothing that went with the device.
  advance(1500);
  releaseKey(Qt::Key_Down);
  clickRow(1);
  panel().rebuild();
  EXPECT_EQ(panel().listView()->itemCount(), 0);
}

TEST_F(LibrarianFaults, ARePlugGivesAFreshList) {
  controller().searchText.set(QStringLiteral("e"));  // 0, 2, 3, 4 ...: "Crunch Rhythm" has none
  clickRow(3);
  advance(300);
  unplug();
  delete page;  // as the connection page does when the status leaves
  page = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  harness.midi.plugDevice();
  lazyPutGetxController(instance());
  connectAndLoad();
  showPage();
  EXPECT_EQ(controller().searchText.value(), "");
  EXPECT_EQ(panel().listView()->itemCount(), 240);
  EXPECT_EQ(controller().selectedIndex.value(), device().snapshot().currentIndex());
  ASSERT_NE(panel().rowAt(4), nullptr);
  EXPECT_TRUE(panel().rowAt(4)->props().selected);
  EXPECT_TRUE(panel().inputReady());
}

TEST_F(LibrarianFaults, ADamagedPresetAnswerKeepsTheOldPresetAndTheListUsable) {
  const auto before = model().currentPreset;
  device().addFault(ScriptedFault::truncated({ZrModelPresetControl::kPresetDataAddress, std::nullopt}, 6));
  clickRow(3);
  advance(500);
  EXPECT_EQ(model().currentPreset, before);  // nothing read from the damaged answer
  EXPECT_EQ(controller().selectedIndex.value(), 3);
  EXPECT_TRUE(panel().inputReady());
  EXPECT_EQ(panel().listView()->itemCount(), 240);
  clickRow(5);
  advance(500);
  EXPECT_EQ(switchesSent(), (std::vector<int>{3, 5}));
  EXPECT_NE(model().currentPreset, before);
  EXPECT_EQ(model().currentPresetIndex, 5);
}

// What the device answers late, and the user's step that leads to it.
struct LateAnswer {
  const char* name;
  zr::virt::MessageMatch request;
  std::function<void(ZrModelPresetControl&, int row)> ask;
};

// The device answers one request late and holds every later answer behind
// it, as over its one cable; meanwhile the user moves the row the request
// named. The push that comes then names the row where it was: it must land
// on that preset, not on the one that took its place.
TEST_F(LibrarianFaults, ALateAnswerLandsOnThePresetItNamesAfterAMove) {
  constexpr int kRow = 2;
  constexpr int kMovedTo = 6;
  const std::vector<LateAnswer> cases{
      {"rename",
       {ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kPresetRename},
       [](ZrModelPresetControl& m, int row) { m.presetRename(row, QStringLiteral("Lead")); }},
      {"style",
       {ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kPresetStyle},
       [](ZrModelPresetControl& m, int row) { m.editPresetStyle(row, QStringLiteral("Funk")); }},
      {"save",
       {ZrModelPresetControl::kSaveAddress, std::nullopt},
       [](ZrModelPresetControl& m, int row) { m.savePreset(row, QStringLiteral("Saved")); }},
      {"switch",
       {ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kCurrentPreset},
       [](ZrModelPresetControl& m, int row) { m.changeCurretIndex(row); }},
      {"preset data",
       {ZrModelPresetControl::kPresetDataAddress, std::nullopt},
       [](ZrModelPresetControl& m, int row) { m.changeCurretIndex(row); }},
  };
  for (const LateAnswer& c : cases) {
    SCOPED_TRACE(c.name);
    device().addFault(ScriptedFault::late(c.request, 1000));
    c.ask(model(), kRow);
    advance(kLibraryFlushMs);
    ASSERT_TRUE(model().movePreset(kMovedTo, kRow));
    advance(3000);

    const zr::virt::VirtualDeviceState state = device().snapshot();
    for (int i = 0; i < zr::virt::VirtualDeviceState::kPresetCount; ++i) {
      SCOPED_TRACE(i);
      const ZrPresetListModel& row = model().presetList[static_cast<std::size_t>(i)];
      EXPECT_EQ(row.name, getDataString(ZrBytes(state.storedPreset(i).nameField())));
      const QString style = getDataString(ZrBytes(state.storedPreset(i).styleField()));
      EXPECT_EQ(row.style == QStringLiteral("-") ? QString() : row.style, style);
    }
    EXPECT_EQ(model().currentPresetIndex, state.currentIndex());
  }
}

// The current preset is edited; the user drags a row from below it to the
// top, so that it moves down one place, and clicks another row while the
// device still holds back the move's echo. The echo comes while the save
// question is open, or after Continue and before the switch that follows
// it. Whatever the answer, the window ends on the preset the device plays,
// and Continue saves the preset left where it now stands.
struct EchoDuringQuestion {
  const char* what;
  const char* button;  // the question's button the user clicks
  int waitBeforeAnswerMs;
  bool echoBeforeAnswer;
  int deviceEndsOn;
  std::vector<int32_t> saved;
};

class LateMoveEcho : public LibrarianFaults, public ::testing::WithParamInterface<EchoDuringQuestion> {
 protected:
  void SetUp() override {
    LibrarianFaults::SetUp();
    modifyOnDevice();
    clearSent();
  }
};

TEST_P(LateMoveEcho, LeavesTheWindowOnTheDevicesPreset) {
  const EchoDuringQuestion& c = GetParam();
  constexpr int kMovedRow = 5;
  constexpr int kClicked = 3;
  ASSERT_EQ(model().currentPresetIndex, 0);
  device().addFault(ScriptedFault::late({ZrModelPresetControl::kMoveAddress, std::nullopt}, 1000));
  dragRow(kMovedRow, 0);
  ASSERT_EQ(model().currentPresetIndex, 1);
  ASSERT_EQ(controller().selectedIndex.value(), 1);
  advance(kLibraryFlushMs);
  clickRow(kClicked);
  zr::Route* question = topDialog(*shown.navigator);
  ASSERT_NE(question, nullptr);
  advance(c.waitBeforeAnswerMs);
  // Until its echo comes, the list waits for it.
  ASSERT_EQ(model().listInStep(), c.echoBeforeAnswer);
  QTest::mouseClick(dialogButton(question, c.button), Qt::LeftButton);
  advance(3000);
  ASSERT_TRUE(model().listInStep());

  const int playing = device().snapshot().currentIndex();
  EXPECT_EQ(playing, c.deviceEndsOn);
  EXPECT_EQ(model().currentPresetIndex, playing);
  EXPECT_EQ(controller().selectedIndex.value(), playing);
  std::vector<int32_t> saved;
  for (const auto& body : messagesTo(ZrModelPresetControl::kSaveAddress)) saved.push_back(zr::virt::readLe32(body, 0));
  EXPECT_EQ(saved, c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateMoveEcho,
    ::testing::Values(EchoDuringQuestion{"ClosedWithoutAnAnswer", "close", 1500, true, 1, {}},
                      EchoDuringQuestion{"Cancel", "cancel", 1500, true, 3, {}},
                      EchoDuringQuestion{"Continue", "confirm", 1500, true, 3, {1}},
                      EchoDuringQuestion{"EchoBetweenContinueAndTheSwitch", "confirm", 600, false, 3, {1}}),
    CaseName{});

// The device makes a move but its echo never comes. Until the echo is
// overdue the window cannot tell it from a late one; after that, the list
// is read again before anything the device names by its place is believed.
// Whenever the user saves, the edited preset goes into its own slot, no
// other preset is touched, and the window ends on the preset the device
// plays.
enum class SaveBy { ClickQuestion, ArrowQuestion, SaveAs };

struct LostEcho {
  const char* what;
  SaveBy by;
  // Edited before the drag and saved before the echo is overdue, or a
  // minute after the drag: clicked to row 3, edited, then saved.
  bool beforeOverdue;
  int saved;
  int deviceEndsOn;
};

class LostMoveEcho : public LibrarianFaults, public ::testing::WithParamInterface<LostEcho> {
 protected:
  static constexpr int kMovedRow = 5;

  // The device's presets as they stood, with the drag made.
  std::vector<zr::virt::VirtualPreset> storedAfterTheMove(const zr::virt::VirtualDeviceState& state) {
    std::vector<zr::virt::VirtualPreset> out;
    for (int i = 0; i < zr::virt::VirtualDeviceState::kPresetCount; ++i) out.push_back(state.storedPreset(i));
    const zr::virt::VirtualPreset moved = out[kMovedRow];
    out.erase(out.begin() + kMovedRow);
    out.insert(out.begin(), moved);
    return out;
  }

  void save(SaveBy by) {
    switch (by) {
      case SaveBy::ClickQuestion:
        clickRow(7);
        break;
      case SaveBy::ArrowQuestion:
        pressKey(Qt::Key_Down);
        break;
      case SaveBy::SaveAs:
        saveAsOnTheOfferedSlot();
        return;
    }
    QAbstractButton* button = dialogButton(topDialog(*shown.navigator), "confirm");
    ASSERT_NE(button, nullptr) << "no save question";
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

TEST_P(LostMoveEcho, TheSaveLandsInTheEditedPresetsSlotAndTheWindowFollowsTheDevice) {
  const LostEcho& c = GetParam();
  const std::vector<zr::virt::VirtualPreset> expected = storedAfterTheMove(device().snapshot());
  device().addFault(ScriptedFault::silent({ZrModelPresetControl::kMoveAddress, std::nullopt}));
  if (c.beforeOverdue) modifyOnDevice();
  dragRow(kMovedRow, 0);
  advance(kLibraryFlushMs);
  if (c.beforeOverdue) {
    if (c.by == SaveBy::ClickQuestion) clickRow(3);
  } else {
    advance(60'000);
    clickRow(3);
    advance(1000);
    modifyOnDevice();
  }
  ASSERT_NO_FATAL_FAILURE(save(c.by));
  advance(20'000);

  const zr::virt::VirtualDeviceState state = device().snapshot();
  std::vector<int32_t> saved;
  for (const auto& body : messagesTo(ZrModelPresetControl::kSaveAddress)) saved.push_back(zr::virt::readLe32(body, 0));
  EXPECT_EQ(saved, std::vector<int32_t>{c.saved});
  for (int i = 0; i < zr::virt::VirtualDeviceState::kPresetCount; ++i) {
    SCOPED_TRACE(i);
    if (i == c.saved) {
      EXPECT_EQ(state.storedPreset(i).nameField(), expected[static_cast<std::size_t>(i)].nameField());
    } else {
      EXPECT_EQ(state.storedPreset(i).bytes(), expected[static_cast<std::size_t>(i)].bytes());
    }
    EXPECT_EQ(model().presetList[static_cast<std::size_t>(i)].number, state.presetNumber(i));
  }
  EXPECT_EQ(state.currentIndex(), c.deviceEndsOn);
  EXPECT_EQ(model().currentPresetIndex, state.currentIndex());
  EXPECT_EQ(controller().selectedIndex.value(), state.currentIndex());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostMoveEcho,
    ::testing::Values(LostEcho{"AMinuteLaterTheClicksQuestion", SaveBy::ClickQuestion, false, 3, 7},
                      LostEcho{"AMinuteLaterTheArrowsQuestion", SaveBy::ArrowQuestion, false, 3, 4},
                      LostEcho{"AMinuteLaterSaveAs", SaveBy::SaveAs, false, 3, 3},
                      LostEcho{"BeforeOverdueTheClicksQuestion", SaveBy::ClickQuestion, true, 1, 3},
                      LostEcho{"BeforeOverdueTheArrowsQuestion", SaveBy::ArrowQuestion, true, 1, 2},
                      LostEcho{"BeforeOverdueSaveAs", SaveBy::SaveAs, true, 1, 1}),
    CaseName{});

// The device switches to the clicked preset but what it answers goes
// missing; the user edits and then answers the next click's save question
// with Continue. The device takes messages in order, so the edit is the
// clicked preset's: it is saved into that preset's slot.
class SwitchAnswerLost : public LibrarianFaults, public ::testing::WithParamInterface<zr::virt::MessageMatch> {};

TEST_P(SwitchAnswerLost, TheSaveQuestionSavesTheClickedPreset) {
  device().addFault(ScriptedFault::silent(GetParam()));
  clickRow(3);
  advance(6000);
  ASSERT_EQ(device().snapshot().currentIndex(), 3);
  device().turn(0, 0, 1.0f);
  advance(100);
  // Without an answer the list takes a click again only after a while.
  clickRow(7);
  advance(static_cast<int>(ZrPresetListWidget::kClickRetryMs));
  clickRow(7);
  QAbstractButton* button = dialogButton(topDialog(*shown.navigator), "confirm");
  ASSERT_NE(button, nullptr) << "no save question";
  QTest::mouseClick(button, Qt::LeftButton);
  advance(3000);
  std::vector<int32_t> saved;
  for (const auto& body : messagesTo(ZrModelPresetControl::kSaveAddress)) saved.push_back(zr::virt::readLe32(body, 0));
  EXPECT_EQ(saved, std::vector<int32_t>{3});
}

INSTANTIATE_TEST_SUITE_P(Answers, SwitchAnswerLost,
                         ::testing::Values(zr::virt::MessageMatch{ZrModelPresetControl::kPresetValueAddress,
                                                                  ZrModelPresetControl::kCurrentPreset},
                                           zr::virt::MessageMatch{ZrModelPresetControl::kPresetDataAddress,
                                                                  std::nullopt}),
                         [](const ::testing::TestParamInfo<zr::virt::MessageMatch>& info) {
                           return info.param.address == ZrModelPresetControl::kPresetDataAddress ? "ThePresetsData"
                                                                                                 : "TheSwitchsPush";
                         });

// What the device answers slowly while the user drags a row: the list read
// that was already asked for (it tells of the list before the drag), or the
// move's own echo, so late that the list is read again. Either way the
// rows end as the device holds them and nothing waits any more.
struct SlowAnswer {
  const char* what;
  zr::virt::MessageMatch request;
  int lateMs;
  bool askForTheList;
};

class DragWhileTheDeviceIsSlow : public LibrarianFaults, public ::testing::WithParamInterface<SlowAnswer> {};

TEST_P(DragWhileTheDeviceIsSlow, LeavesTheRowsAsTheDeviceHoldsThem) {
  const SlowAnswer& c = GetParam();
  device().addFault(ScriptedFault::late(c.request, c.lateMs));
  zr::Future<zr::Done> list;
  if (c.askForTheList) list = model().startLoadPresetList();
  advance(kLibraryFlushMs);
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  dragRow(2, 8);
  advance(20'000);

  const zr::virt::VirtualDeviceState state = device().snapshot();
  for (int i = 0; i < zr::virt::VirtualDeviceState::kPresetCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(model().presetList[static_cast<std::size_t>(i)].number, state.presetNumber(i));
  }
  EXPECT_TRUE(model().listInStep());
  EXPECT_EQ(model().currentPresetIndex, state.currentIndex());
  EXPECT_EQ(controller().selectedIndex.value(), state.currentIndex());
  clickRow(4);
  advance(1000);
  EXPECT_EQ(device().snapshot().currentIndex(), 4);
  EXPECT_EQ(model().currentPresetIndex, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragWhileTheDeviceIsSlow,
    ::testing::Values(SlowAnswer{"TheListAskedForBefore",
                                 {ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kPresetList},
                                 1500,
                                 true},
                      SlowAnswer{"TheEchoPastItsTime", {ZrModelPresetControl::kMoveAddress, std::nullopt}, 7000, false}),
    CaseName{});

}  // namespace
}  // namespace zr::test
