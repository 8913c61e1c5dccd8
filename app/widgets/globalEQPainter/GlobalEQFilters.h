#pragma once
// The six filters of the global EQ as the graph reads them: the values the
// curve and the handles are placed from, filled by the page from its EQ
// model on every refresh. Kept apart from the model so that the curve and
// the handle geometry are pure functions of plain numbers.
//
// Thread safety: plain values; copy freely.

#include <array>

// Position of a filter in the graph, which is also its handle's index.
enum EqFilterPosition : int {
  kEqLowCut = 0,
  kEqBand1 = 1,
  kEqBand2 = 2,
  kEqBand3 = 3,
  kEqBand4 = 4,
  kEqHighCut = 5,
};

inline constexpr int kEqFilterCount = 6;

inline constexpr bool isEqCut(int position) { return position == kEqLowCut || position == kEqHighCut; }

// One filter's values as the device reports them. The cuts have no gain
// (it stays 0).
struct EqFilterValues {
  double switchValue = 0;
  double frequency = 0;
  double q = 0;
  double gain = 0;

  // Only exactly 1.0 means on: the device uses other values for states the
  // graph must treat as off.
  bool isOn() const { return switchValue == 1.0; }
};

struct GlobalEQFilters {
  // In position order: low cut, bands 1 to 4, high cut.
  std::array<EqFilterValues, kEqFilterCount> filter{};

  bool anyOn() const {
    for (const EqFilterValues& f : filter)
      if (f.isOn()) return true;
    return false;
  }
};

// The EQ model's parameter index (the first argument of its setEQValue) of
// each value of a filter; -1 where the filter has no such value.
struct EqParameterIndices {
  int switchIndex;
  int frequency;
  int q;
  int gain;
};

inline constexpr std::array<EqParameterIndices, kEqFilterCount> kEqParameterIndices{{
    {0, 1, 2, -1},
    {7, 8, 9, 10},
    {11, 12, 13, 14},
    {15, 16, 17, 18},
    {19, 20, 21, 22},
    {27, 28, 29, -1},
}};
