/*
 * Reads the catalogue JSON into a fresh list of categories, each holding its algorithms and each
 * algorithm its parameters, built top-down by parse, readAlgorithm and readKnob. Every field goes
 * through small checked readers (member, array, text, integer, decimal) that take a path string
 * such as Modules[2]."alg"[0] and throw CatalogueFault with it on the first mismatch. parse
 * catches only that exception type and turns it into the error text with no categories, so a
 * partial read never reaches the caller. After an algorithm's parameters are read, pairSyncLinks
 * rewrites their Sync values in place.
 */
#include "model/ZrCatalogueParser.h"

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "model/NumberText.h"

namespace {

using Json = nlohmann::json;

// A fault at one place of the asset; the message is complete.
class CatalogueFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every fault message is the path, then the cause, for example Modules[0]."name": missing.
[[noreturn]] void fault(const std::string& where, const std::string& what) { throw CatalogueFault(where + ": " + what); }

// Extends a path with a quoted key: at("Modules[1]", "alg") gives Modules[1]."alg".
std::string at(const std::string& where, const char* key) { return where + ".\"" + key + "\""; }

// Extends a path with an array position: Modules[1]."alg" and 0 give Modules[1]."alg"[0].
std::string at(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

// Throws rather than returning null, so every required key reports its full path when absent; a
// key present with a JSON null is returned and left to the caller's type check.
const Json& member(const Json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) fault(at(where, key), "missing");
  return *it;
}

// Used for optional keys: null when absent, so the caller picks a default; a present value is
// still type-checked by whatever reads it.
const Json* optionalMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& array(const Json& object, const char* key, const std::string& where) {
  const Json& value = member(object, key, where);
  if (!value.is_array()) fault(at(where, key), "not an array");
  return value;
}

// Converts from UTF-8 with the explicit byte length, so an embedded NUL byte does not cut the text
// short.
QString text(const Json& value, const std::string& where) {
  if (!value.is_string()) fault(where, "not a text");
  const std::string& utf8 = value.get_ref<const std::string&>();
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString text(const Json& object, const char* key, const std::string& where) {
  return text(member(object, key, where), at(where, key));
}

// Accepts only JSON integers, so 3.0 or "3" faults. Widening through long double lets unsigned and
// signed 64-bit values be compared with the int range without wrap-around: 4294967296 faults
// instead of becoming 0.
int integer(const Json& value, const std::string& where) {
  if (!value.is_number_integer()) fault(where, "not an integer");
  const auto number = value.is_number_unsigned() ? static_cast<long double>(value.get<uint64_t>())
                                                 : static_cast<long double>(value.get<int64_t>());
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    fault(where, "out of range");
  }
  return static_cast<int>(number);
}

// Decimals are stored as JSON strings, not numbers: a JSON number such as 1.5 faults as not a
// text, and parseNumber decides whether the text reads.
double decimal(const Json& value, const std::string& where) {
  const QString number = text(value, where);
  const std::optional<double> parsed = parseNumber(number);
  if (!parsed) fault(where, "Invalid double \"" + number.toStdString() + "\"");
  return *parsed;
}

// "index": whatever its JSON type, its text form must be a decimal integer.
int categoryIndex(const Json& value, const std::string& where) {
  // A number's text form is its JSON text: 6 reads, 6.0 does not.
  const QString form = QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
  // The range check keeps the cast below from wrapping: "3000000000" faults instead of becoming
  // negative.
  const std::optional<int64_t> parsed = parseWholeNumber(form);
  if (!parsed || *parsed < std::numeric_limits<int>::min() || *parsed > std::numeric_limits<int>::max()) {
    fault(where, "Invalid integer \"" + form.toStdString() + "\"");
  }
  return static_cast<int>(*parsed);
}

// The range is checked before truncation: 2147483647.5 faults even though its truncation would
// fit, and -0.5 gives 0.
int truncatedId(double value, const std::string& where) {
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    fault(where, "out of range");
  }
  return static_cast<int>(std::trunc(value));
}

