#pragma once
// The response curve of the global EQ as line geometry: the sum, in dB, of
// the filters that are on, over the logarithmic axis from 20 Hz (left edge)
// to 20 kHz (right edge) and the linear axis from +25 dB (top) to -25 dB
// (bottom). The painter strokes the sub-paths; this file decides where the
// line goes and where it breaks.
//
// Thread safety: pure functions; any thread.

#include <QList>
#include <QPointF>
#include <QSizeF>

#include "widgets/globalEQPainter/GlobalEQFilters.h"

// The painter's size on the Global EQ page.
inline constexpr QSizeF kEqCurveSize{608.6, 243.2};

// A total is drawn only strictly inside +-25.5 dB; outside (or not a
// number) the line stops and the next point within range starts a new
// sub-path.
inline constexpr double kEqCurveDrawLimit = 25.5;

inline bool eqCurveDrawsTotal(double totalDb) { return totalDb > -kEqCurveDrawLimit && totalDb < kEqCurveDrawLimit; }

using EqSubPath = QList<QPointF>;

// The curve's sub-paths, in painter coordinates for a painter of `size`:
// none when no filter is on. Every call recomputes the responses from the
// values given.
QList<EqSubPath> globalEQCurvePath(const GlobalEQFilters& filters, QSizeF size);
