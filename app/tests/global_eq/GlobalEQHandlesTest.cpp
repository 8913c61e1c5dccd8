/*
 * Tests how a filter's values place its handle on the strip and how a handle offset turns back
 * into parameter writes. Frequency runs across as log10(f / 20) / 3 × 605.2 and gain runs down as
 * (20 − gain) / 40 × 208, with cuts kept at y 0. Out-of-range or non-numeric values are held to
 * the strip. setGlobalEQValue inverts the mapping, clamping to 20 Hz–20 kHz and ±20 dB.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "widgets/globalEQPainter/GlobalEQHandles.h"

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// What the device receives for a value: its single-precision bits.
std::uint32_t floatBits(double value) { return std::bit_cast<std::uint32_t>(static_cast<float>(value)); }

// 500 Hz lies at log10(25) / 3 × 605.2 ≈ 282.011; 0 dB is halfway down at 104, +20 dB at the top
// and −20 dB at the bottom.
TEST(EqHandlePosition, PlacesABandByFrequencyAcrossAndGainDown) {
  const QPointF p = eqHandlePosition(kEqBand2, {1.0, 500, 1, 0});
  EXPECT_NEAR(p.x(), 282.011, 1e-3);
  EXPECT_DOUBLE_EQ(p.y(), 104.0);
  EXPECT_DOUBLE_EQ(eqHandlePosition(kEqBand1, {1.0, 20, 1, 20}).y(), 0.0);
  EXPECT_DOUBLE_EQ(eqHandlePosition(kEqBand4, {1.0, 20, 1, -20}).y(), 208.0);
  EXPECT_NEAR(eqHandlePosition(kEqBand3, {1.0, 20, 1, 0}).x(), 0.0, 1e-12);
  EXPECT_NEAR(eqHandlePosition(kEqBand3, {1.0, 20000, 1, 0}).x(), 605.2, 1e-9);
}

TEST(EqHandlePosition, KeepsCutsOnTheirStripWhateverTheirGain) {
  EXPECT_EQ(eqHandlePosition(kEqLowCut, {1.0, 20, 0.7, 15}).y(), 0.0);
  EXPECT_EQ(eqHandlePosition(kEqHighCut, {1.0, 20, 0.7, -15}).y(), 0.0);
}

// 19 Hz gives log10(0.95) / 3 × 605.2 ≈ −4.494, and 20001 Hz gives about 605.2044.
TEST(EqHandlePosition, PutsTheCutsOffValuesJustOutsideTheStripEnds) {
  EXPECT_NEAR(eqHandlePosition(kEqLowCut, {1.0, 19, 0.7, 0}).x(), -4.494, 1e-3);
  EXPECT_NEAR(eqHandlePosition(kEqHighCut, {1.0, 20001, 0.7, 0}).x(), 605.2044, 1e-4);
}

// Device values the strip cannot show are held to its range and never
// make a position that is not a number.
TEST(EqHandlePosition, PlacesValuesOutsideTheRangeAtItsEdges) {
  // Low frequencies must land on the 19 Hz x and high ones on the 20001 Hz x. A NaN frequency goes
  // to x 0 and a NaN gain to the middle.
  const double x19 = eqHandlePosition(kEqBand1, {1.0, 19, 1, 0}).x();
  const double x20001 = eqHandlePosition(kEqBand1, {1.0, 20001, 1, 0}).x();
  struct Case {
    const char* name;
    EqFilterValues values;
    double x;
    double y;
  };
  const Case cases[] = {
      {"frequency not a number", {1.0, kNotANumber, 1, 0}, 0.0, 104.0},
      {"frequency 0", {1.0, 0, 1, 0}, x19, 104.0},
      {"frequency negative", {1.0, -500, 1, 0}, x19, 104.0},
      {"frequency below the off value", {1.0, 5, 1, 0}, x19, 104.0},
      {"frequency infinite", {1.0, kInfinity, 1, 0}, x20001, 104.0},
      {"frequency above the off value", {1.0, 96000, 1, 0}, x20001, 104.0},
      {"gain not a number", {1.0, 20, 1, kNotANumber}, 0.0, 104.0},
      {"gain above +20 dB", {1.0, 20, 1, 50}, 0.0, 0.0},
      {"gain below -20 dB", {1.0, 20, 1, -kInfinity}, 0.0, 208.0},
  };
  for (const Case& c : cases) {
    const QPointF p = eqHandlePosition(kEqBand1, c.values);
    EXPECT_NEAR(p.x(), c.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y(), c.y, 1e-9) << c.name;
  }
}

TEST(EqHandleMaxOffset, IsTheStripLessTheHandle) {
  for (int position : {kEqLowCut, kEqHighCut}) EXPECT_EQ(eqHandleMaxOffset(position), QPointF(605.6, 0.0));
  for (int position : {kEqBand1, kEqBand2, kEqBand3, kEqBand4})
    EXPECT_EQ(eqHandleMaxOffset(position), QPointF(605.6, 207.2));
}

TEST(SetGlobalEQValue, BandDragEndWritesUnroundedFrequencyThenGain) {
  // 302.6 is half of 605.2, which is 1.5 decades: 20 × 10^1.5 ≈ 632.4555 Hz, written unrounded. y
  // 104 is half of 208, giving 0 dB.
  const QList<EqParameterWrite> writes = setGlobalEQValue(kEqBand2, {302.6, 104});
  ASSERT_EQ(writes.size(), 2);
  EXPECT_EQ(writes[0].index, 12);
  EXPECT_EQ(floatBits(writes[0].value), 0x441E1D27u);  // 632.4555 Hz
  EXPECT_EQ(writes[1].index, 14);
  EXPECT_EQ(floatBits(writes[1].value), 0x00000000u);  // 0 dB
}

TEST(SetGlobalEQValue, WritesOnlyFrequencyAndGainParametersOfItsFilter) {
  // Bands write frequency at 8 + 4k and gain two above it, cuts write only 1 or 28, and positions
  // 6 and −1 write nothing.
  const std::pair<int, QList<int>> cases[] = {
      {kEqLowCut, {1}},
      {kEqBand1, {8, 10}},
      {kEqBand2, {12, 14}},
      {kEqBand3, {16, 18}},
      {kEqBand4, {20, 22}},
      {kEqHighCut, {28}},
      {6, {}},
      {-1, {}},
  };
  for (const auto& [position, indices] : cases) {
    QList<int> written;
    for (const EqParameterWrite& w : setGlobalEQValue(position, {100, 50})) written.append(w.index);
    EXPECT_EQ(written, indices) << position;
  }
}

TEST(SetGlobalEQValue, HoldsValuesToTheDraggableRange) {
  struct Case {
    const char* name;
    QPointF offset;
    double frequency;
    double gain;
  };
  // The bottom offset 207.2 stops short of 208, so gain only reaches 20 − 207.2 / 208 × 40 ≈
  // −19.846. Offsets past the strip clamp to the range ends.
  const Case cases[] = {
      {"top left corner", {0, 0}, 20.0, 20.0},
      {"bottom right limit", eqHandleMaxOffset(kEqBand1), 20000.0, 20 - 207.2 / 208 * 40},
      {"beyond the strip", {-50, 400}, 20.0, -20.0},
      {"beyond the strip's other side", {900, -30}, 20000.0, 20.0},
  };
  for (const Case& c : cases) {
    const QList<EqParameterWrite> writes = setGlobalEQValue(kEqBand1, c.offset);
    ASSERT_EQ(writes.size(), 2) << c.name;
    EXPECT_NEAR(writes[0].value, c.frequency, 1e-9) << c.name;
    EXPECT_NEAR(writes[1].value, c.gain, 1e-9) << c.name;
  }
  EXPECT_NEAR(setGlobalEQValue(kEqBand1, eqHandleMaxOffset(kEqBand1))[1].value, -19.846, 1e-3);
}

// A cut placed from its off value still only ever sets a frequency the
// drag can reach, once.
TEST(SetGlobalEQValue, CutsNeverReachTheirOffValues) {
  // The off positions −4.494 and 605.2044 clamp to single writes of 20 Hz and 20000 Hz.
  const QPointF lowCutOff = eqHandlePosition(kEqLowCut, {1.0, 19, 0.7, 0});
  EXPECT_EQ(setGlobalEQValue(kEqLowCut, lowCutOff), (QList<EqParameterWrite>{{1, 20.0}}));
  const QPointF highCutOff = eqHandlePosition(kEqHighCut, {1.0, 20001, 0.7, 0});
  EXPECT_EQ(setGlobalEQValue(kEqHighCut, highCutOff), (QList<EqParameterWrite>{{28, 20000.0}}));
}

// A handle placed from a band's values and released without moving gives
// the same values back.
TEST(SetGlobalEQValue, InvertsTheHandlePlacement) {
  const EqFilterValues cases[] = {
      {1.0, 20, 1, 20}, {1.0, 63.5, 0.7, -3}, {1.0, 1000, 1, 12}, {1.0, 7777, 4, -19.5}, {1.0, 20000, 1, -20},
  };
  for (const EqFilterValues& v : cases) {
    const QList<EqParameterWrite> writes = setGlobalEQValue(kEqBand3, eqHandlePosition(kEqBand3, v));
    ASSERT_EQ(writes.size(), 2);
    // Frequency is compared with a relative tolerance, since it spans 20 to 20000 Hz.
    EXPECT_NEAR(writes[0].value, v.frequency, v.frequency * 1e-12) << v.frequency;
    EXPECT_NEAR(writes[1].value, v.gain, 1e-12) << v.gain;
  }
}

}  // namespace
