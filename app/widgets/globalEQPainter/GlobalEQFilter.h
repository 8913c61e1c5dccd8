#pragma once
// The magnitude response of one filter of the global EQ over the graph's
// frequency grid: audio-EQ-cookbook biquads at the device's 44.1 kHz,
// evaluated in bilinear form.
//
// Thread safety: pure functions; any thread.

#include <array>

#include "widgets/globalEQPainter/EqFrequencyGrid.h"

// Filter types: the low cut is a high-pass, bands 1 to 4 are peaking
// filters, the high cut is a low-pass. 1 and 6 are not used.
inline constexpr int kEqLowCutType = 0;
inline constexpr int kEqBand1Type = 2;
inline constexpr int kEqBand4Type = 5;
inline constexpr int kEqHighCutType = 7;

// The type of the filter at a graph position (low cut 0, bands 2 to 5,
// high cut 7); -1 for a position that does not exist.
int eqFilterType(int position);

// The off settings of the low cut and the high cut: a filter at exactly
// one of these frequencies passes everything unchanged, whatever its type.
inline constexpr double kEqLowCutOffFrequency = 19.0;
inline constexpr double kEqHighCutOffFrequency = 20001.0;

struct EqResponsePoint {
  double x;   // eqAxisPosition of the grid frequency
  double dB;  // the filter's gain there
};

using EqResponseList = std::array<EqResponsePoint, kEqGridSize>;

// The response of one filter at every grid frequency, in grid order.
// gain is in dB (the cuts take 0), frequency in Hz. A filter whose values
// cannot give a response (Q zero or negative, a value or a coefficient not
// finite) and a type other than the six above give 0 dB everywhere, so one
// bad value from the device flattens its own filter instead of every total.
EqResponseList globelEQFilter(int filterType, double gain, double frequency, double q);
