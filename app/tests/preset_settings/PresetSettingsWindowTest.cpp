// The Preset Settings window opened from the strip, against the virtual
// device: each tab's writes through the window's own device, the device's
// push relayed back as "refreshUI" and shown with the tab kept; the
// catalogue's readiness; and the faults (no handle yet, an unplug, a
// damaged push).

#include <gtest/gtest.h>

#include <QLabel>

#include "../model/PresetBlockListBuilder.h"
#include "PresetSettingsFixture.h"
#include "model/ZrModelManagerCenter.h"
#include "pages/main_window/preset_settings/CtrlSettingsContent.h"
#include "pages/main_window/preset_settings/ExpContent.h"
#include "pages/main_window/preset_settings/FootswitchContent.h"
#include "pages/main_window/preset_settings/KnobContent.h"
#include "common/usb_tools/ZrDevice.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "runtime/ui/Navigator.h"
#include "virtual/VirtualDeviceServer.h"
#include "zr_components_package/ui/zr_slider.h"

namespace zr::test {
namespace {

using zr::virt::ScriptedFault;
using Window = PresetSettingsOnDevice;

// The box in the column's row whose label is `label`.
ChoiceBox* boxAt(QWidget& page, const QString& label) {
  // Returns the box in the same parent widget as the first visible label with that text, or null
  // when no label matches.
  for (QLabel* l : page.findChildren<QLabel*>()) {
    if (l->text() == label && l->isVisibleTo(&page)) return l->parentWidget()->findChild<ChoiceBox*>();
  }
  return nullptr;
}

TEST_F(Window, OpensOnTheCurrentPresetAndGetsTheUserSlotNamesAfterIt) {
  ZrGlobalSettingWindow* opened = openWindow();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->preset()->toJson(), model().currentPreset->toJson());
  ASSERT_NE(opened->device(), nullptr);
  EXPECT_EQ(body().currentTab(), PresetSettingsbody::kCtrl);
  // Raising it again keeps the one window and lays the names over again.
  const int id = windows().windowInfos().at(WindowKey::patchSettings).windowId;
  // A second tap on the settings button should raise the existing window instead of opening
  // another.
  strip().settingsButton().click();
  settle(100);
  EXPECT_EQ(service->subWindowIds(), QList<int>{id});
  EXPECT_EQ(opened->instance().singletons().get<ZrModelManagerCenter>().categoryList().size(), 16u);
}

TEST_F(Window, KeepsTheUserIRNamesWhenTheCloneNamesFollowAtOnce) {
  ASSERT_TRUE(model().renameUserIr(0, QStringLiteral("My Cab")));
  ASSERT_TRUE(model().renameUserClone(1, QStringLiteral("Plexi")));
  // Lets both renames go through before the window opens, so the window's catalogue sees them.
  settle(300);
  openWindow();
  const ZrModelManagerCenter& catalogue = window()->instance().singletons().get<ZrModelManagerCenter>();
  ASSERT_TRUE(catalogue.isCatalogueReady());
  EXPECT_EQ(catalogue.getAlgorithm(ZrModelManagerCenter::kUserIRCategory, ZrModelManagerCenter::kUserIRFirstFxid)->name,
            QStringLiteral("My Cab"));
  EXPECT_EQ(
      catalogue.getAlgorithm(ZrModelManagerCenter::kUserCloneCategory, ZrModelManagerCenter::kUserCloneFirstFxid + 1)
          ->name,
      QStringLiteral("Plexi"));
}

TEST_F(Window, APresetLaidOutWithOtherDimensionsIsShownWithThem) {
  // A layout with 8 slots instead of 12, as the ctrlAssigned calls below read it.
  const ZrPresetDimensions eightSlots{7, 3, 8, 5, 1, 16};
  auto preset = std::make_shared<ZrModelPreset>();
  ASSERT_TRUE(preset->readData(PresetBlockListBuilder::complete(eightSlots)));
  model().setCurrentPreset(preset, model().currentPresetIndex);
  openWindow();
  EXPECT_EQ(window()->instance().singletons().get<ZrModelPresetControl>().presetDimensions(), eightSlots);
  pageAs<CtrlSettingsContent>().selectSwitch(1);
  settle();
  const std::vector<CtrlTileWidget*> tiles = pageAs<CtrlSettingsContent>().tiles();
  ASSERT_FALSE(tiles.empty());
  bool layoutsDiffer = false;
  for (const CtrlTileWidget* tile : tiles) {
    const int slot = tile->tile().entry.slot;
    EXPECT_EQ(tile->tile().assigned, preset_settings::ctrlAssigned(preset->ctrl, 8, 1, slot)) << "slot " << slot;
    // Counts whether reading with 12 slots would tick any tile differently. Without that, a window
    // that ignored the preset's dimensions could still pass.
    layoutsDiffer |= preset_settings::ctrlAssigned(preset->ctrl, 12, 1, slot) != tile->tile().assigned;
  }
  EXPECT_TRUE(layoutsDiffer) << "the ticks read with 12 slots would be others";
}

TEST_F(Window, ShowsEmptyColumnsUnderTheSpinnerUntilTheCatalogueIsInThenFillsThem) {
  // Clicks without openWindow's clock advance, so the catalogue is still loading when the knob tab
  // is shown.
  strip().settingsButton().click();
  QCoreApplication::processEvents();
  ASSERT_NE(window(), nullptr);
  const auto spinner = [this]() -> QWidget* {
    KnobContent& page = pageAs<KnobContent>();
    for (QWidget* w : page.findChildren<QWidget*>(QStringLiteral("waiting")))
      if (w->isVisibleTo(&page)) return w;
    return nullptr;
  };
  body().setCurrentTab(PresetSettingsbody::kKnob);
  EXPECT_FALSE(window()->instance().singletons().get<ZrModelManagerCenter>().isCatalogueReady());
  EXPECT_TRUE(pageAs<KnobContent>().choiceBoxes().empty());
  EXPECT_NE(spinner(), nullptr);
  // One simulated second lets the catalogue arrive, after which the six boxes replace the spinner.
  settle(1000);
  EXPECT_TRUE(window()->instance().singletons().get<ZrModelManagerCenter>().isCatalogueReady());
  EXPECT_EQ(pageAs<KnobContent>().choiceBoxes().size(), 6u);
  EXPECT_EQ(spinner(), nullptr);
}

TEST_F(Window, AKnobPickIsSentPushedBackAndShownWithTheTabKept) {
  openWindow();
  body().setCurrentTab(PresetSettingsbody::kKnob);
  settle();
  ChoiceBox* module = boxAt(pageAs<KnobContent>(), QStringLiteral("Module 2"));
  ASSERT_NE(module, nullptr);
  // None, the factory chain's DYN, AMP, CAB, MOD, RVB, then BPM, Preset Vol.
  ASSERT_EQ(module->items().size(), 8u);
  // Row 6 is BPM. The write carries knob 1 ("Module 2") in field 1 and target 12, which is S, in
  // field 2.
  pick(*module, 6, harness.window.clock);
  const auto sent = writes(ZrModelPresetControl::kKnobModule);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(field(sent[0], 1), 1);
  EXPECT_EQ(field(sent[0], 2), 12);
  // Gives the device's push time to come back and refresh the window.
  settle(200);
  EXPECT_EQ(body().currentTab(), PresetSettingsbody::kKnob);
  EXPECT_EQ(window()->preset()->qKnob.quickAccessKnobTargetObject->at(1), 12);
  EXPECT_EQ(boxAt(pageAs<KnobContent>(), QStringLiteral("Module 2"))->shownText(), QStringLiteral("BPM"));
}

TEST_F(Window, TheSecondOfTwoModulesOfOneTypeIsTheOneChosen) {
  // Slots 1 and 2 both hold module 9, so each box lists two entries for that type.
  model().currentPreset->slot.effectSlotModule->at(1) = 9;
  model().currentPreset->slot.effectSlotModule->at(2) = 9;
  openWindow();
  body().setCurrentTab(PresetSettingsbody::kKnob);
  settle();
  pick(*boxAt(pageAs<KnobContent>(), QStringLiteral("Module 1")), 3, harness.window.clock);
  body().setCurrentTab(PresetSettingsbody::kExp1B);
  settle();
  pick(*boxAt(pageAs<ExpContent>(), QStringLiteral("Module 3")), 3, harness.window.clock);
  const auto knob = writes(ZrModelPresetControl::kKnobModule);
  ASSERT_EQ(knob.size(), 1u);
  // Field 2 is the slot, and 2 is the second of the two modules.
  EXPECT_EQ(field(knob[0], 2), 2);
  const auto exp = writes(ZrModelPresetControl::kExpTarget);
  ASSERT_EQ(exp.size(), 1u);
  // The expression write reads pedal 1 (Exp1B), target 2 ("Module 3"), then slot 2.
  EXPECT_EQ(field(exp[0], 1), 1);
  EXPECT_EQ(field(exp[0], 2), 2);
  EXPECT_EQ(field(exp[0], 3), 2);
}

TEST_F(Window, AnExpressionTargetGoesOutWithItsFirstParametersRangeAndItsLimitsAsDecimals) {
  openWindow();
  body().setCurrentTab(PresetSettingsbody::kExp2);
  settle();
  ExpContent& exp = pageAs<ExpContent>();
  EXPECT_TRUE(exp.findChildren<ZrSlider*>().isEmpty());  // no target: no limits
  pick(*boxAt(exp, QStringLiteral("Module 3")), 1, harness.window.clock);  // DYN in slot 0
  const auto target = writes(ZrModelPresetControl::kExpTarget);
  ASSERT_EQ(target.size(), 1u);
  // Exp2 is pedal 2, and "Module 3" is target 2. DYN sits in slot 0, and its first parameter is 0.
  EXPECT_EQ(field(target[0], 1), 2);
  EXPECT_EQ(field(target[0], 2), 2);
  EXPECT_EQ(field(target[0], 3), 0);
  EXPECT_EQ(field(target[0], 4), 0);
  const auto threshold = window()->instance().singletons().get<ZrModelManagerCenter>().getKnobWithIndex(0, 0, 0);
  ASSERT_NE(threshold, nullptr);
  // The limits go out as floats equal to DYN's first parameter's own range.
  EXPECT_EQ(floatField(target[0], 5), static_cast<float>(threshold->min));
  EXPECT_EQ(floatField(target[0], 6), static_cast<float>(threshold->max));
  settle(200);
  EXPECT_EQ(body().currentTab(), PresetSettingsbody::kExp2);
  ExpContent& shown = pageAs<ExpContent>();
  ZrSlider* max = shown.findChild<ZrSlider*>(QStringLiteral("maxSlider"));
  ASSERT_NE(max, nullptr);
  clearSent();
  // One notch down lowers the max limit by 1.
  wheel(*max, false);
  const auto limit = writes(ZrModelPresetControl::kExpMax);
  ASSERT_EQ(limit.size(), 1u);
  // The limit write is four fields: the code, pedal 2, target 2 and the float limit.
  ASSERT_EQ(limit[0].size(), 16u);
  EXPECT_EQ(field(limit[0], 1), 2);
  EXPECT_EQ(field(limit[0], 2), 2);
  // A whole number from the wheel still goes out as a float field.
  EXPECT_EQ(floatField(limit[0], 3), static_cast<float>(threshold->max - 1));
  settle(200);
  // Pedal 2's target 2 is entry 8 of the expression lists.
  EXPECT_EQ(window()->preset()->exp.expTargetAlgorMax->at(8), threshold->max - 1);
}

TEST_F(Window, AFootswitchPickAndTheResetBehindItsDialogOnTheSettingsWindow) {
  openWindow();
  body().setCurrentTab(PresetSettingsbody::kFootswitch);
  settle();
  FootswitchContent& fs = pageAs<FootswitchContent>();
  auto* holdC = fs.findChild<ChoiceBox*>(QStringLiteral("fs_1030002_2"));
  ASSERT_NE(holdC, nullptr);
  // Row 5 is TapTempo, which goes out as value 8. Field 1 carries 2.
  pick(*holdC, 5, harness.window.clock);  // TapTempo
  const auto hold = writes(ZrModelPresetControl::kFSHold);
  ASSERT_EQ(hold.size(), 1u);
  EXPECT_EQ(field(hold[0], 1), 2);
  EXPECT_EQ(field(hold[0], 2), 8);
  settle(200);
  EXPECT_EQ(pageAs<FootswitchContent>().findChild<ChoiceBox*>(QStringLiteral("fs_1030002_2"))->shownText(),
            QStringLiteral("TapTempo"));

  zr::Navigator& own = zr::Navigator::of(window()->instance());
  pageAs<FootswitchContent>().resetButton()->click();
  settle();
  zr::Route* dialog = pageAs<FootswitchContent>().resetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(topDialog(own), dialog);
  // The reset dialog must open on the settings window's own navigator, not on the main window's.
  EXPECT_EQ(topDialog(*shown.navigator), nullptr);  // not on the main window
  dialogButton(dialog, "cancel")->click();
  settle(300);
  // Cancel sends no reset.
  EXPECT_TRUE(writes(ZrModelPresetControl::kFSReset).empty());
  pageAs<FootswitchContent>().resetButton()->click();
  settle();
  dialogButton(pageAs<FootswitchContent>().resetDialog(), "confirm")->click();
  settle(300);
  EXPECT_EQ(writes(ZrModelPresetControl::kFSReset).size(), 1u);
  // After the confirmed reset, the window's hold function for switch 2 matches the main model's
  // again instead of the TapTempo just set.
  EXPECT_EQ(window()->preset()->fs.stompFSHold->at(2), model().currentPreset->fs.stompFSHold->at(2));
  EXPECT_NE(window()->preset()->fs.stompFSHold->at(2), 8);
}

TEST_F(Window, CtrlTicksGoOutForTheSelectedSwitchWhichStaysAcrossRefreshesButNotAcrossTabs) {
  openWindow();
  CtrlSettingsContent& ctrl = pageAs<CtrlSettingsContent>();
  ctrl.selectSwitch(4);
  settle();
  ASSERT_EQ(ctrl.tiles().size(), 5u);  // one a module of the factory chain
  CtrlTileWidget* tile = ctrl.tiles()[2];
  EXPECT_FALSE(tile->tile().assigned);
  // Clicking an unticked tile's box sends switch 4 in field 1, 2 in field 2, and 1 for ticked in
  // field 3.
  QTest::mouseClick(tile, Qt::LeftButton, {}, tile->boxRect().center());
  const auto sent = writes(ZrModelPresetControl::kCtrlSwitch);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(field(sent[0], 1), 4);
  EXPECT_EQ(field(sent[0], 2), 2);
  EXPECT_EQ(field(sent[0], 3), 1);
  settle(200);
  EXPECT_EQ(pageAs<CtrlSettingsContent>().selectedSwitch(), 4);
  EXPECT_TRUE(pageAs<CtrlSettingsContent>().tiles()[2]->tile().assigned);
  body().setCurrentTab(PresetSettingsbody::kKnob);
  // Leaving the tab and coming back sets the selected switch back to 0, unlike a refresh.
  body().setCurrentTab(PresetSettingsbody::kCtrl);
  EXPECT_EQ(pageAs<CtrlSettingsContent>().selectedSwitch(), 0);
}

TEST_F(Window, CtrlTilesDrawTheChainsModulePicturesUnsquashedInTheirCorner) {
  openWindow();
  const std::vector<CtrlTileWidget*> tiles = pageAs<CtrlSettingsContent>().tiles();
  ASSERT_FALSE(tiles.empty());
  // The chain draws its module pictures 76 x 54.
  const double chainShape = 76.0 / 54.0;
  for (const CtrlTileWidget* tile : tiles) {
    const QRect picture = tile->pictureRect();
    const std::string name = tile->tile().entry.name.toStdString();
    EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(), chainShape, 0.05) << name;
    EXPECT_EQ(picture.width(), 50) << name;
    EXPECT_LE(picture.height(), 70) << name;
    EXPECT_EQ(picture.bottomRight(), tile->rect().bottomRight()) << name;
  }
}

