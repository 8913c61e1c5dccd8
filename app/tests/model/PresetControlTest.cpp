// A preset becoming current, and the dimensions an instance addresses its
// current preset with.

#include <gtest/gtest.h>

#include "../support/TestInstance.h"
#include "PresetBlockListBuilder.h"
#include "model/ZrModelPresetControl.h"

namespace {

using zr::test::PresetBlockListBuilder;

// Each test gets a fresh instance, and control() looks the singleton up on every call, so every
// read sees the instance's one preset controller.
struct PresetControl : ::testing::Test {
  zr::test::TestInstance instance;
  ZrModelPresetControl& control() { return instance->singletons().get<ZrModelPresetControl>(); }
};

// A new controller has current index 0 but copy index -1, so index 0 alone does not show that a
// preset is current; the null pointer does.
TEST_F(PresetControl, StartsWithNothingCurrentAndTheDefaultDimensions) {
  EXPECT_EQ(control().currentPresetIndex, 0);
  EXPECT_EQ(control().copyPresetIndex, -1);
  EXPECT_EQ(control().overloadState, 0);
  EXPECT_EQ(control().currentPreset, nullptr);
  EXPECT_TRUE(control().presetList.empty());
  EXPECT_EQ(control().presetDimensions(), ZrPresetDimensions{});
}

// The last argument of read decides whether the preset becomes current: true hands the preset, its
// index 17 and its dimensions {4, 2, 8, 3, 1, 10} to the controller.
TEST_F(PresetControl, AListReadToBecomeCurrentBecomesCurrentWithItsDimensions) {
  const ZrPresetDimensions other{4, 2, 8, 3, 1, 10};
  auto preset = ZrModelPreset::read(*instance, PresetBlockListBuilder::complete(other), 17, true);
  EXPECT_EQ(control().currentPreset, preset);
  EXPECT_EQ(control().currentPresetIndex, 17);
  EXPECT_EQ(control().presetDimensions(), other);
}

// Reading with false returns a preset with its own dimensions, while the preset read earlier at
// index 3 stays current with the default dimensions.
TEST_F(PresetControl, AListReadAsideLeavesTheControllerAlone) {
  auto current = ZrModelPreset::read(*instance, PresetBlockListBuilder::complete(), 3, true);
  const ZrPresetDimensions other{4, 2, 8, 3, 1, 10};
  auto aside = ZrModelPreset::read(*instance, PresetBlockListBuilder::complete(other), 9, false);
  EXPECT_EQ(aside->dimensions, other);
  EXPECT_EQ(control().currentPreset, current);
  EXPECT_EQ(control().currentPresetIndex, 3);
  EXPECT_EQ(control().presetDimensions(), ZrPresetDimensions{});
}

// Dropping the final byte makes the list malformed; the fields read before the cut stay on the
// returned preset, yet the controller keeps its start state.
TEST_F(PresetControl, AMalformedListNeverBecomesCurrent) {
  auto bytes = PresetBlockListBuilder::complete();
  bytes.resize(bytes.size() - 1);
  auto preset = ZrModelPreset::read(*instance, bytes, 5, true);
  EXPECT_EQ(preset->info.name, "Clean Tone");  // what was read stays
  EXPECT_EQ(control().currentPreset, nullptr);
  EXPECT_EQ(control().currentPresetIndex, 0);
}

// An empty list yields a default-constructed preset and leaves nothing current.
TEST_F(PresetControl, AnEmptyListIsNotReadAndNotMadeCurrent) {
  auto preset = ZrModelPreset::read(*instance, {}, 5, true);
  EXPECT_EQ(*preset, ZrModelPreset());
  EXPECT_EQ(control().currentPreset, nullptr);
}

// The edited flag passes only from the current preset to the next preset read as current; a preset
// read aside starts at 0.
TEST_F(PresetControl, TheNextCurrentPresetCarriesTheEditedFlagOver) {
  ZrModelPreset::read(*instance, PresetBlockListBuilder::complete(), 0, true);
  control().currentPreset->edited = 1;
  auto next = ZrModelPreset::read(*instance, PresetBlockListBuilder::complete(), 1, true);
  EXPECT_EQ(next->edited, 1);
  auto aside = ZrModelPreset::read(*instance, PresetBlockListBuilder::complete(), 2, false);
  EXPECT_EQ(aside->edited, 0);
}

// A lone block 3 has no header carrying dimensions, so the current {2, 1, 3, 1, 1, 2} are used:
// with an fs count of 2 and an A/B count of 1, the first two of the five values land in
// stompFSClick and the fifth in stompFSABClick.
TEST_F(PresetControl, AListWithoutHeaderReadsWithTheCurrentPresetsDimensions) {
  const ZrPresetDimensions other{2, 1, 3, 1, 1, 2};
  ZrModelPreset::read(*instance, PresetBlockListBuilder::complete(other), 0, true);
  auto push = ZrModelPreset::read(*instance, PresetBlockListBuilder().block(3, {1, 2, 3, 4, 5}).bytes(), 0, false);
  EXPECT_EQ(push->dimensions, other);
  EXPECT_EQ(push->fs.stompFSClick, (std::vector<int>{1, 2}));
  EXPECT_EQ(push->fs.stompFSABClick, (std::vector<int>{5}));
}

}  // namespace
