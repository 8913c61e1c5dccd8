/*
 * Tests TextSizeScale, which maps seven named text-size steps to sizes by adding one shared offset
 * to each step's base size. The offset comes from the font-size preference, and listeners
 * registered with onChanged hear only of changes to it.
 */
#include "common/style/TextSizeScale.h"

#include <gtest/gtest.h>

#include "runtime/Preferences.h"

namespace {

using Step = TextSizeScale::Step;
// The steps and their base sizes are parallel arrays, so index i of one matches index i of the
// other.
constexpr Step kSteps[] = {Step::s12, Step::s13, Step::s14, Step::s16, Step::s20, Step::s22, Step::s26};
constexpr double kBase[] = {12, 13, 14, 16, 20, 22, 26};

TEST(TextSizeScale, StartsAtTheBaseSizesBeforeThePreferenceIsApplied) {
  const TextSizeScale scale;
  EXPECT_EQ(scale.offset(), 0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(scale.size(kSteps[i]), kBase[i]);
}

TEST(TextSizeScale, ShiftsEveryStepByThePreferenceOffset) {
  const struct {
    int preference;
    int offset;
  } cases[] = {
      {0, 2}, {1, 0}, {2, -2}, {3, 0}, {-1, 0}, {zr::Preferences::kDefaultFontSize, 0},
  };
  // Preference 0 adds 2, preference 2 subtracts 2, and 1, 3, -1 and the default add nothing. For
  // example, preference 2 makes s14 size 12.
  for (const auto& c : cases) {
    TextSizeScale scale;
    scale.applyFontSizePreference(c.preference);
    EXPECT_EQ(scale.offset(), c.offset) << c.preference;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(scale.size(kSteps[i]), kBase[i] + c.offset) << c.preference;
  }
}

TEST(TextSizeScale, ANewPreferenceReplacesTheOldOffset) {
  TextSizeScale scale;
  scale.applyFontSizePreference(0);
  scale.applyFontSizePreference(2);
  // The second preference replaces the offset of the first rather than adding to it: 14 - 2 gives
  // 12, not 14.
  EXPECT_EQ(scale.size(Step::s14), 12.0);
}

TEST(TextSizeScale, TellsItsListenersWhenTheOffsetChanges) {
  TextSizeScale scale;
  int changes = 0;
  const auto subscription = scale.onChanged([&] { ++changes; });
  scale.applyFontSizePreference(1);
  // Preference 1 keeps the starting offset of 0, so no change is reported. Preference 2 moves the
  // offset to -2 and reports it once.
  EXPECT_EQ(changes, 0);
  scale.applyFontSizePreference(2);
  EXPECT_EQ(changes, 1);
}

}  // namespace
