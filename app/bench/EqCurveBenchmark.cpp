// The Global EQ page recomputes its whole curve on every repaint, and a
// drag repaints on every pointer move: the six responses and the line must
// stay far inside a 60 Hz frame.

#include <benchmark/benchmark.h>

#include "widgets/globalEQPainter/GlobalEQCurve.h"
#include "widgets/globalEQPainter/GlobalEQFilter.h"

namespace {

// Every filter on, the bands steep enough to break the line once.
GlobalEQFilters allSixOn() {
  GlobalEQFilters filters;
  filters.filter[kEqLowCut] = {1.0, 80, 0.7, 0};
  filters.filter[kEqBand1] = {1.0, 250, 1.0, -6};
  filters.filter[kEqBand2] = {1.0, 1000, 4.0, 20};
  filters.filter[kEqBand3] = {1.0, 1100, 4.0, 20};
  filters.filter[kEqBand4] = {1.0, 8000, 0.7, 3};
  filters.filter[kEqHighCut] = {1.0, 12000, 0.7, 0};
  return filters;
}

void BM_CurveOfSixFilters(benchmark::State& state) {
  const GlobalEQFilters filters = allSixOn();
  for (auto _ : state) benchmark::DoNotOptimize(globalEQCurvePath(filters, kEqCurveSize));
}
BENCHMARK(BM_CurveOfSixFilters)->Unit(benchmark::kMicrosecond);

void BM_OneFilterResponse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(globelEQFilter(kEqBand1Type, 6, 1000, 1));
}
BENCHMARK(BM_OneFilterResponse)->Unit(benchmark::kMicrosecond);

}  // namespace

// main() is EqGraphBenchmark.cpp's: the graph's benchmarks need a QApplication.
