// Preset numbers, module colours, enumerations by text.

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/ZrCommonHelpers.h"

namespace {

TEST(PresetNumber, IsTheBankInTwoDigitsAndALetter) {
  // The bank is index / 4 + 1 in two digits, and the letter is index % 4. For example, 5 gives
  // 02-B and 239 gives 60-D.
  const std::pair<int, const char*> cases[] = {{0, "01-A"}, {3, "01-D"},  {4, "02-A"},
                                               {5, "02-B"}, {39, "10-D"}, {239, "60-D"}};
  for (const auto& [index, text] : cases)
    EXPECT_EQ(getPresetNumberWithIndex(index), QString::fromLatin1(text)) << index;
}

TEST(ModuleColours, ComeInPairsByExactTypeAndThreeFallbacks) {
  // Each pair holds the same colour twice, differing only in the top byte. CAB shares IR's pair,
  // and blanks are ignored, so "FX LOOP" matches FXLOOP.
  EXPECT_EQ(getProgressColor(u"AMP"), (std::vector<uint32_t>{0x804DE1FF, 0xFF4DE1FF}));
  EXPECT_EQ(getProgressColor(u"CAB"), getProgressColor(u"IR"));
  EXPECT_EQ(getProgressColor(u"FX LOOP"), getProgressColor(u"FXLOOP"));
  EXPECT_EQ(getProgressColor(u"FXRTN"), (std::vector<uint32_t>{0x80C2EDF2, 0xFFC2EDF2}));
  EXPECT_EQ(getProgressColor(u"CLONE"), (std::vector<uint32_t>{0x80FF8533, 0xFFFF8533}));
  const std::vector<uint32_t> fallback{0xFFFFCC80, 0xFFFFE0B2, 0xFFFFB74D};
  // Matching is case-sensitive: "amp" and the empty string both get the three-colour fallback.
  EXPECT_EQ(getProgressColor(u"amp"), fallback);
  EXPECT_EQ(getProgressColor(u""), fallback);
}

// A stand-in for the settings-window kinds.
enum class WindowKind { globalSettings, globalEQ, globalFW };

// "WindowKey" is the prefix used in the text form of each value.
const ZrEnumTable<WindowKind> kWindowKinds{QStringLiteral("WindowKey"),
                                           {{WindowKind::globalSettings, QStringLiteral("globalSettings")},
                                            {WindowKind::globalEQ, QStringLiteral("globalEQ")},
                                            {WindowKind::globalFW, QStringLiteral("globalFW")}}};

TEST(EnumFromString, FindsAValueByItsNameOrItsTextForm) {
  // A value is found by its name alone, by the table's prefix and name, or by any other prefix
  // before the dot, as "Other.globalEQ" shows.
  EXPECT_EQ(enumFromString(kWindowKinds, u"globalFW"), WindowKind::globalFW);
  EXPECT_EQ(enumFromString(kWindowKinds, u"WindowKey.globalFW"), WindowKind::globalFW);
  EXPECT_EQ(enumFromString(kWindowKinds, u"Other.globalEQ"), WindowKind::globalEQ);
}

TEST(EnumFromString, ThrowsNamingTheValuesAndTheText) {
  try {
    // The text differs from globalFW only in case and matches nothing. The message then lists
    // every value in text form, followed by the text it was given.
    enumFromString(kWindowKinds, u"GlobalFW");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()),
              QStringLiteral("string转枚举类型出现异常，values:[WindowKey.globalSettings, WindowKey.globalEQ, "
                             "WindowKey.globalFW], value:GlobalFW"));
  }
}

TEST(ConnectionStatusText, IsTheTypeAndTheNameAsWritten) {
  // The text form is the type name, a dot, and the enumerator exactly as written.
  EXPECT_EQ(toString(ConnectionStatus::connected_Firmware), "ConnectionStatus.connected_Firmware");
  EXPECT_EQ(toString(ConnectionStatus::notConnected), "ConnectionStatus.notConnected");
  EXPECT_EQ(enumFromString(connectionStatusNames(), u"ConnectionStatus.connecting"), ConnectionStatus::connecting);
}

}  // namespace
