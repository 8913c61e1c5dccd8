/*
 * Defines ZrRecordForm's reading and writing by walking the record's field table. toMap visits
 * each field's member pointer and writes its value under its key in table order, or null for an
 * empty optional. fromMap default-constructs the record, reads every field through the zr::json
 * helpers and then calls zrFinishRecordRead with the whole map.
 */
#pragma once
// The definitions of ZrRecordForm, for the files that instantiate it.

#include "model/ZrJsonForm.h"
#include "model/ZrRecordForm.h"

// What a record's reading does after its fields; nothing unless a record
// specialises it.
template <class Record>
void zrFinishRecordRead(Record&, const nlohmann::ordered_json&) {}

namespace zr::json {

// Separates the optional member kinds from the plain ones, so toMap can route them through orNull.
template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class Record>
void readRecordField(Record& record, const Json& map, const ZrRecordField<Record>& field) {
  std::visit(
      [&](auto slot) {
        using Value = std::remove_cvref_t<decltype(record.*slot)>;
        const std::string_view key = field.key;
        if constexpr (std::is_same_v<Value, std::optional<int>>) {
          record.*slot = optionalInt(map, key);
        } else if constexpr (std::is_same_v<Value, std::optional<std::vector<int>>>) {
          record.*slot = nullableIntList(map, key);
        } else if constexpr (std::is_same_v<Value, std::optional<std::vector<double>>>) {
          record.*slot = nullableDoubleList(map, key);
        } else {
          // Only the plain kinds honour field.optional. With the flag, a missing or null key
          // leaves the member at its value from the record's default construction. Without it, the
          // key is looked up through member.
          const Json* value = field.optional ? memberOrNull(map, key) : &zr::json::member(map, key);
          if (value == nullptr) return;
          if constexpr (std::is_same_v<Value, int>) {
            record.*slot = intOf(*value, key);
          } else if constexpr (std::is_same_v<Value, double>) {
            record.*slot = doubleOf(*value, key);
          } else if constexpr (std::is_same_v<Value, std::vector<int>>) {
            record.*slot = intListOf(*value, key);
          } else {
            // This is the last remaining alternative of Member, a list of int lists.
            record.*slot = intRowsOf(*value, key);
          }
        }
      },
      field.member);
}

}  // namespace zr::json

template <class Record>
nlohmann::ordered_json ZrRecordForm<Record>::toMap() const {
  const auto& record = static_cast<const Record&>(*this);
  nlohmann::ordered_json map = nlohmann::ordered_json::object();
  for (const ZrRecordField<Record>& field : zrRecordFields<Record>()) {
    std::visit(
        [&](auto slot) {
          using Value = std::remove_cvref_t<decltype(record.*slot)>;
          if constexpr (zr::json::kIsOptional<Value>) {
            map[field.key] = zr::json::orNull(record.*slot);
          } else {
            map[field.key] = record.*slot;
          }
        },
        field.member);
  }
  return map;
}

template <class Record>
std::string ZrRecordForm<Record>::toJson() const {
  return toMap().dump();
}

template <class Record>
Record ZrRecordForm<Record>::fromMap(const nlohmann::ordered_json& map) {
  if (!map.is_object()) throw ZrJsonFormError("the record is not a JSON object");
  // Record must be default-constructible, and any field that is not read keeps its initial value.
  Record record;
  for (const ZrRecordField<Record>& field : zrRecordFields<Record>()) zr::json::readRecordField(record, map, field);
  // This runs after every field is set, so it sees the whole record as read together with the full
  // map.
  zrFinishRecordRead(record, map);
  return record;
}

template <class Record>
Record ZrRecordForm<Record>::fromJson(std::string_view text) {
  return fromMap(zr::json::parseObject(text, "the record"));
}
