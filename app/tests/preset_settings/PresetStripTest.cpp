// The main window's preset strip on the virtual device: volume and tempo
// (the preset's and the global one), Save As, and the buttons without a
// preset.

#include <gtest/gtest.h>

#include "PresetSettingsFixture.h"
#include "model/ZrGlobalModel.h"
#include "virtual/VirtualBytes.h"
#include "zr_components_package/ui/zr_slider.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"

namespace zr::test {
namespace {

using Strip = PresetSettingsOnDevice;

TEST_F(Strip, ShowsThePresetsVolumeAndTempoAndSendsOneTruncatedWritePerChange) {
  EXPECT_EQ(strip().volumeSlider().value(), 50);
  EXPECT_EQ(strip().tempoSlider().value(), 120);
  drag(strip().volumeSlider().track(), 50, 63.7);
  const auto volumes = writes(ZrModelPresetControl::kPresetVolume);
  ASSERT_FALSE(volumes.empty());
  for (const auto& body : volumes) EXPECT_EQ(body.size(), 8u);
  // Each change went out as a whole number at or below what was dragged to.
  EXPECT_GE(field(volumes.back(), 1), 62);
  EXPECT_LE(field(volumes.back(), 1), 63);
  // Clearing the sent log keeps the volume writes out of the tempo count that follows.
  clearSent();
  // One wheel step up gives exactly one tempo write of 121, which is 120 + 1.
  wheel(strip().tempoSlider(), true);
  const auto tempos = writes(ZrModelPresetControl::kPresetTempo);
  ASSERT_EQ(tempos.size(), 1u);
  EXPECT_EQ(field(tempos[0], 1), 121);
  // The device's answer redraws the strip.
  settle(100);
  EXPECT_EQ(strip().tempoSlider().value(), 121);
}

// After these two global writes, the strip shows the first value, 98, with the global-sync icon.
// Wheeling down then sends 97 as a global value message of kGlobalTempoType, and no preset tempo
// write.
TEST_F(Strip, FollowsTheGlobalTempoSwitchInValueIconAndWrite) {
  ASSERT_TRUE(GlobalDataStruct::setGlobalValueFromSoftware2(instance(), 0x2600, 98));
  ASSERT_TRUE(GlobalDataStruct::setGlobalValueFromSoftware2(instance(), 0x2500, 1));
  settle(200);
  EXPECT_EQ(strip().tempoSlider().value(), 98);
  EXPECT_TRUE(strip().tempoIconName().endsWith(QStringLiteral("_bpm_glbsync.png")));
  clearSent();
  wheel(strip().tempoSlider(), false);
  const auto global = messagesTo(ZrModelPresetControl::kGlobalValueAddress, ZrPresetSettingWidget::kGlobalTempoType);
  ASSERT_EQ(global.size(), 1u);
  EXPECT_EQ(field(global[0], 1), 97);
  EXPECT_TRUE(writes(ZrModelPresetControl::kPresetTempo).empty());

  // Setting the second value back to 0 brings back the preset's own 120 and the plain icon.
  ASSERT_TRUE(GlobalDataStruct::setGlobalValueFromSoftware2(instance(), 0x2500, 0));
  settle(200);
  EXPECT_EQ(strip().tempoSlider().value(), 120);
  EXPECT_TRUE(strip().tempoIconName().endsWith(QStringLiteral("_bpm.png")));
}

// With the preset's tempo reset and a notice fired on the preset data address, the slider rests at
// kTempoMin. Showing that minimum is not a change, so no tempo write goes out.
TEST_F(Strip, APresetTempoNotYetSetShowsFortyAndSendsNothingUntilMoved) {
  model().currentPreset->scene.presetBpm.reset();
  instance().eventBus().fire(ZrMessageNoticeEvent(ZrModelPresetControl::kPresetDataAddress));
  settle(10);
  EXPECT_EQ(strip().tempoSlider().value(), ZrPresetSettingWidget::kTempoMin);
  EXPECT_TRUE(writes(ZrModelPresetControl::kPresetTempo).empty());
}

// Save As into slot 7 with the selected name typed over as "Lead". The save message carries the
// slot as a little-endian 32-bit value at offset 0 and the name's bytes from offset 4.
TEST_F(Strip, SaveAsSavesRenamesTheRowRefreshesTheListAndSelectsTheSlot100msLater) {
  std::vector<QString> texts;
  zr::Subscription listen = instance().eventBus().on<QString>([&](const QString& text) { texts.push_back(text); });
  strip().saveAsButton().click();
  settle();
  zr::Route* dialog = strip().saveDialog();
  ASSERT_NE(dialog, nullptr);
  pick(*dialog->content()->findChild<DropdownSearchField*>(QStringLiteral("slot")), 7, harness.window.clock);
  ZrTextField& name = *dialog->content()->findChild<ZrTextField*>(QStringLiteral("name"));
  name.setFocus(Qt::MouseFocusReason);
  name.selectAll();
  QTest::keyClicks(&name, QStringLiteral("Lead"));
  QAbstractButton* save = dialogButton(dialog, "save");
  ASSERT_NE(save, nullptr);
  save->click();
  const auto saves = messagesTo(ZrModelPresetControl::kSaveAddress);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(zr::virt::readLe32(saves[0], 0), 7);
  EXPECT_EQ(std::string(saves[0].begin() + 4, saves[0].begin() + 8), "Lead");
  // Nothing is taken as saved before the device says so.
  EXPECT_TRUE(texts.empty());
  // Processing events and advancing the clock by 0 delivers the device's reply. Only then is row 7
  // renamed and exactly one refresh text fired on the bus.
  QCoreApplication::processEvents();
  harness.window.clock.advance(0);
  EXPECT_EQ(model().presetList[7].name, QStringLiteral("Lead"));
  EXPECT_EQ(texts, std::vector<QString>{ZrPresetSettingWidget::kRefreshText});
  // The switch to slot 7 goes exactly 100 ms after the reply: nothing at 99 ms, a single switch to
  // 7 at 100 ms.
  harness.window.clock.advance(99);
  EXPECT_TRUE(switchesSent().empty());
  harness.window.clock.advance(1);
  EXPECT_EQ(switchesSent(), std::vector<int>{7});
}

// Cancelling the Save As dialog sends no save, and no switch follows even after 200 ms.
TEST_F(Strip, ACancelledSaveSendsNothing) {
  strip().saveAsButton().click();
  settle();
  ASSERT_NE(strip().saveDialog(), nullptr);
  dialogButton(strip().saveDialog(), "cancel")->click();
  settle(200);
  EXPECT_TRUE(messagesTo(ZrModelPresetControl::kSaveAddress).empty());
  EXPECT_TRUE(switchesSent().empty());
}

// With no current preset, neither Save As nor settings opens a dialog or a sub-window, even after
// 1000 ms.
TEST_F(Strip, ButtonsOpenNothingWithoutACurrentPreset) {
  model().currentPreset.reset();
  strip().saveAsButton().click();
  strip().settingsButton().click();
  settle(1000);
  EXPECT_EQ(strip().saveDialog(), nullptr);
  EXPECT_TRUE(service->subWindowIds().isEmpty());
}

}  // namespace
}  // namespace zr::test
