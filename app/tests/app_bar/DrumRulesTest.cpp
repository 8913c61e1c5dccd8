// The drum panel's rules apart from its widgets: the pattern catalogue and
// its two look-ups, the tempo rule, the notices it rebuilds on, and the
// values its writes carry.

#include <gtest/gtest.h>

#include <QString>

#include "model/ZrGlobalModel.h"
#include "widgets/drum_control_panel/DrumPanelRules.h"
#include "widgets/drum_control_panel/DrumPatterns.h"

namespace {

using namespace drum_panel;

// Category order matters here. Each category's position is the high half of the packed index that
// getIndexForElement returns, so names and sizes are compared pairwise by position, not as a set.
TEST(DrumPatterns, TheCatalogueHoldsOneHundredPatternsInEightCategories) {
  const std::vector<DrumCategory>& categories = drumCategories();
  ASSERT_EQ(categories.size(), 8u);
  const std::vector<std::pair<const char*, qsizetype>> expected{{"Rock", 30}, {"Blues", 10},     {"Funk", 7},
                                                                {"Jazz", 7},  {"Pop", 8},        {"Electronic", 7},
                                                                {"World", 21}, {"Metronome", 10}};
  qsizetype total = 0;
  for (std::size_t c = 0; c < categories.size(); ++c) {
    EXPECT_EQ(categories[c].name, QString::fromLatin1(expected[c].first));
    EXPECT_EQ(categories[c].patterns.size(), expected[c].second) << categories[c].name.toStdString();
    total += categories[c].patterns.size();
  }
  EXPECT_EQ(total, 100);
  // The last category, Metronome, must equal the list drumStyleArr8 gives, in the same order.
  EXPECT_EQ(categories[7].patterns, drumStyleArr8());
}

// The packed value is (category << 16) | pattern. For example, "9/8" gives 0x00070009, which is
// category 7 and pattern 9, and "Nu-Metal 2" gives 0x1D, the 30th and last Rock pattern. Matching
// is exact and case sensitive, and a name that matches no pattern gives -1.
TEST(DrumPatterns, IndexForElementPacksTheCategoryHighAndThePatternLow) {
  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"Rock 1", 0},
      {"9/8", 0x00070009},
      {"World", 0x00060014},  // the pattern, not the category of that name
      {"Nu-Metal 2", 0x0000001D},
      {"Folk", 0x00010009},
      {"Drum&Bass", 0x00050006},
      {"Rock", -1},  // a category name only
      {"rock 1", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getIndexForElement(drumCategories(), QString::fromUtf8(c.name)), c.expected) << c.name;
  }
}

TEST(DrumPatterns, EveryPatternNameLeadsBackToItsOwnPlace) {
  // A name listed twice would make the second pattern unreachable.
  const std::vector<DrumCategory>& categories = drumCategories();
  for (std::size_t c = 0; c < categories.size(); ++c) {
    for (qsizetype p = 0; p < categories[c].patterns.size(); ++p) {
      const QString& name = categories[c].patterns.at(p);
      // Position c, p must pack to the same value the name look-up finds, and the reverse look-up
      // of that pair must return the name itself.
      EXPECT_EQ(getIndexForElement(categories, name), static_cast<int>((c << 16) | static_cast<std::size_t>(p)))
          << name.toStdString();
      EXPECT_EQ(getElementAtIndex(static_cast<int>(c), static_cast<int>(p)), name);
    }
  }
}

TEST(DrumPatterns, ElementAtAnIndexOutsideTheCatalogueIsNothing) {
  // Each pair lies one past a category's last pattern, past the eighth category, below zero, or
  // far out. 65535 is the largest value the high half of a packed index can carry.
  const std::pair<int, int> outside[] = {{0, 30}, {1, 10}, {7, 10}, {8, 0}, {-1, 0}, {0, -1}, {65535, 0}, {-32768, -1}};
  for (const auto& [category, pattern] : outside) {
    EXPECT_EQ(getElementAtIndex(category, pattern), std::nullopt) << category << "/" << pattern;
  }
  // Pattern 20 of category 6 is the pattern named World, the same 0x00060014 that the name look-up
  // returns.
  EXPECT_EQ(getElementAtIndex(6, 20), QStringLiteral("World"));
}

