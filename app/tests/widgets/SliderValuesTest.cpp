/*
 * Checks the value arithmetic behind the sliders and value fields with no widget involved: how
 * many snap positions an effect slider's track gets, whether a drag has crossed a whole step,
 * where a wheel turn lands, how values round to a step's decimals, which value a committed text
 * yields, and how a text input rule cuts down an edit. Most checks are value-parameterised suites
 * whose rows are named by their `what` through CaseName, so a failing row shows by name.
 */
#include <gtest/gtest.h>

#include "../support/CaseName.h"
#include "widgets/common/input/TextInputRule.h"
#include "zr_components_package/SliderValues.h"

namespace {

// One row of the divisions table: the range and step, and the snap positions expected, with 0
// meaning the track moves continuously.
struct DivisionsCase {
  const char* what;
  double min, max, step;
  int expected;
};

class AlgorithmSliderDivisions : public ::testing::TestWithParam<DivisionsCase> {};

// From the rows: 0 to 11 in whole steps gives 11, but -12 to 12 gives 0, not 24. 0 to 2.5 in whole
// steps drops the part step and gives 2. An empty range or a zero step gives 0.
TEST_P(AlgorithmSliderDivisions, SnapsOnlyToElevenStepsOrFewer) {
  const DivisionsCase& c = GetParam();
  EXPECT_EQ(algorithmSliderDivisions(c.min, c.max, c.step), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlgorithmSliderDivisions,
    ::testing::Values(DivisionsCase{"TenWholeStepsSnap", 0, 10, 1, 10},
                      DivisionsCase{"ElevenStepsSnap", 0, 11, 1, 11},
                      DivisionsCase{"TwentyFourStepsMoveContinuously", -12, 12, 1, 0},
                      DivisionsCase{"TenthsUpToOneSnapAlthoughTheQuotientFallsShort", 0, 1, 0.1, 10},
                      DivisionsCase{"TenthsOfALongerRangeMoveContinuously", 0, 10, 0.1, 0},
                      DivisionsCase{"APartStepIsCutOff", 0, 2.5, 1, 2},
                      DivisionsCase{"AnEmptyRangeMovesContinuously", 5, 5, 1, 0},
                      DivisionsCase{"AZeroStepMovesContinuously", 0, 10, 0, 0}),
    zr::test::CaseName{});

struct StepMoveCase {
  const char* what;
  double from, to, min, step;
  bool expected;
};

class MovesByAStep : public ::testing::TestWithParam<StepMoveCase> {};

// A move from 0.2 to 0.25 in tenths is no step. A move from -0.7 to -0.6 over a minimum of -1 is
// one.
TEST_P(MovesByAStep, CountsWholeStepsFromTheMinimum) {
  const StepMoveCase& c = GetParam();
  EXPECT_EQ(movesByAStep(c.from, c.to, c.min, c.step), c.expected);
}

// 0.3 - 0.2 is just below 0.1 in doubles: compared as a difference, that
// drag would never be reported and the slider would stick.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovesByAStep,
    ::testing::Values(StepMoveCase{"PointTwoToPointThree", 0.2, 0.3, 0, 0.1, true},
                      StepMoveCase{"PointThreeToPointFour", 0.3, 0.4, 0, 0.1, true},
                      StepMoveCase{"Downwards", 0.3, 0.2, 0, 0.1, true},
                      StepMoveCase{"HalfAStep", 0.2, 0.25, 0, 0.1, false},
                      StepMoveCase{"NoMove", 7, 7, 0, 1, false},
                      StepMoveCase{"FromANegativeMinimum", -0.7, -0.6, -1, 0.1, true},
                      StepMoveCase{"HundredthsFarFromZero", 9.98, 9.99, 0, 0.01, true}),
    zr::test::CaseName{});

// One wheel case: the current value, the range, the step and the wheel delta, with the expected
// result compared within 1e-9.
struct SliderWheelCase {
  const char* what;
  double value, min, max, step, delta;
  double expected;
};

class AlgorithmSliderWheel : public ::testing::TestWithParam<SliderWheelCase> {};

TEST_P(AlgorithmSliderWheel, MovesByTheRangeOrTheStep) {
  const SliderWheelCase& c = GetParam();
  EXPECT_NEAR(algorithmSliderWheelValue(c.value, c.min, c.max, c.step, c.delta), c.expected, 1e-9);
}

// delta > 0 is wheel up.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlgorithmSliderWheel,
    ::testing::Values(SliderWheelCase{"WideRangeOnePercentPerUnit", 500, 0, 1000, 1, 3, 530},
                      SliderWheelCase{"WideRangeHeldToTenUnits", 500, 0, 1000, 1, 50, 600},
                      SliderWheelCase{"WideRangeDownwards", 500, 0, 1000, 1, -3, 470},
                      SliderWheelCase{"WideRangeClampedAtTheTop", 990, 0, 1000, 1, 3, 1000},
                      SliderWheelCase{"WholeStepsMoveOneStepUp", 50, 0, 100, 1, 40, 51},
                      SliderWheelCase{"WholeStepsMoveOneStepDown", 50, 0, 100, 1, -0.01, 49},
                      SliderWheelCase{"ASidewaysScrollCountsAsUp", 50, 0, 100, 1, 0, 51},
                      SliderWheelCase{"FineStepsMoveTheHeldDelta", 5, 0, 10, 0.01, 3, 5.1},
                      SliderWheelCase{"ATinyDeltaBelowTheStepMovesOneStep", 5, 0, 10, 0.01, 0.005, 5.01},
                      SliderWheelCase{"ClampedAtTheBottom", 0.05, 0, 10, 0.1, -20, 0}),
    zr::test::CaseName{});

