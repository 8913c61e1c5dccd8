#pragma once
// The six filters as the graph reads them from an EQ model.
//
// Thread safety: pure function; any thread.

#include "widgets/globalEQPainter/GlobalEQFilters.h"

class ZrGlobalEQModel;

GlobalEQFilters eqFiltersOf(const ZrGlobalEQModel& model);