TEST_F(Window, ARefreshClosesAnOpenPopup) {
  openWindow();
  body().setCurrentTab(PresetSettingsbody::kExp1A);
  settle();
  ChoiceBox* module = boxAt(pageAs<ExpContent>(), QStringLiteral("Module 1"));
  // Opens the popup without picking, so that only the refresh can close it.
  module->openMenu();
  settle();
  ASSERT_TRUE(module->isMenuOpen());
  ASSERT_TRUE(GlobalDataStruct::setGlobalValueFromSoftware2(instance(), 0x2500, 0));
  ASSERT_TRUE(model().setPresetVol(40));  // pushed back: the window is refreshed
  settle(400);
  for (ChoiceBox* box : pageAs<ExpContent>().choiceBoxes()) EXPECT_FALSE(box->isMenuOpen());
  // After the refresh closes the popup, only one route is left on the window's navigator.
  EXPECT_EQ(zr::Navigator::of(window()->instance()).routeCount(), 1);
}

TEST_F(Window, AWriteBeforeTheHandleArrivesSendsNothing) {
  // Opens without the 1000 ms advance, so the window's device never arrives.
  openWindow(false);
  settle();
  ASSERT_EQ(window()->device(), nullptr);
  CtrlTileWidget* tile = pageAs<CtrlSettingsContent>().tiles()[0];
  QTest::mouseClick(tile, Qt::LeftButton, {}, tile->boxRect().center());
  // With no device, the tile click sends no CTRL write.
  EXPECT_TRUE(writes(ZrModelPresetControl::kCtrlSwitch).empty());
}