// A whole step gives precision -1, which rounds to whole numbers (2.5 to 3). Otherwise it gives
// the step's count of decimals, so 0.2500001 becomes 0.3 and -0.04 becomes 0.
TEST(SliderRounding, RoundsToTheStepsDecimalsAsTheValueDisplayWritesThem) {
  EXPECT_EQ(stepPrecision(1.0), -1);
  EXPECT_EQ(stepPrecision(0.1), 1);
  EXPECT_EQ(stepPrecision(0.01), 2);
  EXPECT_EQ(roundToPrecision(2.5, -1), 3);
  EXPECT_EQ(roundToPrecision(0.2500001, 1), 0.3);
  EXPECT_EQ(roundToPrecision(-0.04, 1), 0);
}

// A display text that does not read back ("120Hz" reads 0 for the low cut)
// must not change the value when the field is left as it was shown.
TEST(SliderCommit, AFieldLeftAsShownKeepsTheValue) {
  // Text typed as the shown "120Hz" keeps 120, a bare "150" reads as 150, and "2.5s" under
  // ValToStr_191 gives 2500 where "1.0s" stood for 1000.
  EXPECT_EQ(readCommittedValue(u"ValToStr_022", QStringLiteral("120Hz"), QStringLiteral("120Hz"), 120, u"en_US"),
            120);
  EXPECT_EQ(readCommittedValue(u"ValToStr_022", QStringLiteral("150"), QStringLiteral("120Hz"), 120, u"en_US"), 150);
  EXPECT_EQ(readCommittedValue(u"ValToStr_191", QStringLiteral("2.5s"), QStringLiteral("1.0s"), 1000, u"en_US"),
            2500);
}

struct RuleCase {
  const char* what;
  TextInputRule rule;
  QString before;
  QString after;
  QString expected;
};

class TextInputRules : public ::testing::TestWithParam<RuleCase> {};

// The cursor starts at the end of the edited text and must end within the text the rule leaves.
TEST_P(TextInputRules, KeepTheEditWithinTheRule) {
  const RuleCase& c = GetParam();
  int cursor = static_cast<int>(c.after.size());
  EXPECT_EQ(applyTextInputRule(c.rule, c.before, c.after, cursor), c.expected);
  EXPECT_LE(cursor, c.expected.size());
}

// Each rule pairs a character test with a length limit.
const TextInputRule kPresetName{isPrintableAscii, 16};
const TextInputRule kStyle{isPrintableAscii, 9};
const TextInputRule kIrName{isFileNameCharacter, 16};
const TextInputRule kNumber{isNumberCharacter, 5};

// A long paste keeps its first sixteen characters, but a character typed into a full field is
// refused and the earlier text stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextInputRules,
    ::testing::Values(
        RuleCase{"AnAccentedLetterIsDropped", kPresetName, "Lead", QString::fromUtf8("Lead\xC3\xA9"), "Lead"},
        RuleCase{"ATabIsDropped", kPresetName, "Lead", "Lead\t", "Lead"},
        RuleCase{"TheDeleteCharacterIsDropped", kPresetName, "Lead", QStringLiteral("Lead") + QChar(0x7F), "Lead"},
        RuleCase{"TildeAndBlankGoIn", kPresetName, "", "a ~", "a ~"},
        RuleCase{"APastedLongNameKeepsItsFirstSixteen", kPresetName, "", "ABCDEFGHIJKLMNOPQRST",
                 "ABCDEFGHIJKLMNOP"},
        RuleCase{"TypingIntoAFullFieldIsRefused", kStyle, "123456789", "1234X56789", "123456789"},
        RuleCase{"TheStyleTakesNine", kStyle, "", "Clean and", "Clean and"},
        RuleCase{"DollarAndSolidusStayOutOfAnIrName", kIrName, "Cab", "Cab$/", "Cab"},
        RuleCase{"BracketsGoIntoAnIrName", kIrName, "Cab", "Cab[1]", "Cab[1]"},
        RuleCase{"ANumberFieldTakesDigitsPointAndMinus", kNumber, "", "-1a.5", "-1.5"},
        RuleCase{"EditingAUnitTextDropsTheUnit", kNumber, "120Hz", "12Hz", "12"}),
    zr::test::CaseName{});

// The comments show the maximum written with one decimal, plus one place when a sign is allowed:
// 20 takes 4, or 5 with the minus.
TEST(NumberFieldLength, IsTheLengthOfTheMaximumAsADoublePlusTheSign) {
  EXPECT_EQ(numberFieldLength(100, false), 5);   // "100.0"
  EXPECT_EQ(numberFieldLength(20, true), 5);     // "20.0" and "-"
  EXPECT_EQ(numberFieldLength(20, false), 4);    // the EQ slider takes no sign
  EXPECT_EQ(numberFieldLength(0.5, false), 3);   // "0.5"
}

}  // namespace
