/*
 * Builds the table of grid points from four runs of evenly stepped whole frequencies. Each point
 * gets its axis position and its bilinear tangent, computed on the first call and reused after.
 */
#include "widgets/globalEQPainter/EqFrequencyGrid.h"

#include <cmath>

// Dividing by 10 and then subtracting log10(2) gives log10(f / 20), so 20 Hz maps to 0 and 20000
// Hz maps to log10(2000) - log10(2) = 3.
double eqAxisPosition(double frequency) { return eqLog10(frequency / 10.0) - kEqLog10Of2; }

namespace {

struct GridRun {
  int first;
  int last;
  int step;
};

// The runs hold 80 + 325 + 172 + 101 = 678 frequencies.
constexpr GridRun kRuns[] = {{20, 99, 1}, {100, 1396, 4}, {1400, 9950, 50}, {10000, 20000, 100}};

constexpr int runLength(const GridRun& run) { return (run.last - run.first) / run.step + 1; }

constexpr int gridSize() {
  int n = 0;
  for (const GridRun& run : kRuns) n += runLength(run);
  return n;
}
// Stops the build if the runs' count ever differs from the array size, so buildGrid can neither
// overrun the array nor leave points unfilled.
static_assert(gridSize() == kEqGridSize);

std::array<EqGridPoint, kEqGridSize> buildGrid() {
  std::array<EqGridPoint, kEqGridSize> grid{};
  int i = 0;
  for (const GridRun& run : kRuns) {
    for (int f = run.first; f <= run.last; f += run.step) {
      grid[i++] = {f, eqAxisPosition(f), std::tan(kEqPi * f / kEqSampleRate)};
    }
  }
  return grid;
}

}  // namespace

const std::array<EqGridPoint, kEqGridSize>& eqFrequencyGrid() {
  static const std::array<EqGridPoint, kEqGridSize> grid = buildGrid();
  return grid;
}
