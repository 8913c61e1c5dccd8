/*
 * Adds the dB responses of the filters that are on at each grid frequency, then maps each total to
 * painter coordinates. The line breaks into a new sub-path wherever a total leaves the drawable
 * band.
 */
#include "widgets/globalEQPainter/GlobalEQCurve.h"

#include <array>

#include "widgets/globalEQPainter/GlobalEQFilter.h"

namespace {

// The gain at the top edge is +25 dB, at the bottom -25 dB.
constexpr double kTopGain = 25.0;
constexpr double kGainSpan = 50.0;

}  // namespace

QList<EqSubPath> globalEQCurvePath(const GlobalEQFilters& filters, QSizeF size) {
  QList<EqSubPath> paths;
  if (!filters.anyOn()) return paths;

  std::array<double, kEqGridSize> total{};
  for (int position = 0; position < kEqFilterCount; ++position) {
    const EqFilterValues& f = filters.filter[position];
    if (!f.isOn()) continue;
    // Cuts are evaluated with 0 dB, whatever their stored gain holds.
    const double gain = isEqCut(position) ? 0.0 : f.gain;
    const EqResponseList response = globelEQFilter(eqFilterType(position), gain, f.frequency, f.q);
    for (int j = 0; j < kEqGridSize; ++j) total[j] += response[j].dB;
  }

  const auto& grid = eqFrequencyGrid();
  bool drawing = false;
  for (int j = 0; j < kEqGridSize; ++j) {
    // An out-of-range or NaN total ends the current sub-path, so the next in-range point opens a
    // new one instead of joining across the gap.
    if (!eqCurveDrawsTotal(total[j])) {
      drawing = false;
      continue;
    }
    if (!drawing) {
      paths.append(EqSubPath{});
      paths.back().reserve(kEqGridSize - j);
    }
    drawing = true;
    // x scales the 0..3 axis position to the width. y puts +25 dB at 0 and -25 dB at the height,
    // so a 0 dB total lands at half the height.
    paths.back().append(
        QPointF(grid[j].x / kEqAxisDecades * size.width(), (1.0 - (total[j] + kTopGain) / kGainSpan) * size.height()));
  }
  return paths;
}
