#pragma once
// The frequency axis of the EQ graph: 678 whole frequencies from 20 Hz to
// 20 kHz at which the response is evaluated, denser where the ear is
// (20-99 Hz by 1, 100-1396 by 4, 1400-9950 by 50, 10000-20000 by 100), each
// with its axis position and the bilinear-transform tangent its evaluation
// needs. Both depend on the frequency alone, so they are tabled once.
//
// Thread safety: the table is built once on first use (function-local
// static) and never changes; every function may be called from any thread.

#include <array>
#include <cmath>
#include <numbers>

inline constexpr int kEqGridSize = 678;

// The device's sample rate, which the response is computed at.
inline constexpr double kEqSampleRate = 44100.0;
// pi and 2 pi to seven places, as the curve has always been computed: kept
// so that its points do not move (they are not std::numbers::pi).
inline constexpr double kEqPi = 3.1415926;
inline constexpr double kEqTwoPi = 6.2831852;
// The axis spans three decades.
inline constexpr double kEqAxisDecades = 3.0;
// log10(2) to 15 places.
inline constexpr double kEqLog10Of2 = 0.301029995663981;

// Decimal logarithm as ln(v) / ln(10), the form every logarithm of the
// graph uses (the axis, the decibels, the handles).
inline double eqLog10(double v) { return std::log(v) / std::numbers::ln10; }

// Position of a frequency on the axis: log10(f / 20), 0 at 20 Hz and 3 at
// 20 kHz.
double eqAxisPosition(double frequency);

struct EqGridPoint {
  int frequency;
  double x;        // eqAxisPosition(frequency)
  double tangent;  // tan(pi f / sample rate)
};

const std::array<EqGridPoint, kEqGridSize>& eqFrequencyGrid();
