// Fixed decimals with toFixed's rounding, the decimals of a step, and the
// strict reading of typed numbers.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "model/NumberText.h"

namespace {

// One case: the number, the precision asked for and the text expected back.
struct Fixed {
  double value;
  int precision;
  const char* text;
};

// NaN and infinity have no literal, so the cases take them from numeric_limits.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Ties round away from zero only when the double is exactly a tie. 1.25 and 0.125 are exact and
// round up to 1.3 and 0.13, while 0.15, 1.005 and -9.95 are stored just below their ties and round
// down, and 0.05, stored just above, rounds up. A negative precision gives no decimals. Negative
// zero prints without its sign, though -0.04 keeps it, and NaN and the infinities print as words.
TEST(FixedDecimals, RoundTiesAwayFromZeroOnTheExactBinaryValue) {
  const Fixed cases[] = {Fixed{2.5, -1, "3"},
                         Fixed{1.25, 1, "1.3"},
                         Fixed{100, 0, "100"},
                         Fixed{0.1, 2, "0.10"},
                         Fixed{-0.04, 1, "-0.0"},
                         Fixed{-0.0, 1, "0.0"},
                         Fixed{0.0, -1, "0"},
                         Fixed{0.05, 1, "0.1"},
                         Fixed{0.15, 1, "0.1"},
                         Fixed{-2.5, 0, "-3"},
                         Fixed{0.5, 0, "1"},
                         Fixed{-0.5, 0, "-1"},
                         Fixed{9.5, 0, "10"},
                         Fixed{-9.95, 1, "-9.9"},
                         Fixed{99.75, 1, "99.8"},
                         Fixed{0.125, 2, "0.13"},
                         Fixed{1.005, 2, "1.00"},
                         Fixed{3.14159, 2, "3.14"},
                         Fixed{1e21, 0, "1000000000000000000000"},
                         Fixed{kNaN, 2, "NaN"},
                         Fixed{kInf, 1, "Infinity"},
                         Fixed{-kInf, 1, "-Infinity"}};
  for (const Fixed& c : cases) {
    // The streamed value and precision name the failing case.
    EXPECT_EQ(setValuePrecision(c.value, c.precision).toStdString(), c.text) << c.value << " with " << c.precision;
  }
}

TEST(FixedDecimals, ManyDecimalsAreCappedAtAHundred) {
  EXPECT_EQ(setValuePrecision(1.5, 1000).size(), 102);  // "1." and 100 decimals
}

// Text without a point, "1.0" and the empty text all give -1, while "2.0" and "10.0" give 1, so a
// trailing zero counts as a decimal except on a step of one. "1.2.3" reads as 1.
TEST(StepPrecision, CountsTheDecimalsOfAStepsText) {
  const std::pair<const char*, int> cases[] = {{"1.0", -1}, {"0.5", 1},  {"0.01", 2}, {"0.05", 2},  {"5", -1},
                                               {"2.0", 1},  {"10.0", 1}, {"1", -1},   {"1.2.3", 1}, {"", -1}};
  for (const auto& [step, precision] : cases)
    EXPECT_EQ(getValuePrecision(QString::fromLatin1(step)), precision) << step;
}

// stepText keeps a ".0" on whole numbers. So 2 becomes "2.0" and reads back as one decimal, while
// 1 becomes "1.0" and reads back as -1.
TEST(StepPrecision, AStepsTextIsItsShortestDigitsWithAFractionOnWholeNumbers) {
  EXPECT_EQ(stepText(1), "1.0");
  EXPECT_EQ(stepText(10), "10.0");
  EXPECT_EQ(stepText(0.1), "0.1");
  EXPECT_EQ(stepText(0.05), "0.05");
  EXPECT_EQ(getValuePrecision(stepText(1)), -1);
  EXPECT_EQ(getValuePrecision(stepText(2)), 1);
  EXPECT_EQ(getValuePrecision(stepText(0.01)), 2);
}

// One case: the typed text and the number expected, or nullopt when the text must be refused.
struct Typed {
  const char* text;
  std::optional<double> value;
};

// Surrounding blanks, tabs and newlines are trimmed, and one sign, a bare leading or trailing
// point and an exponent are accepted. Hex, the words for infinity and NaN, values that overflow
// such as 1e999, blank text, inner spaces, doubled signs, an unfinished exponent, a lone point,
// trailing letters and non-ASCII digits all give nullopt.
TEST(StrictNumber, ReadsOnlyAFiniteDecimalNumber) {
  const Typed cases[] = {Typed{" 12.5 ", 12.5},
                         Typed{"+3", 3.0},
                         Typed{"-3", -3.0},
                         Typed{".5", 0.5},
                         Typed{"5.", 5.0},
                         Typed{"1e3", 1000.0},
                         Typed{"-1E-2", -0.01},
                         Typed{"\t7\n", 7.0},
                         Typed{"0x10", std::nullopt},
                         Typed{"inf", std::nullopt},
                         Typed{"nan", std::nullopt},
                         Typed{"Infinity", std::nullopt},
                         Typed{"1e999", std::nullopt},
                         Typed{"", std::nullopt},
                         Typed{"  ", std::nullopt},
                         Typed{"1 2", std::nullopt},
                         Typed{"+-1", std::nullopt},
                         Typed{"1e", std::nullopt},
                         Typed{".", std::nullopt},
                         Typed{"12abc", std::nullopt},
                         Typed{"١٢", std::nullopt}};
  for (const Typed& c : cases) EXPECT_EQ(parseNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// parseWholeNumber trims and takes an optional sign but refuses fractions, hex, a lone sign and a
// twenty-digit value too large for its result. readNumber gives 0.0 for text that is no number.
TEST(StrictNumber, AWholeNumberTakesDigitsAndASignOnly) {
  EXPECT_EQ(parseWholeNumber(u" +3 "), 3);
  EXPECT_EQ(parseWholeNumber(u"-12"), -12);
  EXPECT_EQ(parseWholeNumber(u"2.5"), std::nullopt);
  EXPECT_EQ(parseWholeNumber(u"0x1"), std::nullopt);
  EXPECT_EQ(parseWholeNumber(u"-"), std::nullopt);
  EXPECT_EQ(parseWholeNumber(u"99999999999999999999"), std::nullopt);
  EXPECT_EQ(readNumber(u"letters"), 0.0);
}

}  // namespace
