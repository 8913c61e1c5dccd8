#include "model/ZrJsonForm.h"

#include <limits>

namespace zr::json {

namespace {

[[noreturn]] void fail(std::string_view key, std::string_view what) {
  throw ZrJsonFormError("\"" + std::string(key) + "\" " + std::string(what));
}

const Json& arrayOf(const Json& value, std::string_view key) {
  if (!value.is_array()) fail(key, "is not an array");
  return value;
}

}  // namespace

Json parseObject(std::string_view text, std::string_view what) {
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) throw ZrJsonFormError(std::string(what) + " is not JSON");
  if (!json.is_object()) throw ZrJsonFormError(std::string(what) + " is not a JSON object");
  return json;
}

namespace {

// The member, null included, or nullptr when it is missing.
const Json* findMember(const Json& object, std::string_view key) {
  if (!object.is_object()) throw ZrJsonFormError("the form holding \"" + std::string(key) + "\" is not an object");
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Missing fails; null gives nullptr.
const Json* presentMember(const Json& object, std::string_view key) {
  const Json* value = findMember(object, key);
  if (value == nullptr) fail(key, "is missing");
  return value->is_null() ? nullptr : value;
}

}  // namespace

const Json* memberOrNull(const Json& object, std::string_view key) {
  const Json* value = findMember(object, key);
  return value != nullptr && !value->is_null() ? value : nullptr;
}

const Json& member(const Json& object, std::string_view key) {
  const Json* value = memberOrNull(object, key);
  if (value == nullptr) fail(key, "is missing or null");
  return *value;
}

int intOf(const Json& value, std::string_view key) {
  if (!value.is_number_integer()) fail(key, "is not an integer");
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) fail(key, "is out of range");
  } else {
    const int64_t v = value.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) fail(key, "is out of range");
  }
  return value.get<int>();
}

double doubleOf(const Json& value, std::string_view key) {
  if (!value.is_number_float()) fail(key, "is not a number with a fraction");
  return value.get<double>();
}

std::vector<int> intListOf(const Json& value, std::string_view key) {
  std::vector<int> out;
  for (const Json& element : arrayOf(value, key)) out.push_back(intOf(element, key));
  return out;
}

std::vector<double> doubleListOf(const Json& value, std::string_view key) {
  std::vector<double> out;
  for (const Json& element : arrayOf(value, key)) out.push_back(doubleOf(element, key));
  return out;
}

std::vector<std::vector<int>> intRowsOf(const Json& value, std::string_view key) {
  std::vector<std::vector<int>> out;
  for (const Json& row : arrayOf(value, key)) out.push_back(intListOf(row, key));
  return out;
}

std::optional<int> optionalInt(const Json& object, std::string_view key) {
  const Json* value = memberOrNull(object, key);
  if (value == nullptr) return std::nullopt;
  return intOf(*value, key);
}

std::optional<std::vector<int>> nullableIntList(const Json& object, std::string_view key) {
  const Json* value = presentMember(object, key);
  if (value == nullptr) return std::nullopt;
  return intListOf(*value, key);
}

std::optional<std::vector<double>> nullableDoubleList(const Json& object, std::string_view key) {
  const Json* value = presentMember(object, key);
  if (value == nullptr) return std::nullopt;
  return doubleListOf(*value, key);
}

}  // namespace zr::json
