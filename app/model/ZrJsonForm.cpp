/*
 * Implements the strict readers. Every check either returns the value or calls fail, which throws
 * ZrJsonFormError with the message "\"key\" what". Lookups go through findMember, which tells a
 * missing member (nullptr) from a null one. memberOrNull, member and optionalInt treat null like
 * missing, while presentMember, behind the nullable lists, fails when the member is missing but
 * reads null as absent. The list readers check for an array and then apply the scalar reader to
 * each element under the list's key.
 */
#include "model/ZrJsonForm.h"

#include <limits>
#include <string>

namespace zr::json {

namespace {

[[noreturn]] void fail(std::string_view key, std::string_view what) {
  throw ZrJsonFormError("\"" + std::string(key) + "\" " + std::string(what));
}

// Element errors from the list readers carry the list's key, not the element's position.
const Json& arrayOf(const Json& value, std::string_view key) {
  if (!value.is_array()) fail(key, "is not an array");
  return value;
}

// The member, null included, or nullptr when it is missing.
const Json* findMember(const Json& object, std::string_view key) {
  // The message names the key that was looked for, because the container itself has no name here.
  if (!object.is_object()) fail(key, "is in something that is not an object");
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

Json parseObject(std::string_view text, std::string_view what) {
  // No callback and no exceptions: bad text yields a discarded value rather than nlohmann's parse
  // exception, so only ZrJsonFormError leaves this function.
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) throw ZrJsonFormError(std::string(what) + " is not JSON");
  if (!json.is_object()) throw ZrJsonFormError(std::string(what) + " is not a JSON object");
  return json;
}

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
  // nlohmann stores non-negative integers as unsigned, so both kinds are checked before get<int>.
  // 3000000000 fails (above INT_MAX), -5 passes, and no value is narrowed by wrapping.
  const bool fits = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                        : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                              value.get<int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) fail(key, "is out of range");
  return value.get<int>();
}

double doubleOf(const Json& value, std::string_view key) {
  // Only numbers written with a fraction or exponent pass: 20 is rejected, 20.0 and 2e1 are
  // accepted.
  if (!value.is_number_float()) fail(key, "is not a number with a fraction");
  return value.get<double>();
}

std::vector<int> intListOf(const Json& value, std::string_view key) {
  std::vector<int> out;
  // An empty array gives an empty vector; no length is compared with the fields' defaults.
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
  // Each row must itself be an array of integers; rows may differ in length.
  for (const Json& row : arrayOf(value, key)) out.push_back(intListOf(row, key));
  return out;
}

// Missing or null gives nullopt, but a present non-integer still throws.
std::optional<int> optionalInt(const Json& object, std::string_view key) {
  const Json* value = memberOrNull(object, key);
  if (value == nullptr) return std::nullopt;
  return intOf(*value, key);
}

std::optional<std::vector<int>> nullableIntList(const Json& object, std::string_view key) {
  // Unlike optionalInt, a missing key fails here; only an explicit null reads as absent.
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
