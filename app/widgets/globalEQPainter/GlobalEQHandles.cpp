/*
 * Converts in both directions between filter values and handle offsets inside a strip.
 * eqHandlePosition places a handle from the device's values, and setGlobalEQValue inverts the same
 * log-frequency and linear-gain mappings to turn an offset back into parameter writes.
 */
#include "widgets/globalEQPainter/GlobalEQHandles.h"

#include <algorithm>
#include <cmath>

#include "widgets/globalEQPainter/EqFrequencyGrid.h"
#include "widgets/globalEQPainter/GlobalEQFilter.h"

namespace {

bool isPosition(int position) { return position >= 0 && position < kEqFilterCount; }

// NaN needs its own test, because std::clamp compares false against NaN and would pass it through.
double placedValue(double value, double fallback, double low, double high) {
  return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

}  // namespace

QPointF eqHandleMaxOffset(int position) {
  const double stripHeight = isEqCut(position) ? kEqCutStripHeight : kEqBandStripHeight;
  // For a band the largest offset is 625.6 - 20 = 605.6 across and 227.2 - 20 = 207.2 down.
  return {kEqStripWidth - kEqHandleSize, stripHeight - kEqHandleSize};
}

QPointF eqHandlePosition(int position, const EqFilterValues& values) {
  const double frequency =
      placedValue(values.frequency, kEqMinFrequency, kEqLowCutOffFrequency, kEqHighCutOffFrequency);
  const double x = eqAxisPosition(frequency) / kEqAxisDecades * kEqHandleTrack;
  if (isEqCut(position)) return {x, 0.0};
  const double gain = placedValue(values.gain, 0.0, kEqMinGain, kEqMaxGain);
  // For example, a gain of 0 dB gives 208 - 20/40 x 208 = 104, the middle of the gain track.
  return {x, kEqBandGainTrack - (gain - kEqMinGain) / (kEqMaxGain - kEqMinGain) * kEqBandGainTrack};
}

QList<EqParameterWrite> setGlobalEQValue(int position, QPointF offset) {
  if (!isPosition(position)) return {};
  // An offset y of 0 gives +20 dB and a y of 104 gives 0 dB; results beyond the range are clamped.
  const double gain =
      std::clamp(kEqMaxGain - offset.y() / kEqBandGainTrack * (kEqMaxGain - kEqMinGain), kEqMinGain, kEqMaxGain);
  // Since log10(2) + 1 = log10(20), this is 20 x 10^(3x / 605.2): an x of 0 gives 20 Hz and an x
  // of 605.2 gives 20 kHz.
  const double frequency = std::clamp(std::pow(10.0, kEqAxisDecades * offset.x() / kEqHandleTrack + kEqLog10Of2 + 1.0),
                                      kEqMinFrequency, kEqMaxFrequency);
  const EqParameterIndices& parameters = kEqParameterIndices[position];
  // A cut's gain is computed above but never written.
  if (isEqCut(position)) return {{parameters.frequency, frequency}};
  return {{parameters.frequency, frequency}, {parameters.gain, gain}};
}