TEST(DrumPatterns, APatternTheCatalogueLacksShowsError) {
  struct Case {
    int genre;
    int style;
    const char* shown;
  } cases[] = {{0, 0, "Rock 1"}, {7, 9, "9/8"}, {0, 30, "Error"}, {8, 0, "Error"}, {-1, 0, "Error"}, {3, -2, "Error"}};
  for (const Case& c : cases) {
    GlobalDataDrum drum;
    drum.drumGenre = c.genre;
    drum.drumstyle = c.style;
    // drumPatternText reads drumGenre as the category and drumstyle as the pattern. Any pair
    // outside the catalogue shows Error instead of a name.
    EXPECT_EQ(drumPatternText(drum), QString::fromUtf8(c.shown)) << c.genre << "/" << c.style;
  }
}

TEST(DrumTempoRule, ShowsAndWritesByTheSyncAndGlobalTempoSwitches) {
  struct Case {
    const char* name;
    int sync;
    int globalSwitch;
    std::optional<int> presetTempo;
    DrumTempo expected;
  } cases[] = {
      {"not synced", 0, 1, 90, {100, kTempoType}},
      {"sync other than 1 counts as off", 2, 1, 90, {100, kTempoType}},
      {"synced with the global tempo on", 1, 1, 90, {140, kGlobalTempoType}},
      {"synced without the global tempo", 1, 0, 90, {90, kTempoType}},
      {"global switch other than 1 counts as off", 1, 3, 90, {90, kTempoType}},
      {"synced without a preset tempo", 1, 0, std::nullopt, {100, kTempoType}},
  };
  // Only drumSync == 1 together with globalTempoSwitch == 1 shows the footswitch's 140 as a global
  // tempo. Synced alone uses the preset's 90, or the drum's own 100 when the preset has none. Any
  // other sync value keeps the drum's 100.
  for (const Case& c : cases) {
    GlobalDataDrum drum;
    drum.drumBPM = 100;
    drum.drumSync = c.sync;
    GlobalDataFS footswitch;
    footswitch.globalTempoSwitch = c.globalSwitch;
    footswitch.globalBpm = 140;
    EXPECT_EQ(drumTempo(drum, footswitch, c.presetTempo), c.expected) << c.name;
  }
}

TEST(DrumRefresh, RebuildsOnTheDrumParametersAndTheListedNoticesOnly) {
  struct Case {
    int64_t code;
    bool rebuilds;
  } cases[] = {
      {0x8100, true},      {0x8300, true},      {0x8600, true},      {0x8FFF, true},       {0x2500, true},
      {0x2600, true},      {0x5200, true},      {0x01050004, true},  {0x10000000, true},   {0x13000000, true},
      {0x7F00, false},     {0x9100, false},     {0x2601, false},     {0x5201, false},      {0x01050003, false},
      {0x11000001, false}, {0x14000000, false}, {0x800, false},      {0x0, false},
  };
  // The cases are exact codes: 0x2600 and 0x5200 rebuild but the next code up does not, and 0x7F00
  // and 0x9100 lie just outside the 0x8100 to 0x8FFF codes that rebuild.
  for (const Case& c : cases) EXPECT_EQ(isDrumRefreshCode(c.code), c.rebuilds) << std::hex << c.code;
}

TEST(DrumWrites, SliderValuesAreTruncatedTowardZero) {
  // Truncation is toward zero, so -1.7 gives -1 and -0.5 gives 0. A value past the int range,
  // 1e12, is held at 2147483647 rather than wrapping.
  const std::pair<double, int> cases[] = {{49.9, 49}, {40.0, 40}, {299.999, 299}, {-0.5, 0}, {-1.7, -1},
                                          {0.0, 0},   {1e12, 2147483647}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(truncatedValue(value), expected) << value;
}

// Only 1 counts as on and writes 0; every other value, including 2 and -1, writes 1.
TEST(DrumWrites, TogglesWriteTheOppositeOfOnOnly) {
  EXPECT_EQ(toggled(1), 0);
  EXPECT_EQ(toggled(0), 1);
  EXPECT_EQ(toggled(2), 1);
  EXPECT_EQ(toggled(-1), 1);
}

// Only the language part of the locale counts: zh gives 100, ja gives 160, and any other language
// gives 130.
TEST(DrumFootswitch, PopupWidthFollowsTheLanguage) {
  const std::pair<const char*, int> cases[] = {{"zh_CN", 100}, {"zh", 100}, {"ja_JP", 160},
                                               {"ja", 160},    {"en_US", 130}, {"de_DE", 130}};
  for (const auto& [locale, width] : cases) EXPECT_EQ(footswitchPopupWidth(QString::fromLatin1(locale)), width) << locale;
}

}  // namespace
