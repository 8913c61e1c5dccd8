/*
 * Tests the Fs function table and the style name list. kFSMapFunc lists name and number pairs in a
 * fixed order whose numbers are not sequential. getFsFuncNameWithValue and getFsValueWithName
 * convert between names and numbers. The last test checks that every function name and style name
 * is a key of the Japanese translation table.
 */
#include "common/style/zr_functions.h"

#include "common/l10n/localizations.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FsFunctionTable, NamesTheFourteenFunctionsInTableOrder) {
  // Table order differs from numeric order: TapTempo with 8 comes before LOOPER with 5, and the
  // numbers 9, 10 and 13 through 17 are absent.
  const QList<std::pair<QString, int>> expected{
      {u"None"_s, 0},     {u"CTRL 1"_s, 1},     {u"CTRL 2"_s, 2},      {u"CTRL 3"_s, 3},        {u"CTRL 4"_s, 4},
      {u"TapTempo"_s, 8}, {u"LOOPER"_s, 5},     {u"DRUM ON/OFF"_s, 6}, {u"Drum Preset-"_s, 19}, {u"Drum Preset+"_s, 18},
      {u"TUNER"_s, 7},    {u"Exp 1 A/B"_s, 20}, {u"Preset-"_s, 12},    {u"Preset+"_s, 11},
  };
  QList<std::pair<QString, int>> actual;
  for (const FsFunction& f : kFSMapFunc()) actual.append({f.name, f.value});
  EXPECT_EQ(actual, expected);
}

TEST(FsFunctionTable, NameOfANumberIsItsFunctionOrError) {
  const std::pair<int, QString> cases[] = {
      {0, u"None"_s},          {8, u"TapTempo"_s},      {20, u"Exp 1 A/B"_s}, {11, u"Preset+"_s}, {12, u"Preset-"_s},
      {19, u"Drum Preset-"_s}, {18, u"Drum Preset+"_s}, {9, u"error"_s},      {10, u"error"_s},   {13, u"error"_s},
      {17, u"error"_s},        {21, u"error"_s},        {-1, u"error"_s},     {-2, u"error"_s},
  };
  // Numbers outside the table, including the gaps and negative numbers, give the string "error".
  for (const auto& [value, name] : cases) EXPECT_EQ(getFsFuncNameWithValue(value), name) << value;
}

TEST(FsFunctionTable, NumberOfANameComparesExactly) {
  const std::pair<QString, int> cases[] = {
      {u"TUNER"_s, 7},  {u"None"_s, 0},     {u"Exp 1 A/B"_s, 20}, {u"tuner"_s, -2}, {u"Tuner"_s, -2},
      {u"CTRL1"_s, -2}, {u"CTRL 1 "_s, -2}, {u""_s, -2},          {u"error"_s, -2},
  };
  // Matching is sensitive to case and spaces, and any name not in the table, "error" included,
  // gives -2.
  for (const auto& [name, value] : cases) EXPECT_EQ(getFsValueWithName(name), value) << name.toStdString();
}

TEST(FsFunctionTable, EveryNumberMapsBackToItself) {
  for (const FsFunction& f : kFSMapFunc())
    EXPECT_EQ(getFsValueWithName(getFsFuncNameWithValue(f.value)), f.value) << f.value;
  // An unknown number maps to "error" and then back to -2, not to itself.
  EXPECT_EQ(getFsValueWithName(getFsFuncNameWithValue(9)), -2);
}

TEST(StyleNameList, HoldsTheTenStylesInOrder) {
  EXPECT_EQ(styleNameList(), QStringList({u"Rock"_s, u"Metal"_s, u"Pop"_s, u"Blues"_s, u"Country"_s, u"Jazz"_s,
                                          u"Fusion"_s, u"Folk"_s, u"Funk"_s, u"Acoustic"_s}));
}

// The pages show these names translated, so each must be a key of the
// complete table.
TEST(StyleHelperNames, AreAllTranslationKeys) {
  // The Japanese table is used as the complete set of keys that every shown name must belong to.
  const ZrLocalizations::Table& ja = ZrLocalizations::keys().value(u"ja_JP"_s);
  for (const FsFunction& f : kFSMapFunc()) EXPECT_TRUE(ja.contains(f.name)) << f.name.toStdString();
  for (const QString& name : styleNameList()) EXPECT_TRUE(ja.contains(name)) << name.toStdString();
}

}  // namespace
