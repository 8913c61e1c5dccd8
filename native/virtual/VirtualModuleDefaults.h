#pragma once
// The parameter defaults of every model the effect catalogue lists, as the
// device itself holds them: a module placed on the device starts at these
// values. The table is made from the application's catalogue asset at build
// time (ModuleDefaultsTable.cmake), so device and editor cannot disagree.
//
// Pure functions; callable from any thread.

#include <cstdint>
#include <utility>
#include <vector>

namespace zr::virt {

// The parameters the catalogue gives a model, as (ID, default) pairs; none
// for a model it does not know.
std::vector<std::pair<int, float>> modelParameters(int module, std::int32_t algorithm);

// The `count` parameter values of a module in a fresh slot, by parameter ID
// (a preset's scene keeps a slot's values by ID); zeros where the catalogue
// names no parameter, all zeros for a model it does not know.
std::vector<float> moduleDefaults(int module, std::int32_t algorithm, int count);

// Whether the catalogue knows the model.
bool knowsModule(int module, std::int32_t algorithm);

}  // namespace zr::virt
