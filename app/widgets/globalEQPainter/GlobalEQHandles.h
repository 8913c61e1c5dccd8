#pragma once
// Where the drag handles of the EQ graph sit and what a handle's position
// means. Each handle lies in a strip: the low cut's and the high cut's in a
// 20-high cut strip (they set a frequency only), the four bands' in a
// band strip (frequency across, gain up and down). A position is the
// handle's top left corner inside its strip. Both directions are pure
// functions; the page applies what setGlobalEQValue returns through its EQ
// model.
//
// Thread safety: pure functions; any thread.

#include <QList>
#include <QPointF>

#include "widgets/globalEQPainter/GlobalEQFilters.h"

inline constexpr double kEqHandleSize = 20.0;
inline constexpr double kEqStripWidth = 625.6;
inline constexpr double kEqCutStripHeight = 20.0;
inline constexpr double kEqBandStripHeight = 227.2;
// The span that maps to three decades (20 Hz to 20 kHz) across, and to
// +20 dB down to -20 dB for a band.
inline constexpr double kEqHandleTrack = 605.2;
inline constexpr double kEqBandGainTrack = 208.0;

// What a drag may set: frequencies from 20 Hz to 20 kHz (never the cuts'
// off values 19 and 20001 Hz), gains from -20 to +20 dB.
inline constexpr double kEqMinFrequency = 20.0;
inline constexpr double kEqMaxFrequency = 20000.0;
inline constexpr double kEqMinGain = -20.0;
inline constexpr double kEqMaxGain = 20.0;

// The largest offset a handle can be dragged to in its strip (the
// smallest is (0, 0)).
QPointF eqHandleMaxOffset(int position);

// Where the handle of the filter at `position` sits for these values: x =
// log10(f / 20) / 3 x 605.2; y = 0 for a cut, 208 - (gain + 20) / 40 x 208
// for a band. Values from the device are placed defensively: the frequency
// is held to 19 ... 20001 Hz and the gain to -20 ... +20 dB, and a value that
// is not a number counts as 20 Hz or 0 dB. The cuts' off values keep their
// place just outside the strip's ends.
QPointF eqHandlePosition(int position, const EqFilterValues& values);

// One value to store in the EQ model: its parameter index and the value.
struct EqParameterWrite {
  int index;
  double value;

  friend bool operator==(const EqParameterWrite&, const EqParameterWrite&) = default;
};

// The model values a handle at `offset` stands for, in the order they are
// to be written: the frequency parameter of a cut, or a band's frequency
// then its gain (values unrounded). A handle never changes a Q nor, for a
// cut, anything from its vertical position. Nothing for another position.
// The page applies them while the handle moves without sending, and once
// more with sending when the drag ends.
QList<EqParameterWrite> setGlobalEQValue(int position, QPointF offset);
