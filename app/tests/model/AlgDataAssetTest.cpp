// The effect catalogue asset as it is embedded, read as raw JSON: the fixed
// frame the device and the editor rely on (module order, user IR and clone
// slots, parameter addressing) and the rules that keep every parameter
// showable with its display key. Each fault names its place,
// category[position]/algorithm[position]/parameter[position].

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/AlgDataAsset.h"
#include "model/ValueDisplayKeys.h"

namespace {

using nlohmann::json;
using Kind = ValueDisplayRule::Kind;

// The position of each name is the category's module id, so the categories of the catalogue must
// appear in exactly this order, and the category at position N must carry "index" N.
const std::vector<std::string> kModuleTypes = {"DYN", "FREQ", "WAH", "DRV",   "AMP",    "CAB",   "IR",    "EQ",
                                               "MOD", "DLY",  "RVB", "CLONE", "FXLOOP", "FXSND", "FXRTN", "VOL"};
// These two positions point at "IR" and "CLONE" in kModuleTypes; their algorithms are fixed user
// slots, numbered from the fxid bases beside them.
constexpr int kIrCategory = 6;
constexpr int kIrSlots = 20;
constexpr int kIrFirstFxid = 0x0A100000;
constexpr int kCloneCategory = 11;
constexpr int kCloneSlots = 10;
constexpr int kCloneFirstFxid = 0x0F000000;
// The count applies per algorithm, and each parameter's "ID" must also equal its position, so IDs
// run 0..15 at most.
constexpr int kMaxParameters = 16;
// These are values of a parameter's "widgetType"; a parameter without an integer widgetType reads
// as 0, which is neither a switch nor a list.
constexpr int kSwitch = 1;
constexpr int kList = 2;
constexpr const char* kSwitchKey = "ValToStr_000";
// Grid positions are found by floating division, so a value counts as on the grid when its step
// count is within this distance of a whole number.
constexpr double kGridTolerance = 1e-6;

using Faults = std::vector<std::string>;

// Builds one segment of a fault's place, for example "DYN" and 0 give "DYN[0]"; segments are
// joined with '/' by walk.
std::string placeOf(const std::string& name, size_t position) { return name + "[" + std::to_string(position) + "]"; }

std::string textOf(const json& value, const char* key) {
  // Falls back to "?" when the value is not an object or the key is missing or not a string, so
  // places and comparisons never throw on malformed entries.
  return value.is_object() && value.contains(key) && value[key].is_string() ? value[key].get<std::string>() : "?";
}

// Visits every category, algorithm and parameter that has the shape to be
// walked; the schema check reports the ones that do not.
struct Walk {
  // Any of the three callbacks may be left empty and is then skipped; the parameter callback also
  // gets its algorithm so that checks can look at sibling parameters.
  std::function<void(const std::string& place, size_t position, const json& category)> category;
  std::function<void(const std::string& place, size_t position, const json& algorithm)> algorithm;
  std::function<void(const std::string& place, size_t position, const json& parameter, const json& algorithm)>
      parameter;
};

// Depth-first: a category's callback runs before its algorithms, and each algorithm's callback
// runs before its parameters. A callback still runs for an entry of the wrong shape, but walk does
// not descend into it.
void walk(const json& catalogue, const Walk& w) {
  if (!catalogue.is_object() || !catalogue.contains("Modules") || !catalogue["Modules"].is_array()) return;
  const json& modules = catalogue["Modules"];
  for (size_t c = 0; c < modules.size(); ++c) {
    const json& category = modules[c];
    const std::string categoryPlace = placeOf(textOf(category, "name"), c);
    if (w.category) w.category(categoryPlace, c, category);
    // A category without an "alg" array is visited but has no children to walk; checkSchema is the
    // check that reports it.
    if (!category.is_object() || !category.contains("alg") || !category["alg"].is_array()) continue;
    const json& algorithms = category["alg"];
    for (size_t a = 0; a < algorithms.size(); ++a) {
      const json& algorithm = algorithms[a];
      const std::string algorithmPlace = categoryPlace + "/" + placeOf(textOf(algorithm, "name"), a);
      if (w.algorithm) w.algorithm(algorithmPlace, a, algorithm);
      if (!algorithm.is_object() || !algorithm.contains("widget") || !algorithm["widget"].is_array()) continue;
      const json& parameters = algorithm["widget"];
      for (size_t p = 0; p < parameters.size(); ++p) {
        if (w.parameter) {
          w.parameter(algorithmPlace + "/" + placeOf(textOf(parameters[p], "name"), p), p, parameters[p], algorithm);
        }
      }
    }
  }
}

// Runs walk with only the category callback set.
void forEachCategory(const json& catalogue, decltype(Walk::category) visit) {
  Walk w;
  w.category = std::move(visit);
  walk(catalogue, w);
}

// Runs walk with only the parameter callback set.
void forEachParameter(const json& catalogue, decltype(Walk::parameter) visit) {
  Walk w;
  w.parameter = std::move(visit);
  walk(catalogue, w);
}

bool isDigits(std::string_view text) {
  // An empty text is rejected, so a sign or a point with nothing around it never passes as a
  // number.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An optional minus, digits, and optionally a point and more digits.
bool isDecimalText(std::string_view text) {
  // Only one leading minus is dropped, so "--1" fails. "1.", ".5" and "1e3" fail as well, because
  // both sides of the point must be non-empty digits.
  if (text.starts_with('-')) text.remove_prefix(1);
  const size_t point = text.find('.');
  // Without a point the whole rest must be digits, for example "-12" passes.
  if (point == std::string_view::npos) return isDigits(text);
  return isDigits(text.substr(0, point)) && isDigits(text.substr(point + 1));
}

bool isDisplayKey(std::string_view text) {
  constexpr std::string_view kPrefix = "ValToStr_";
  // Requires exactly three digits after the prefix, for example "ValToStr_000" passes while
  // "ValToStr_1" and "ValToStr_0001" do not.
  return text.size() == kPrefix.size() + 3 && text.starts_with(kPrefix) && isDigits(text.substr(kPrefix.size()));
}

// A number field of a parameter ("defaultValue", "min", "max", "step", "ID"),
// or nothing when it is not a decimal text; "step" defaults to 1.
std::optional<double> numberOf(const json& parameter, const char* key) {
  // Only a missing "step" gets the default of 1. Any other missing field gives nothing, and so
  // does a field that is present but held as a JSON number rather than a text.
  if (!parameter.contains(key)) return std::string(key) == "step" ? std::optional<double>(1.0) : std::nullopt;
  const json& value = parameter[key];
  if (!value.is_string() || !isDecimalText(value.get<std::string>())) return std::nullopt;
  // std::stod cannot fail here because the text has already passed isDecimalText.
  return std::stod(value.get<std::string>());
}

// The four numbers of a parameter, read together so that the range checks always work on the same
// parsed values.
struct Range {
  double min, max, value, step;
};

// Yields a Range only when all four fields parse; a parameter with any bad field is skipped by the
// range-based checks and reported by checkSchema instead.
std::optional<Range> rangeOf(const json& parameter) {
  const auto min = numberOf(parameter, "min");
  const auto max = numberOf(parameter, "max");
  const auto value = numberOf(parameter, "defaultValue");
  const auto step = numberOf(parameter, "step");
  if (!min || !max || !value || !step) return std::nullopt;
  return Range{*min, *max, *value, *step};
}

bool onGrid(double value, const Range& range) {
  // The number of steps from min to the value. For example, with min 0 and step 0.5, the value
  // 1.25 gives 2.5 steps, which is off the grid, while 1.5 gives 3 steps, which is on it.
  const double steps = (value - range.min) / range.step;
  return std::abs(steps - std::round(steps)) < kGridTolerance;
}

int widgetTypeOf(const json& parameter) {
  // A missing or non-integer widgetType gives 0; checkSchema reports such parameters separately.
  return parameter.contains("widgetType") && parameter["widgetType"].is_number_integer()
             ? parameter["widgetType"].get<int>()
             : 0;
}

const ValueDisplayRule* ruleOf(const json& parameter) {
  // The key is the parameter's "codeing" text, or "?" when that is missing. Callers treat a null
  // result as "no rule for this key" and skip rule-based checks.
  const std::string key = textOf(parameter, "codeing");
  return valueDisplayRule(QString::fromStdString(key));
}

std::string number(double value) {
  // std::to_string prints six decimals, so trailing zeros and then a bare point are trimmed. For
  // example, 4.05 becomes "4.050000" and then "4.05", and 100 becomes "100.000000", then "100.",
  // then "100".
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// --- The invariants, one function each. -----------------------------------

void checkSchema(const json& catalogue, Faults& faults) {
  // Without a "Modules" array nothing below can be walked, so this single fault stands for the
  // whole catalogue.
  if (!catalogue.is_object() || !catalogue.contains("Modules") || !catalogue["Modules"].is_array()) {
    faults.push_back("the catalogue: \"Modules\" is not an array");
    return;
  }
  const auto requireString = [&](const std::string& place, const json& object, const char* key) {
    if (!object.contains(key) || !object[key].is_string())
      faults.push_back(place + ": \"" + key + "\" is not a string");
  };
  Walk w;
  w.category = [&](const std::string& place, size_t, const json& category) {
    // A non-object entry gets one fault and its other fields are not examined; walk also does not
    // descend into it.
    if (!category.is_object()) return faults.push_back(place + ": not an object");
    requireString(place, category, "name");
    if (!category.contains("index") || !category["index"].is_number_integer()) {
      faults.push_back(place + ": \"index\" is not an integer");
    }
    if (!category.contains("alg") || !category["alg"].is_array()) faults.push_back(place + ": \"alg\" is not an array");
  };
  w.algorithm = [&](const std::string& place, size_t, const json& algorithm) {
    if (!algorithm.is_object()) return faults.push_back(place + ": not an object");
    for (const char* key : {"name", "type", "descriptionEN", "descriptionCN", "paraEN", "paraCN"}) {
      requireString(place, algorithm, key);
    }
    // textOf gives "?" for a missing name, so this fires only for a name that is present and
    // empty; a missing name is already reported by requireString.
    if (textOf(algorithm, "name").empty()) faults.push_back(place + ": empty name");
    const std::string type = textOf(algorithm, "type");
    // Only the outer characters are checked; surrounding blanks would make two otherwise equal
    // classifications count as different in checkClassifications.
    if (!type.empty() && (type.front() == ' ' || type.back() == ' ')) {
      faults.push_back(place + ": classification \"" + type + "\" has surrounding blanks");
    }
    if (!algorithm.contains("fxid") || !algorithm["fxid"].is_number_integer()) {
      faults.push_back(place + ": \"fxid\" is not an integer");
    }
    if (!algorithm.contains("widget") || !algorithm["widget"].is_array()) {
      faults.push_back(place + ": \"widget\" is not an array");
    }
  };
  w.parameter = [&](const std::string& place, size_t, const json& parameter, const json&) {
    if (!parameter.is_object()) return faults.push_back(place + ": not an object");
    requireString(place, parameter, "name");
    for (const char* key : {"defaultValue", "min", "max", "ID", "step"}) {
      // "step" may be absent because numberOf then defaults it to 1, but a "step" that is present
      // must parse like the other fields.
      const bool optional = std::string(key) == "step";
      if (optional && !parameter.contains(key)) continue;
      if (!numberOf(parameter, key)) faults.push_back(place + ": \"" + key + "\" is not a decimal number text");
    }
    if (!isDisplayKey(textOf(parameter, "codeing"))) {
      faults.push_back(place + ": \"codeing\" is not a \"ValToStr_\" key");
    }
    if (!parameter.contains("widgetType") || !parameter["widgetType"].is_number_integer()) {
      faults.push_back(place + ": \"widgetType\" is not an integer");
    }
    // "Sync" is optional; checkSyncLinks reads only integer values of it, so a present non-integer
    // would otherwise be ignored without a report.
    if (parameter.contains("Sync") && !parameter["Sync"].is_number_integer()) {
      faults.push_back(place + ": \"Sync\" is not an integer");
    }
    // "knobID" is optional but, when present, must be a text of decimal form.
    if (parameter.contains("knobID") &&
        !(parameter["knobID"].is_string() && isDecimalText(textOf(parameter, "knobID")))) {
      faults.push_back(place + ": \"knobID\" is not a decimal integer text");
    }
  };
  walk(catalogue, w);
}

void checkModuleTypes(const json& catalogue, Faults& faults) {
  if (!catalogue.contains("Modules") || !catalogue["Modules"].is_array()) return;
  const json& modules = catalogue["Modules"];
  // A count mismatch is reported once, and the names are still compared position by position for
  // as many positions as kModuleTypes has.
  if (modules.size() != kModuleTypes.size()) {
    faults.push_back("the catalogue: " + std::to_string(modules.size()) + " categories, not " +
                     std::to_string(kModuleTypes.size()));
  }
  forEachCategory(catalogue, [&](const std::string& place, size_t position, const json& category) {
    // Positions beyond the known list are not name-checked; the count fault above already covers
    // them.
    if (position < kModuleTypes.size() && textOf(category, "name") != kModuleTypes[position]) {
      faults.push_back(place + ": named other than \"" + kModuleTypes[position] + "\"");
    }
    // Comparing with json(position) lets the integer "index" match the category's place in the
    // array, so two swapped categories are caught by name as well as by index.
    if (category.contains("index") && category["index"] != json(position)) {
      faults.push_back(place + ": index " + category["index"].dump() + " is not its position");
    }
    // An empty "alg" array is reported here rather than by the schema check, which only asks that
    // "alg" be an array.
    if (category.contains("alg") && category["alg"].empty()) {
      faults.push_back(place + ": no algorithm");
    }
  });
}

void checkFxids(const json& catalogue, Faults& faults) {
  if (!catalogue.contains("Modules") || !catalogue["Modules"].is_array()) return;
  const json& modules = catalogue["Modules"];
  for (size_t c = 0; c < modules.size(); ++c) {
    if (!modules[c].is_object() || !modules[c].contains("alg") || !modules[c]["alg"].is_array()) continue;
    const std::string categoryPlace = placeOf(textOf(modules[c], "name"), c);
    const json& algorithms = modules[c]["alg"];
    // The user IR category must hold exactly kIrSlots algorithms and the user clone category
    // exactly kCloneSlots.
    if (c == kIrCategory && algorithms.size() != kIrSlots) {
      faults.push_back(categoryPlace + ": " + std::to_string(algorithms.size()) + " user IR algorithms, not 20");
    }
    if (c == kCloneCategory && algorithms.size() != kCloneSlots) {
      faults.push_back(categoryPlace + ": " + std::to_string(algorithms.size()) + " user clone algorithms, not 10");
    }
    // Every other category numbers its algorithms from 0. For example, AMP's algorithm at position
    // 1 must carry fxid 1, while clone slot 2 must carry kCloneFirstFxid plus 2.
    const int base = c == kIrCategory ? kIrFirstFxid : c == kCloneCategory ? kCloneFirstFxid : 0;
    for (size_t a = 0; a < algorithms.size(); ++a) {
      const json expected = base + static_cast<int>(a);
      // A missing fxid is left to checkSchema; only a present fxid that differs from the expected
      // value is reported here.
      if (algorithms[a].is_object() && algorithms[a].contains("fxid") && algorithms[a]["fxid"] != expected) {
        faults.push_back(categoryPlace + "/" + placeOf(textOf(algorithms[a], "name"), a) + ": fxid " +
                         algorithms[a]["fxid"].dump() + ", not " + expected.dump());
      }
    }
  }
}

void checkParameterAddressing(const json& catalogue, Faults& faults) {
  Walk w;
  w.algorithm = [&](const std::string& place, size_t, const json& algorithm) {
    // More than kMaxParameters widgets would need IDs beyond the addressable range, whatever the
    // IDs say.
    if (algorithm.contains("widget") && algorithm["widget"].size() > kMaxParameters) {
      faults.push_back(place + ": " + std::to_string(algorithm["widget"].size()) + " parameters, more than 16");
    }
  };
  w.parameter = [&](const std::string& place, size_t position, const json& parameter, const json&) {
    const auto id = numberOf(parameter, "ID");
    // An ID that does not parse is left to checkSchema; a parsed ID must equal the parameter's
    // index in "widget", for example the parameter at position 1 must carry ID "1".
    if (id && *id != static_cast<double>(position))
      faults.push_back(place + ": ID " + number(*id) + " is not its position");
  };
  walk(catalogue, w);
}

void checkRanges(const json& catalogue, Faults& faults) {
  forEachParameter(catalogue, [&](const std::string& place, size_t, const json& parameter, const json&) {
    const auto range = rangeOf(parameter);
    if (!range) return;
    // This is checked first because a zero step would make onGrid divide by zero; the checks that
    // follow are skipped for such a parameter.
    if (!(range->step > 0)) return faults.push_back(place + ": step is not positive");
    // With min above max the in-range and grid tests would be meaningless, so they are not run.
    if (range->min > range->max) return faults.push_back(place + ": min above max");
    if (range->value < range->min || range->value > range->max) {
      faults.push_back(place + ": default " + number(range->value) + " outside " + number(range->min) + ".." +
                       number(range->max));
    }
    if (!onGrid(range->value, *range)) {
      faults.push_back(place + ": default " + number(range->value) + " off the step grid");
    }
    // min is on the grid by construction (zero steps), so only the default and max are tested. A
    // max off the grid could never be reached by stepping from min.
    if (!onGrid(range->max, *range)) faults.push_back(place + ": max off the step grid");
  });
}

void checkSwitches(const json& catalogue, Faults& faults) {
  forEachParameter(catalogue, [&](const std::string& place, size_t, const json& parameter, const json&) {
    if (widgetTypeOf(parameter) != kSwitch) return;
    // The texts are compared exactly, so "0.0" or "1.00" fail even though they parse to the same
    // numbers.
    if (textOf(parameter, "min") != "0" || textOf(parameter, "max") != "1") {
      faults.push_back(place + ": a switch runs from \"0\" to \"1\"");
    }
    if (textOf(parameter, "codeing") != kSwitchKey) {
      faults.push_back(place + ": a switch shows with " + kSwitchKey);
    }
  });
}

// Every parameter on a label key stays inside its labels; a list, whose
// items are the shown texts, needs labels that the display side shows.
void checkLabels(const json& catalogue, Faults& faults) {
  forEachParameter(catalogue, [&](const std::string& place, size_t, const json& parameter, const json&) {
    const ValueDisplayRule* rule = ruleOf(parameter);
    // A rule counts as labelled only when it is a labels kind with at least one label.
    const bool labelled = rule != nullptr && rule->kind == Kind::labels && !rule->labels.isEmpty();
    // A list shows its items as texts, so it needs a labelled key that also has labelsShown set;
    // other widget types may use a label key without shown labels.
    if (widgetTypeOf(parameter) == kList && !(labelled && rule->labelsShown)) {
      return faults.push_back(place + ": a list on " + textOf(parameter, "codeing") + ", which shows no labels");
    }
    const auto range = rangeOf(parameter);
    if (!labelled || !range) return;
    const double first = rule->offset;
    // Labels cover the values offset through offset plus count minus one. For example, offset 0
    // with three labels allows 0..2, so a max of 3 is reported.
    const double last = rule->offset + rule->labels.size() - 1;
    // The range must be whole numbers stepped by exactly 1 so that every reachable value lands on
    // exactly one label.
    if (range->min < first || range->max > last || range->min != std::round(range->min) ||
        range->max != std::round(range->max) || range->step != 1) {
      faults.push_back(place + ": range " + number(range->min) + ".." + number(range->max) +
                       " is not whole labels inside " + number(first) + ".." + number(last));
    }
  });
}

// The value at which a key shows its word.
std::optional<double> markerOf(const ValueDisplayRule& rule) {
  // Only these three kinds have a distinguished value; every other kind has no marker, and
  // checkMarkers then skips the parameter.
  switch (rule.kind) {
    case Kind::marker:
      return rule.markerValue;
    case Kind::pan:
    case Kind::offAtZero:
      return 0.0;
    default:
      return std::nullopt;
  }
}

void checkMarkers(const json& catalogue, Faults& faults) {
  forEachParameter(catalogue, [&](const std::string& place, size_t, const json& parameter, const json&) {
    const ValueDisplayRule* rule = ruleOf(parameter);
    const auto range = rangeOf(parameter);
    if (rule == nullptr || !range) return;
    const auto marker = markerOf(*rule);
    if (!marker) return;
    // The marker must be reachable: inside min..max and on the step grid from min. For example, a
    // low cut with min raised above its marker can never show that word.
    if (*marker < range->min || *marker > range->max || !onGrid(*marker, *range)) {
      faults.push_back(place + ": the range never reaches the marker " + number(*marker) + " of " +
                       textOf(parameter, "codeing"));
    }
  });
}

void checkCurves(const json& catalogue, Faults& faults) {
  forEachParameter(catalogue, [&](const std::string& place, size_t, const json& parameter, const json&) {
    const ValueDisplayRule* rule = ruleOf(parameter);
    const auto range = rangeOf(parameter);
    if (rule == nullptr || rule->kind != Kind::curve || !range) return;
    // The range the curve expects runs from 0 to k divided by rate, rounded to a whole number. The
    // test case for ValToStr_208 expects this to be 100.
    const double end = std::round(rule->k / rule->rate);
    // Both ends must match exactly; a range that is shorter or longer than the curve is reported.
    if (range->min != 0 || range->max != end) {
      faults.push_back(place + ": the curve " + textOf(parameter, "codeing") + " runs over 0.." + number(end) +
                       ", not " + number(range->min) + ".." + number(range->max));
    }
  });
}

void checkEveryKeyUsed(const json& catalogue, Faults& faults) {
  std::set<std::string> used;
  forEachParameter(catalogue, [&](const std::string&, size_t, const json& parameter, const json&) {
    // Every parameter's key is collected, including "?" for a missing one, which can never match a
    // rule key.
    used.insert(textOf(parameter, "codeing"));
  });
  // Every rule in the display table must be used by at least one parameter; a key used only by a
  // parameter that is broken elsewhere still counts as used.
  for (const ValueDisplayRule& rule : valueDisplayRules()) {
    if (used.count(rule.key.toStdString()) == 0)
      faults.push_back("the catalogue: " + rule.key.toStdString() + " unused");
  }
}

void checkClassifications(const json& catalogue, Faults& faults) {
  bool found = false;
  forEachCategory(catalogue, [&](const std::string&, size_t, const json& category) {
    std::set<std::string> types;
    if (category.contains("alg")) {
      for (const json& algorithm : category["alg"]) {
        // Empty classifications are ignored, so blanking every type leaves no category with more
        // than one.
        if (!textOf(algorithm, "type").empty()) types.insert(textOf(algorithm, "type"));
      }
    }
    // The check passes as soon as any single category has two or more distinct non-empty types.
    found = found || types.size() > 1;
  });
  if (!found) faults.push_back("the catalogue: no category has several classifications");
}

// A link is written on the dependent parameter and names the ID of one
// switch of its algorithm; a switch serves one dependent.
void checkSyncLinks(const json& catalogue, Faults& faults) {
  // The key is the algorithm's place joined to the switch ID with '#', so equal switch IDs in
  // different algorithms never collide.
  std::map<std::string, std::string> switchUsers;  // algorithm place + switch ID -> dependent place
  forEachParameter(catalogue, [&](const std::string& place, size_t, const json& parameter, const json& algorithm) {
    if (!parameter.contains("Sync") || !parameter["Sync"].is_number_integer()) return;
    const int sync = parameter["Sync"].get<int>();
    // A negative Sync means the parameter has no link.
    if (sync < 0) return;
    if (widgetTypeOf(parameter) == kSwitch) {
      return faults.push_back(place + ": a switch carries the link; its dependent should");
    }
    const json* target = nullptr;
    // The target is looked up among the same algorithm's parameters by parsed ID; optional<double>
    // comparison matches only when that ID parses.
    for (const json& other : algorithm["widget"]) {
      if (numberOf(other, "ID") == std::optional<double>(sync)) {
        target = &other;
        break;
      }
    }
    if (target == nullptr || widgetTypeOf(*target) != kSwitch) {
      return faults.push_back(place + ": Sync " + std::to_string(sync) + " names no switch's ID");
    }
    // Stripping the last '/' segment drops the parameter's own part of the place and leaves the
    // algorithm's place.
    const std::string algorithmPlace = place.substr(0, place.rfind('/'));
    const std::string key = algorithmPlace + "#" + std::to_string(sync);
    // emplace keeps the first dependent, so a second dependent on the same switch is reported
    // together with the place of the one already recorded.
    if (!switchUsers.emplace(key, place).second) {
      faults.push_back(place + ": switch " + std::to_string(sync) + " already serves " + switchUsers[key]);
    }
  });
}

Faults allFaults(const json& catalogue) {
  Faults faults;
  // All checks write into one list; each check guards its own input, so a catalogue broken in one
  // way can still be checked for the others.
  for (auto check : {checkSchema, checkModuleTypes, checkFxids, checkParameterAddressing, checkRanges, checkSwitches,
                     checkLabels, checkMarkers, checkCurves, checkEveryKeyUsed, checkClassifications, checkSyncLinks}) {
    check(catalogue, faults);
  }
  return faults;
}

std::string joined(const Faults& faults) {
  std::string text;
  // Each fault goes on its own indented line, so it reads as a list after the failure message.
  for (const std::string& fault : faults) text += "\n  " + fault;
  return text;
}

const json& embeddedCatalogue() {
  // The asset is read and parsed once per test run, on first use. A failed read gives a null JSON
  // value, and a parse error gives a discarded value; either then fails checkSchema's object test.
  static const json catalogue = [] {
    const zr::AssetLoader::Result asset = zr::readAlgDataAsset(zr::AssetLoader::bundled());
    if (!asset.ok()) return json();
    // With allow_exceptions set to false, bad JSON produces a discarded value instead of throwing.
    return json::parse(asset.data.constData(), asset.data.constData() + asset.data.size(), nullptr, false);
  }();
  return catalogue;
}

// --- The embedded asset. ----------------------------------------------------

TEST(AlgDataAsset, IsEmbeddedAndReadsAsJson) {
  // This test reports a load error or a parse failure directly, which the invariant tests would
  // otherwise only show as a missing "Modules".
  const zr::AssetLoader::Result asset = zr::readAlgDataAsset(zr::AssetLoader::bundled());
  // ASSERT stops the test here, so the parse below never runs on data that failed to load.
  ASSERT_TRUE(asset.ok()) << asset.error.toStdString();
  EXPECT_FALSE(
      json::parse(asset.data.constData(), asset.data.constData() + asset.data.size(), nullptr, false).is_discarded());
}

// name completes the failure message "The catalogue <name>:", and check is one of the invariant
// functions above.
struct Invariant {
  const char* name;
  void (*check)(const json&, Faults&);
};

TEST(AlgDataAsset, KeepsEveryInvariant) {
  // The size of the rule table is fixed at 155, so adding or removing a display key fails this
  // test until the count here is changed too.
  ASSERT_EQ(valueDisplayRules().size(), 155u);
  const Invariant invariants[] = {
      {"follows the schema", checkSchema},
      {"holds the 16 module types in module-id order", checkModuleTypes},
      {"numbers algorithms by position, user IR and clone slots from their bases", checkFxids},
      {"addresses at most 16 parameters by position", checkParameterAddressing},
      {"keeps defaults in range on the step grid", checkRanges},
      {"runs switches 0..1 on the off/on key", checkSwitches},
      {"keeps labelled values inside their labels", checkLabels},
      {"lets marker keys reach their marker", checkMarkers},
      {"runs curves over their whole input", checkCurves},
      {"uses every display key", checkEveryKeyUsed},
      {"gives one category several classifications", checkClassifications},
      {"links tempo sync from a dependent to one switch", checkSyncLinks},
  };
  // Each invariant gets its own fault list, so a failure names the invariant that broke and lists
  // only its faults.
  for (const Invariant& invariant : invariants) {
    Faults faults;
    invariant.check(embeddedCatalogue(), faults);
    EXPECT_TRUE(faults.empty()) << "The catalogue " << invariant.name << ":" << joined(faults);
  }
}

// --- The checks themselves: a broken copy names what broke and where. -------

json& parameterOf(json& catalogue, size_t category, const std::string& algorithm, const std::string& parameter) {
  // Returns the first parameter with the given name in the first algorithm of that name that has
  // it; the category is chosen by position.
  for (json& alg : catalogue["Modules"][category]["alg"]) {
    if (alg["name"] != algorithm) continue;
    for (json& widget : alg["widget"]) {
      if (widget["name"] == parameter) return widget;
    }
  }
  // The exception fails the test when a case names a parameter the catalogue does not have.
  throw std::runtime_error("no parameter " + algorithm + "/" + parameter + " in the catalogue");
}

// what describes the breakage, breakIt changes a copy of the catalogue, and fault is the exact
// text that allFaults must then produce.
struct Breakage {
  const char* what;
  std::function<void(json&)> breakIt;
  const char* fault;
};

TEST(AlgDataAssetChecks, NameThePlaceOfEveryBrokenInvariant) {
  const Breakage cases[] = {
      {"a number field holding a number", [](json& c) { parameterOf(c, 0, "Studio Squeeze", "Ratio")["min"] = 1; },
       "DYN[0]/Studio Squeeze[0]/Ratio[1]: \"min\" is not a decimal number text"},
      {"two categories swapped", [](json& c) { std::swap(c["Modules"][13], c["Modules"][14]); },
       "FXRTN[13]: named other than \"FXSND\""},
      {"a user IR slot missing", [](json& c) { c["Modules"][kIrCategory]["alg"].erase(19); },
       "IR[6]: 19 user IR algorithms, not 20"},
      {"a user clone slot numbered from 0", [](json& c) { c["Modules"][kCloneCategory]["alg"][2]["fxid"] = 2; },
       "CLONE[11]/Clone 03[2]: fxid 2, not 251658242"},
      {"an algorithm numbered out of order", [](json& c) { c["Modules"][4]["alg"][1]["fxid"] = 7; },
       "AMP[4]/Harbor Clean[1]: fxid 7, not 1"},
      {"an ID that is not the position", [](json& c) { parameterOf(c, 0, "Studio Squeeze", "Ratio")["ID"] = "2"; },
       "DYN[0]/Studio Squeeze[0]/Ratio[1]: ID 2 is not its position"},
      {"a seventeenth parameter",
       [](json& c) {
         // The seventeenth widget is a copy of the sixteenth, given ID "16" so that it matches its
         // own position and only the count is at fault.
         json& widgets = c["Modules"][7]["alg"][2]["widget"];
         json extra = widgets[15];
         extra["ID"] = "16";
         widgets.push_back(extra);
       },
       "EQ[7]/Quad Parametric[2]: 17 parameters, more than 16"},
      {"a default off the step grid",
       [](json& c) { parameterOf(c, 0, "Studio Squeeze", "Ratio")["defaultValue"] = "4.05"; },
       "DYN[0]/Studio Squeeze[0]/Ratio[1]: default 4.05 off the step grid"},
      {"a default outside the range",
       [](json& c) { parameterOf(c, 4, "Meadow Clean", "Gain")["defaultValue"] = "101"; },
       "AMP[4]/Meadow Clean[0]/Gain[0]: default 101 outside 0..100"},
      {"a switch on a label key of its own",
       [](json& c) { parameterOf(c, 4, "Meadow Clean", "Bright")["codeing"] = "ValToStr_002"; },
       "AMP[4]/Meadow Clean[0]/Bright[7]: a switch shows with ValToStr_000"},
      {"a list past its labels", [](json& c) { parameterOf(c, 0, "Studio Squeeze", "Character")["max"] = "3"; },
       "DYN[0]/Studio Squeeze[0]/Character[5]: range 0..3 is not whole labels inside 0..2"},
      {"a list on a key without labels",
       [](json& c) { parameterOf(c, 0, "Studio Squeeze", "Character")["codeing"] = "ValToStr_021"; },
       "DYN[0]/Studio Squeeze[0]/Character[5]: a list on ValToStr_021, which shows no labels"},
      {"a low cut that never shows \"Off\"", [](json& c) { parameterOf(c, 5, "Slate 4x12", "Low Cut")["min"] = "20"; },
       "CAB[5]/Slate 4x12[5]/Low Cut[3]: the range never reaches the marker 19 of ValToStr_022"},
      {"a curve cut short", [](json& c) { parameterOf(c, 10, "Oak Hall", "Decay")["max"] = "99"; },
       "RVB[10]/Oak Hall[2]/Decay[0]: the curve ValToStr_208 runs over 0..100, not 0..99"},
      {"a key left unused", [](json& c) { parameterOf(c, 8, "Drift Phaser", "Stages")["codeing"] = "ValToStr_021"; },
       "the catalogue: ValToStr_216 unused"},
      {"no classifications",
       [](json& c) {
         // Blanking every classification leaves every category with no non-empty type.
         for (json& category : c["Modules"]) {
           for (json& algorithm : category["alg"]) algorithm["type"] = "";
         }
       },
       "the catalogue: no category has several classifications"},
      {"a link naming a slider", [](json& c) { parameterOf(c, 8, "Silk Chorus", "Rate")["Sync"] = 1; },
       "MOD[8]/Silk Chorus[0]/Rate[0]: Sync 1 names no switch's ID"},
      {"a link written on the switch",
       [](json& c) {
         // The link is taken off the dependent and put on the switch with Sync 0, so the only link
         // left in the algorithm sits on a switch.
         parameterOf(c, 8, "Silk Chorus", "Rate").erase("Sync");
         parameterOf(c, 8, "Silk Chorus", "Sync")["Sync"] = 0;
       },
       "MOD[8]/Silk Chorus[0]/Sync[5]: a switch carries the link; its dependent should"},
      {"two dependents on one switch", [](json& c) { parameterOf(c, 9, "Clearline Digital", "Feedback")["Sync"] = 4; },
       "DLY[9]/Clearline Digital[0]/Feedback[1]: switch 4 already serves DLY[9]/Clearline Digital[0]/Time[0]"},
  };
  // Each case starts from a fresh copy of the catalogue, so one breakage never carries into the
  // next case.
  for (const Breakage& c : cases) {
    json broken = embeddedCatalogue();
    c.breakIt(broken);
    // Other faults may come out alongside the expected one; the case only requires that its exact
    // text be among them.
    const Faults faults = allFaults(broken);
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
        << c.what << ": expected \"" << c.fault << "\" among:" << joined(faults);
  }
}

}  // namespace
