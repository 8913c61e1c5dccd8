/*
 * Tests the Global EQ response maths and its drawn curve: the frequency grid and its log axis, the
 * per-filter decibel response from globelEQFilter, and globalEQCurvePath, which sums the filters
 * whose switch is exactly 1.0 and turns each total into a point. The expected points show that
 * grid axis x maps to x / 3 × width and a total t maps to y = (25 − t) / 50 × height. A total at
 * or beyond ±25.5 dB is not drawn, which breaks the line into separate sub-paths. drawnDb reads
 * points back into decibels, so the curve tests check totals rather than pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "widgets/globalEQPainter/EqFrequencyGrid.h"
#include "widgets/globalEQPainter/GlobalEQCurve.h"
#include "widgets/globalEQPainter/GlobalEQFilter.h"

namespace {

constexpr double kDbTolerance = 1e-9;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The grid steps 1 Hz from 20 Hz, 4 Hz from 100 Hz at index 80, and 50 Hz from 1400 Hz at index
// 405. That gives 100 + 4 × (305 − 80) = 1000 and 1400 + 50 × (477 − 405) = 5000.
constexpr int kGrid1000Hz = 305;
constexpr int kGrid5000Hz = 477;

// The switch is forced to exactly 1.0 whatever the caller passed, since only that value makes the
// curve count the filter; other positions keep their defaults.
GlobalEQFilters onlyOn(int position, EqFilterValues values) {
  GlobalEQFilters filters;
  values.switchValue = 1.0;
  filters.filter[position] = values;
  return filters;
}

int pointCount(const QList<EqSubPath>& paths) {
  int n = 0;
  for (const EqSubPath& path : paths) n += static_cast<int>(path.size());
  return n;
}

// The total the curve shows at grid point j, or nothing where it breaks.
std::optional<double> drawnDb(const QList<EqSubPath>& paths, int j) {
  // Finds the point by exact x equality with the curve's x / 3 × width mapping, then inverts the y
  // mapping. The 121.6 zero line implies a height of 243.2, so y 63.232 gives 25 − 13 = 12 dB.
  // Where the line breaks there is no point, so the result is empty.
  const double px = eqFrequencyGrid()[j].x / 3.0 * kEqCurveSize.width();
  for (const EqSubPath& path : paths)
    for (const QPointF& p : path)
      if (p.x() == px) return 25.0 - p.y() / kEqCurveSize.height() * 50.0;
  return std::nullopt;
}

// Each pair is a grid index and its hertz at a step boundary; the loop then checks that the grid
// strictly rises everywhere.
TEST(EqFrequencyGrid, RunsFromTwentyHertzToTwentyKilohertzInFourSteps) {
  const std::pair<int, int> cases[] = {{0, 20},     {79, 99},    {80, 100},    {305, 1000}, {404, 1396},
                                       {405, 1400}, {576, 9950}, {577, 10000}, {677, 20000}};
  const auto& grid = eqFrequencyGrid();
  for (const auto& [index, frequency] : cases) EXPECT_EQ(grid[index].frequency, frequency) << index;
  for (int j = 1; j < kEqGridSize; ++j) EXPECT_LT(grid[j - 1].frequency, grid[j].frequency) << j;
}

// The axis is decades above 20 Hz, log10(f / 20): 20 Hz gives 0, 20 kHz gives 3, and 1 kHz gives
// log10(50) ≈ 1.699.
TEST(EqFrequencyGrid, AxisSpansZeroToThreeDecades) {
  EXPECT_NEAR(eqFrequencyGrid()[0].x, 0.0, 1e-12);
  EXPECT_NEAR(eqFrequencyGrid()[kEqGridSize - 1].x, 3.0, 1e-12);
  EXPECT_NEAR(eqFrequencyGrid()[kGrid1000Hz].x, std::log10(50.0), 1e-12);
}

struct FilterCase {
  const char* name;
  int type;
  double gain;
  double frequency;
  double q;
  int point;
  double expectedDb;
};

// At its own frequency a peaking band has exactly its gain, and a cut has
// the magnitude Q.
TEST(GlobelEQFilter, GivesTheTextbookGainAtTheFilterFrequency) {
  // The cut cases carry gain 0 because at its own frequency a cut gives only 20·log10(Q): about
  // −3.098 dB for Q 0.7 and 6.021 dB for Q 2.
  const FilterCase cases[] = {
      {"band +12 dB at 1 kHz", kEqBand1Type, 12, 1000, 1, kGrid1000Hz, 12.0},
      {"band -7 dB Q 4 at 5 kHz", 4, -7, 5000, 4, kGrid5000Hz, -7.0},
      {"low cut Q 0.7 at 1 kHz", kEqLowCutType, 0, 1000, 0.7, kGrid1000Hz, 20 * std::log10(0.7)},
      {"high cut Q 2 at 1 kHz", kEqHighCutType, 0, 1000, 2, kGrid1000Hz, 20 * std::log10(2.0)},
  };
  for (const FilterCase& c : cases) {
    const EqResponseList list = globelEQFilter(c.type, c.gain, c.frequency, c.q);
    EXPECT_NEAR(list[c.point].dB, c.expectedDb, kDbTolerance) << c.name;
  }
  EXPECT_NEAR(globelEQFilter(kEqLowCutType, 0, 1000, 0.7)[kGrid1000Hz].dB, -3.09804, 1e-5);
  EXPECT_NEAR(globelEQFilter(kEqHighCutType, 0, 1000, 2)[kGrid1000Hz].dB, 6.02060, 1e-5);
}

// With Q 0.7 at 1 kHz, the low cut falls below −60 dB at 20 Hz and is near 0 at 20 kHz; the high
// cut mirrors this, with a looser −40 dB bound at the top.
TEST(GlobelEQFilter, CutsPassTheirOwnSideAndStopTheOther) {
  const EqResponseList lowCut = globelEQFilter(kEqLowCutType, 0, 1000, 0.7);
  EXPECT_LT(lowCut[0].dB, -60);
  EXPECT_NEAR(lowCut[kEqGridSize - 1].dB, 0.0, 0.1);
  const EqResponseList highCut = globelEQFilter(kEqHighCutType, 0, 1000, 0.7);
  EXPECT_NEAR(highCut[0].dB, 0.0, 0.01);
  EXPECT_LT(highCut[kEqGridSize - 1].dB, -40);
}

TEST(GlobelEQFilter, PointsCarryTheGridAxisPositions) {
  const EqResponseList list = globelEQFilter(kEqBand1Type, 5, 300, 1);
  for (int j = 0; j < kEqGridSize; ++j) EXPECT_EQ(list[j].x, eqFrequencyGrid()[j].x) << j;
}

// Each case must leave the filter flat: the off settings of the cuts, a
// band without gain, types the graph does not use, and values that cannot
// give a response (a Q of 0 used to turn every total into NaN).
TEST(GlobelEQFilter, IsFlatWhereTheFilterChangesNothingOrCannotBeComputed) {
  // 19 Hz and 20001 Hz are the cuts' off values, just outside 20 Hz–20 kHz. Every point must be
  // within kDbTolerance of 0, and ASSERT stops at the first failing case.
  const FilterCase cases[] = {
      {"low cut at its off value", kEqLowCutType, 0, 19, 0.7, 0, 0},
      {"high cut at its off value", kEqHighCutType, 0, 20001, 0.7, 0, 0},
      {"low cut at the high cut's off value", kEqLowCutType, 0, 20001, 0.7, 0, 0},
      {"band at 19 Hz", kEqBand1Type, 12, 19, 1, 0, 0},
      {"band with gain 0", 3, 0, 1000, 1, 0, 0},
      {"unused type 1", 1, 12, 1000, 1, 0, 0},
      {"unused type 6", 6, 12, 1000, 1, 0, 0},
      {"unknown type 8", 8, 12, 1000, 1, 0, 0},
      {"negative type", -1, 12, 1000, 1, 0, 0},
      {"band with Q 0", kEqBand1Type, 12, 1000, 0, 0, 0},
      {"low cut with Q 0", kEqLowCutType, 0, 1000, 0, 0, 0},
      {"high cut with negative Q", kEqHighCutType, 0, 1000, -0.5, 0, 0},
      {"Q not a number", kEqBand1Type, 12, 1000, kNaN, 0, 0},
      {"Q infinite", kEqBand1Type, 12, 1000, kInf, 0, 0},
      {"frequency not a number", kEqBand1Type, 12, kNaN, 1, 0, 0},
      {"frequency infinite", kEqLowCutType, 0, kInf, 1, 0, 0},
      {"gain not a number", kEqBand1Type, kNaN, 1000, 1, 0, 0},
      {"gain infinite", kEqBand1Type, -kInf, 1000, 1, 0, 0},
      {"gain too large to compute", kEqBand1Type, 1e6, 1000, 1, 0, 0},
  };
  for (const FilterCase& c : cases) {
    const EqResponseList list = globelEQFilter(c.type, c.gain, c.frequency, c.q);
    for (int j = 0; j < kEqGridSize; ++j) ASSERT_NEAR(list[j].dB, 0.0, kDbTolerance) << c.name << " at point " << j;
  }
}

// Values near 1.0, just above it, negative, and NaN all count as off, so filters at +12 dB still
// draw nothing.
TEST(GlobalEQCurve, DrawsNothingWhileNoSwitchIsExactlyOne) {
  const double offValues[] = {0.0, 0.999, 1.0000001, 2.0, -1.0, kNaN};
  for (double switchValue : offValues) {
    GlobalEQFilters filters;
    for (EqFilterValues& f : filters.filter) f = {switchValue, 1000, 1, 12};
    EXPECT_TRUE(globalEQCurvePath(filters, kEqCurveSize).isEmpty()) << switchValue;
  }
}

// Each cut at either off value yields one full-width path at y 121.6, which is 0 dB, running from
// x 0 to 608.6.
TEST(GlobalEQCurve, CutAtItsOffValueDrawsTheZeroLineAcrossTheWholeWidth) {
  const std::pair<int, double> cases[] = {{kEqLowCut, 19}, {kEqLowCut, 20001}, {kEqHighCut, 19}, {kEqHighCut, 20001}};
  for (const auto& [position, frequency] : cases) {
    const QList<EqSubPath> paths = globalEQCurvePath(onlyOn(position, {0, frequency, 0.7, 0}), kEqCurveSize);
    ASSERT_EQ(paths.size(), 1) << position << " " << frequency;
    ASSERT_EQ(paths[0].size(), kEqGridSize);
    for (const QPointF& p : paths[0]) EXPECT_NEAR(p.y(), 121.6, kDbTolerance);
    EXPECT_NEAR(paths[0].front().x(), 0.0, kDbTolerance);
    EXPECT_NEAR(paths[0].back().x(), 608.6, kDbTolerance);
  }
}

TEST(GlobalEQCurve, PlacesABandPeakAtItsGainAboveTheMiddle) {
  const QList<EqSubPath> paths = globalEQCurvePath(onlyOn(kEqBand1, {0, 1000, 1, 12}), kEqCurveSize);
  ASSERT_EQ(paths.size(), 1);
  ASSERT_EQ(paths[0].size(), kEqGridSize);
  EXPECT_NEAR(paths[0][kGrid1000Hz].x(), 344.664, 1e-3);
  EXPECT_NEAR(paths[0][kGrid1000Hz].y(), 63.232, kDbTolerance);
}

// The cuts are high-pass and low-pass whatever gain they carry, the bands
// peak at their gain.
TEST(GlobalEQCurve, EachPositionDrawsItsOwnFilter) {
  struct Case {
    int position;
    double dbAt1000Hz;
    bool drawnAt20Hz;
    bool drawnAt20kHz;
  };
  // With Q 2 and gain 6, the bands read 6 dB at 1 kHz and the cuts 6.02 dB. The low cut is too
  // deep to draw at 20 Hz, and the high cut at 20 kHz.
  const Case cases[] = {
      {kEqLowCut, 20 * std::log10(2.0), false, true},
      {kEqBand1, 6, true, true},
      {kEqBand2, 6, true, true},
      {kEqBand3, 6, true, true},
      {kEqBand4, 6, true, true},
      {kEqHighCut, 20 * std::log10(2.0), true, false},
  };
  for (const Case& c : cases) {
    const QList<EqSubPath> paths = globalEQCurvePath(onlyOn(c.position, {0, 1000, 2, 6}), kEqCurveSize);
    ASSERT_TRUE(drawnDb(paths, kGrid1000Hz).has_value()) << c.position;
    EXPECT_NEAR(*drawnDb(paths, kGrid1000Hz), c.dbAt1000Hz, 1e-9) << c.position;
    EXPECT_EQ(drawnDb(paths, 0).has_value(), c.drawnAt20Hz) << c.position;
    EXPECT_EQ(drawnDb(paths, kEqGridSize - 1).has_value(), c.drawnAt20kHz) << c.position;
  }
}

// Only switches of exactly 1.0 count, so the total is 6 + 4 = 10 dB and the 0.0 and 0.999 bands
// are left out.
TEST(GlobalEQCurve, SumsTheFiltersThatAreOnAndLeavesTheOthersOut) {
  GlobalEQFilters filters;
  filters.filter[kEqBand1] = {1.0, 1000, 1, 6};
  filters.filter[kEqBand2] = {1.0, 1000, 1, 4};
  filters.filter[kEqBand3] = {0.0, 1000, 1, 10};
  filters.filter[kEqBand4] = {0.999, 1000, 1, 10};
  EXPECT_NEAR(*drawnDb(globalEQCurvePath(filters, kEqCurveSize), kGrid1000Hz), 10.0, kDbTolerance);
}

// Two +20 dB bands total 40 dB at 1 kHz, so the line splits into one path from the left edge and
// one to the right edge. Each kept point lies below y = −0.01 × height, where 25.5 dB would sit.
TEST(GlobalEQCurve, BreaksWhereTheTotalLeavesTheDrawableBand) {
  GlobalEQFilters filters;
  filters.filter[kEqBand1] = {1.0, 1000, 1, 20};
  filters.filter[kEqBand2] = {1.0, 1000, 1, 20};
  const QList<EqSubPath> paths = globalEQCurvePath(filters, kEqCurveSize);
  ASSERT_EQ(paths.size(), 2);
  EXPECT_FALSE(drawnDb(paths, kGrid1000Hz).has_value());
  EXPECT_NEAR(paths[0].front().x(), 0.0, kDbTolerance);
  EXPECT_NEAR(paths[1].back().x(), 608.6, kDbTolerance);
  for (const EqSubPath& path : paths)
    for (const QPointF& p : path) EXPECT_GT(p.y(), (1 - (25.5 + 25) / 50) * kEqCurveSize.height());
}

// The limits are exclusive: ±25.49 dB is drawn, while ±25.5, NaN and infinity are not.
TEST(GlobalEQCurve, DrawsATotalOnlyStrictlyInsideTheLimits) {
  const std::pair<double, bool> cases[] = {
      {0.0, true},    {25.49, true}, {-25.49, true}, {25.5, false},
      {-25.5, false}, {30.0, false}, {kNaN, false},  {kInf, false},
  };
  for (const auto& [total, drawn] : cases) EXPECT_EQ(eqCurveDrawsTotal(total), drawn) << total;
}

// One filter the device reports with a Q of 0 once made every total NaN and
// the whole curve vanished; now only that filter is left flat.
TEST(GlobalEQCurve, AFilterWithoutUsableValuesDoesNotHideTheOthers) {
  // The Q 0 low cut and the NaN-frequency band stay flat, so the 12 dB band alone sets y 63.232 on
  // one unbroken path.
  GlobalEQFilters filters;
  filters.filter[kEqLowCut] = {1.0, 1000, 0, 0};
  filters.filter[kEqBand1] = {1.0, 1000, 1, 12};
  filters.filter[kEqBand2] = {1.0, kNaN, 1, 6};
  const QList<EqSubPath> paths = globalEQCurvePath(filters, kEqCurveSize);
  ASSERT_EQ(paths.size(), 1);
  EXPECT_EQ(pointCount(paths), kEqGridSize);
  EXPECT_NEAR(paths[0][kGrid1000Hz].y(), 63.232, kDbTolerance);
}

TEST(GlobalEQCurve, ScalesToThePainterSize) {
  const QList<EqSubPath> paths = globalEQCurvePath(onlyOn(kEqBand3, {0, 1000, 1, 12}), QSizeF(300, 100));
  ASSERT_EQ(paths.size(), 1);
  EXPECT_NEAR(paths[0].back().x(), 300, kDbTolerance);
  // At a height of 100, 12 dB gives (25 − 12) / 50 × 100 = 26.
  EXPECT_NEAR(paths[0][kGrid1000Hz].y(), 26.0, kDbTolerance);
}

}  // namespace
