/*
 * Tests that a text size scale starts at the base sizes with a zero offset, that applying a
 * font-size preference moves every step by one shared offset, and that a later preference replaces
 * the earlier offset instead of adding to it.
 */
#include "common/style/text_size_scale.h"

#include <gtest/gtest.h>

namespace {

using Step = TextSizeScale::Step;
// Paired by index with kBase, and the loops below walk all seven entries.
constexpr Step kSteps[] = {Step::s12, Step::s13, Step::s14, Step::s16, Step::s20, Step::s22, Step::s26};
constexpr double kBase[] = {12, 13, 14, 16, 20, 22, 26};

TEST(TextSizeScale, StartsAtTheBaseSizesBeforeThePreferenceIsApplied)
{
    const TextSizeScale scale;
    EXPECT_EQ(scale.offset(), 0.0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(scale.size(kSteps[i]), kBase[i]);
}

TEST(TextSizeScale, ShiftsEveryStepByThePreferenceOffset)
{
    // Only preference 0 (+2) and 2 (−2) move the sizes; 1, 3, −1 and the default leave the base
    // sizes.
    const struct {
        int preference;
        double offset;
    } cases[] = {
        {0, 2.0}, {1, 0.0}, {2, -2.0}, {3, 0.0}, {-1, 0.0}, {TextSizeScale::kDefaultFontSizePreference, 0.0},
    };
    for (const auto &c : cases) {
        TextSizeScale scale;
        scale.applyFontSizePreference(c.preference);
        EXPECT_EQ(scale.offset(), c.offset) << c.preference;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(scale.size(kSteps[i]), kBase[i] + c.offset) << c.preference;
    }
}

TEST(TextSizeScale, ANewPreferenceReplacesTheOldOffset)
{
    TextSizeScale scale;
    scale.applyFontSizePreference(0);
    scale.applyFontSizePreference(2);
    // Preference 0 gives +2, then preference 2 gives −2, so s14 is 14 − 2 = 12, not 14.
    EXPECT_EQ(scale.size(Step::s14), 12.0);
}

} // namespace
