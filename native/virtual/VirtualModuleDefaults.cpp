/*
 * Looks up catalogue defaults by a linear scan of a compile-time table of (module, algorithm,
 * parameter ID, value) rows; moduleDefaults and knowsModule are both built on modelParameters, so
 * every call walks the whole table.
 */
#include "virtual/VirtualModuleDefaults.h"

#include <algorithm>

namespace zr::virt {

namespace {

struct ParameterDefault {
  int module;
  std::int32_t algorithm;
  int id;
  float value;
};

constexpr ParameterDefault kParameterDefaults[] = {
#include "virtual/ModuleDefaultsTable.inc"
};

}  // namespace

std::vector<std::pair<int, float>> modelParameters(int module, std::int32_t algorithm) {
  std::vector<std::pair<int, float>> parameters;
  for (const ParameterDefault& p : kParameterDefaults) {
    if (p.module == module && p.algorithm == algorithm) parameters.emplace_back(p.id, p.value);
  }
  return parameters;
}

std::vector<float> moduleDefaults(int module, std::int32_t algorithm, int count) {
  // A negative count gives an empty vector rather than a huge size; IDs outside 0 to count - 1 are
  // dropped below, and a repeated ID keeps the value of the later row.
  std::vector<float> values(static_cast<std::size_t>(std::max(count, 0)), 0.0F);
  for (const auto& [id, value] : modelParameters(module, algorithm)) {
    if (id >= 0 && id < count) values[static_cast<std::size_t>(id)] = value;
  }
  return values;
}

bool knowsModule(int module, std::int32_t algorithm) { return !modelParameters(module, algorithm).empty(); }

}  // namespace zr::virt
