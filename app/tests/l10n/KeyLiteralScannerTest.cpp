/*
 * Checks findTranslationKeyLiterals through a table of source snippets, each paired with the exact
 * ordered list of keys it must yield, plus two direct tests for reported lines and for an escape
 * the scanner cannot decode. Every table case also requires that the scan reports no error.
 */
#include "KeyLiteralScanner.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ScanCase {
  const char* name;
  const char16_t* source;
  QStringList keys;
};

// gtest prints a failing case through this overload, so it shows the case name instead of raw
// bytes.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class KeyLiteralScanner : public testing::TestWithParam<ScanCase> {};

// Comparing the whole ordered list catches a missed key as well as an extra one from a call the
// scanner must ignore.
TEST_P(KeyLiteralScanner, FindsExactlyTheLiteralKeysOfTranslationCalls) {
  const KeyLiteralScan scan = findTranslationKeyLiterals(QStringView(GetParam().source));
  ASSERT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
  QStringList found;
  for (const KeyLiteral& k : scan.keys) found.append(k.key);
  EXPECT_EQ(found, GetParam().keys);
}

// Each source is itself written as a C++ literal here, so a doubled backslash reaches the scanner
// as one backslash it must decode.
const ScanCase kScanCases[] = {
    {"PlainCall", u"label->setText(zrTr(locale, u\"Import Preset\"));", {u"Import Preset"_s}},
    {"TrailingBlankKept", u"zrTr(loc, u\"Footswitch \")", {u"Footswitch "_s}},
    {"NestedCallsInLocaleArgument", u"zrTr(inst.locale(a, b).name(), u\"Save\")", {u"Save"_s}},
    {"AdjacentLiteralsJoinedWithEscapes", u"zrTr(l, u\"1. A\\n\"\n          u\"2. \\\"B\\\"\")", {u"1. A\n2. \"B\""_s}},
    {"NonAsciiKey", u"zrTr(l, u\"Cannot update the firmware\uFF1F\")", {u"Cannot update the firmware\uFF1F"_s}},
    {"UniversalCharacterName", u"zrTr(l, u\"\\u4E2D\\u6587\")", {u"\u4E2D\u6587"_s}},
    {"RawLiteral", u"zrTr(l, uR\"x(a \"q\" b)x\")", {u"a \"q\" b"_s}},
    {"VariableKeyIgnored", u"zrTr(l, name); zrTr(l, u\"A\" + suffix);", {}},
    {"DeclarationIgnored", u"QString zrTr(QStringView localeName, QStringView key);", {}},
    {"CommentsIgnored", u"// zrTr(l, u\"Nope\")\n/* zrTr(l, u\"Nope2\") */ zrTr(l, u\"Yes\")", {u"Yes"_s}},
    {"OtherFunctionsIgnored", u"myzrTr(l, u\"A\"); zrTrX(l, u\"B\"); tr(u\"C\")", {}},
    {"CharLiteralsAndDigitSeparatorsSkipped", u"f('\"', 1'000); zrTr(l, u\"OK\")", {u"OK"_s}},
};

// Each case's name becomes its test name, so names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, KeyLiteralScanner, testing::ValuesIn(kScanCases),
                         [](const testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

TEST(KeyLiteralScannerLines, ReportsTheLineOfEachCall) {
  const KeyLiteralScan scan = findTranslationKeyLiterals(u"/* a\nb */\nzrTr(l,\n u\"X\");\nR\"(\n)\"; zrTr(l, u\"Y\")");
  ASSERT_EQ(scan.keys.size(), 2);
  EXPECT_EQ(scan.keys[0].line, 3);
  EXPECT_EQ(scan.keys[1].line, 6);
}

TEST(KeyLiteralScannerLines, ReportsAnEscapeItCannotDecode) {
  const KeyLiteralScan scan = findTranslationKeyLiterals(u"zrTr(l, u\"\\x41\")");
  EXPECT_FALSE(scan.error.isEmpty());
}

}  // namespace
