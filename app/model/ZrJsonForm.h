#pragma once
// Strict reading of the models' JSON forms (preset, global settings, EQ),
// kept in nlohmann's ordered_json so that key order and the difference
// between 20 and 20.0 survive: an integer field takes only a JSON integer
// that fits an int, a fraction field only a JSON number written with a
// fraction or an exponent. Every reader throws ZrJsonFormError naming the
// key and what was wrong, so a form reads whole or not at all.
//
// Threads: pure functions; any thread.

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

class ZrJsonFormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace zr::json {

using Json = nlohmann::ordered_json;

// The object `text` holds; ZrJsonFormError when it is not JSON or not an
// object. `what` names the text in the message.
Json parseObject(std::string_view text, std::string_view what);
// Member `key` of `object`, which must be an object; missing or null fails.
const Json& member(const Json& object, std::string_view key);
// The member, or null when missing or null.
const Json* memberOrNull(const Json& object, std::string_view key);

// One value, `key` naming it in the message.
int intOf(const Json& value, std::string_view key);
double doubleOf(const Json& value, std::string_view key);
std::vector<int> intListOf(const Json& value, std::string_view key);
std::vector<double> doubleListOf(const Json& value, std::string_view key);
std::vector<std::vector<int>> intRowsOf(const Json& value, std::string_view key);

// A member that may be missing or null: absent.
std::optional<int> optionalInt(const Json& object, std::string_view key);
// A member that must be there but may be null: null reads as absent.
std::optional<std::vector<int>> nullableIntList(const Json& object, std::string_view key);
std::optional<std::vector<double>> nullableDoubleList(const Json& object, std::string_view key);

// Writing an absent value as null.
template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace zr::json
