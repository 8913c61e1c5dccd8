// The librarian when the device misbehaves or goes away in the middle of a
// flow: an unplug with a switch pending and timers armed, a re-plug, and a
// damaged answer to the preset read.

#include <QPointer>

#include "LibrarianFixture.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrConnectionLifecycle.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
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
  device().setLateAnswersKeepOrder(true);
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

}  // namespace
}  // namespace zr::test
