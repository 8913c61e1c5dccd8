#include "virtual/VirtualModuleDefaults.h"

#include <algorithm>
#include <iterator>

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

template <typename Visit>
void forEachParameter(int module, std::int32_t algorithm, Visit visit) {
  for (const ParameterDefault& p : kParameterDefaults) {
    if (p.module == module && p.algorithm == algorithm) visit(p);
  }
}

}  // namespace

std::vector<float> moduleDefaults(int module, std::int32_t algorithm, int count) {
  std::vector<float> values(static_cast<std::size_t>(std::max(count, 0)), 0.0F);
  forEachParameter(module, algorithm, [&](const ParameterDefault& p) {
    if (p.id >= 0 && p.id < count) values[static_cast<std::size_t>(p.id)] = p.value;
  });
  return values;
}

bool knowsModule(int module, std::int32_t algorithm) {
  return std::any_of(std::begin(kParameterDefaults), std::end(kParameterDefaults),
                     [&](const ParameterDefault& p) { return p.module == module && p.algorithm == algorithm; });
}

}  // namespace zr::virt
