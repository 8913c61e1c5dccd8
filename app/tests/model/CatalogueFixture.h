#pragma once
// Small effect catalogues for tests, written as the asset's JSON.
//
// `catalogue()` is a whole one: 16 categories with the indices 0 to 15 at
// their positions, IR at 6 with 20 algorithms (fxid 0x0A100000 + i) and
// CLONE at 11 with 10 (0x0F000000 + i); every other category c holds the
// algorithm "Model c" with fxid 0x100 + c (the fxid PresetBlockListBuilder
// gives slot c), whose parameters are:
//   0 "Time"   slider 0..1000 step 1, default 300, ID 0, "Sync" naming ID 1
//   1 "Sync"   switch 0..1, default 0, ID 1
//   2 "Mode"   list 0..3, default 1, ID 2
//   3 "Level"  slider -10..10 step 0.5, default 0, ID 3
// and a second algorithm "Other c" (fxid 0x200 + c, type "Vintage", one
// slider).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "runtime/Instance.h"

namespace zr::test {

using Json = nlohmann::ordered_json;

Json knobJson(const std::string& name, double id, double min, double max, double defaultValue, int widgetType,
              std::optional<int> sync = std::nullopt, std::optional<std::string> step = std::nullopt);
Json algorithmJson(const std::string& name, int fxid, const std::string& type, Json widgets);
Json categoryJson(const std::string& name, int index, Json algorithms);
Json catalogue();
// The catalogue without the category whose index is `index`.
Json catalogueWithout(int index);

// The instance's catalogue, its first load (of the bundled asset) over,
// then loaded from `json`; true when it read.
bool loadCatalogue(zr::Instance& instance, const Json& json);

}  // namespace zr::test
