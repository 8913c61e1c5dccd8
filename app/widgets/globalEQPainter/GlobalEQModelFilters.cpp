/*
 * Copies each of the six filters' switch, frequency, Q and gain from the EQ model into the graph's
 * plain values, in position order. The curve and handle code then work without the model.
 */
#include "widgets/globalEQPainter/GlobalEQModelFilters.h"

#include "model/ZrGlobalEQModel.h"

GlobalEQFilters eqFiltersOf(const ZrGlobalEQModel& m) {
  GlobalEQFilters filters;
  // The model has no gain for the cuts, so 0 is stored, the same value the curve evaluates them
  // with.
  filters.filter[kEqLowCut] = {m.globalEQLowCutSwitch, m.globalEQLowCutFreq, m.globalEQLowCutQ, 0.0};
  filters.filter[kEqBand1] = {m.globalEQBand1Switch, m.globalEQBand1Freq, m.globalEQBand1Q, m.globalEQBand1Gain};
  filters.filter[kEqBand2] = {m.globalEQBand2Switch, m.globalEQBand2Freq, m.globalEQBand2Q, m.globalEQBand2Gain};
  filters.filter[kEqBand3] = {m.globalEQBand3Switch, m.globalEQBand3Freq, m.globalEQBand3Q, m.globalEQBand3Gain};
  filters.filter[kEqBand4] = {m.globalEQBand4Switch, m.globalEQBand4Freq, m.globalEQBand4Q, m.globalEQBand4Gain};
  filters.filter[kEqHighCut] = {m.globalEQHighCutSwitch, m.globalEQHighCutFreq, m.globalEQHighCutQ, 0.0};
  return filters;
}