// Builds one parameter; moduleName and moduleIndex come from the enclosing category, and position,
// the index within the widget array, becomes knobIndex, which pairSyncLinks may later store in a
// switch's Sync.
std::shared_ptr<ZrKnobModel> readKnob(const Json& json, const ZrModuleCategory& category, int moduleIndex,
                                      int position, const std::string& where) {
  if (!json.is_object()) fault(where, "not an object");
  auto knob = std::make_shared<ZrKnobModel>();
  knob->name = text(json, "name", where);
  knob->moduleName = category.name;
  knob->moduleIndex = moduleIndex;
  knob->knobIndex = position;
  knob->defaultValue = decimal(member(json, "defaultValue", where), at(where, "defaultValue"));
  knob->min = decimal(member(json, "min", where), at(where, "min"));
  knob->max = decimal(member(json, "max", where), at(where, "max"));
  knob->codeing = text(json, "codeing", where);
  // Not used, but its kind is part of the schema.
  if (const Json* knobId = optionalMember(json, "knobID")) static_cast<void>(text(*knobId, at(where, "knobID")));
  // ID is decimal text truncated toward zero: "12.9" gives 12.
  knob->ID = truncatedId(decimal(member(json, "ID", where), at(where, "ID")), at(where, "ID"));
  const Json* step = optionalMember(json, "step");
  knob->step = step != nullptr ? decimal(*step, at(where, "step")) : 1.0;
  knob->widgetType = integer(member(json, "widgetType", where), at(where, "widgetType"));
  const Json* sync = optionalMember(json, "Sync");
  // -1 means no sync link; pairSyncLinks skips negative values.
  knob->Sync = sync != nullptr ? integer(*sync, at(where, "Sync")) : -1;
  // The orig* copies are taken after the defaults above apply, so a missing step leaves origStep
  // at 1.0.
  knob->origStep = knob->step;
  knob->origDefaultValue = knob->defaultValue;
  knob->origCodeing = knob->codeing;
  knob->origMin = knob->min;
  knob->origMax = knob->max;
  return knob;
}

// The dependent names its switch's ID in "Sync"; after pairing the switch
// holds the dependent's position and the dependent -1.
void pairSyncLinks(ZrAlgorithmModel& algorithm) {
  // Example: the parameter at position 3 has Sync 7 and another parameter has ID 7; the latter
  // gets Sync 3 and the former -1. A dependent with no matching ID keeps its Sync unchanged.
  for (const auto& dependent : algorithm.knobList) {
    if (dependent->Sync < 0) continue;
    for (const auto& sw : algorithm.knobList) {
      // Once paired, a switch's Sync holds a position rather than an ID; its flag stops the outer
      // loop from treating that position as an ID to match, and stops a switch from taking a
      // second dependent.
      if (dependent->syncPaired || sw->syncPaired || dependent->Sync != sw->ID) continue;
      sw->Sync = dependent->knobIndex;
      dependent->Sync = -1;
      sw->syncPaired = true;
      dependent->syncPaired = true;
    }
  }
}

// Reads the algorithm's texts, then its widget array in order, passing the category so every
// parameter carries the category's name.
std::shared_ptr<ZrAlgorithmModel> readAlgorithm(const Json& json, const ZrModuleCategory& category, int moduleIndex,
                                                const std::string& where) {
  if (!json.is_object()) fault(where, "not an object");
  auto algorithm = std::make_shared<ZrAlgorithmModel>();
  algorithm->name = text(json, "name", where);
  algorithm->fxid = integer(member(json, "fxid", where), at(where, "fxid"));
  algorithm->type = text(json, "type", where).trimmed();
  algorithm->descriptionEN = text(json, "descriptionEN", where);
  algorithm->descriptionCN = text(json, "descriptionCN", where);
  algorithm->paraCN = text(json, "paraCN", where);
  algorithm->paraEN = text(json, "paraEN", where);
  const Json& widgets = array(json, "widget", where);
  algorithm->knobList.reserve(widgets.size());
  for (std::size_t k = 0; k < widgets.size(); ++k) {
    algorithm->knobList.push_back(
        readKnob(widgets[k], category, moduleIndex, static_cast<int>(k), at(at(where, "widget"), k)));
  }
  // Pairing waits until the whole widget list is read, because a dependent may name a switch that
  // comes later in the list.
  pairSyncLinks(*algorithm);
  return algorithm;
}

}  // namespace

ZrCatalogueParser::Result ZrCatalogueParser::parse(QByteArrayView jsonText) {
  const Json document = Json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
  // Malformed JSON gives no categories and this fixed message, with no position.
  if (document.is_discarded()) return {{}, QStringLiteral("alg_data.json is not JSON")};
  try {
    if (!document.is_object()) fault("alg_data.json", "not an object");
    const Json& modules = array(document, "Modules", "alg_data.json");
    ZrCategoryList categories;
    categories.reserve(modules.size());
    for (std::size_t i = 0; i < modules.size(); ++i) {
      // Paths start at Modules, so a fault reads as Modules[2]."alg"[0]."name": missing.
      const std::string where = at(std::string("Modules"), i);
      const Json& json = modules[i];
      if (!json.is_object()) fault(where, "not an object");
      auto category = std::make_shared<ZrModuleCategory>();
      category->name = text(json, "name", where);
      category->index = categoryIndex(member(json, "index", where), at(where, "index"));
      const Json& algorithms = array(json, "alg", where);
      category->algList->reserve(algorithms.size());
      for (std::size_t a = 0; a < algorithms.size(); ++a) {
        category->algList->push_back(
            readAlgorithm(algorithms[a], *category, static_cast<int>(i), at(at(where, "alg"), a)));
      }
      categories.push_back(std::move(category));
    }
    // An empty error makes Result::ok() true.
    return {std::move(categories), {}};
  } catch (const CatalogueFault& error) {
    // Categories read before the fault are discarded, so the caller gets all or nothing.
    return {{}, QString::fromStdString(error.what())};
  }
}