TEST_F(Window, AnUnplugClosesTheWindowAndAStaleHandleFailsSafely) {
  openWindow();
  ASSERT_NE(window()->device(), nullptr);
  // Unplugs before the click, so the window still holds the old device.
  ZrDeviceManager::of(instance()).disConnectDevice(ZrDeviceManager::of(instance()).getCurrentDevice());
  CtrlTileWidget* tile = pageAs<CtrlSettingsContent>().tiles()[0];
  QTest::mouseClick(tile, Qt::LeftButton, {}, tile->boxRect().center());
  ASSERT_FALSE(window()->device()->taskList().empty());
  // The click still queues a task, but with handle -1 instead of the unplugged device's handle.
  EXPECT_EQ(window()->device()->taskList().back().handle, -1);
  settle(100);
  // Within 100 ms the unplug has closed every sub-window.
  EXPECT_TRUE(service->subWindowIds().isEmpty());
}

TEST_F(Window, ADamagedPushLeavesTheModelAndTheWindowAsTheyWere) {
  openWindow();
  body().setCurrentTab(PresetSettingsbody::kKnob);
  settle();
  const std::string before = window()->preset()->toJson();
  // Damages the device's push for knob-module writes, cut with the argument 6.
  device().addFault(ScriptedFault::truncated(
      {ZrModelPresetControl::kPresetValueAddress, static_cast<uint32_t>(ZrModelPresetControl::kKnobModule)}, 6));
  pick(*boxAt(pageAs<KnobContent>(), QStringLiteral("Module 1")), 4, harness.window.clock);
  settle(300);
  // Knob 0 stays at -1 in the main model, and the window's preset and box stay as they were before
  // the pick.
  EXPECT_EQ(model().currentPreset->qKnob.quickAccessKnobTargetObject->at(0), -1);
  EXPECT_EQ(window()->preset()->toJson(), before);
  EXPECT_EQ(boxAt(pageAs<KnobContent>(), QStringLiteral("Module 1"))->shownText(), QStringLiteral("None"));
}

}  // namespace
}  // namespace zr::test
