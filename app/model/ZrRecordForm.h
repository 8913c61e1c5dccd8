#pragma once
// The JSON form of a plain record, from a table of its fields: toMap gives
// the record's object with the keys in table order, fromMap reads one
// strictly (see ZrJsonForm). A record derives from ZrRecordForm<itself>; the
// file that defines its field table (zrRecordFields) includes
// ZrRecordFormImpl.h and instantiates the form there.
//
// Field kinds and how they read:
//   int, double, list, list of lists   required (or kept at their value at
//                                      creation when the field is marked
//                                      optional and missing or null)
//   std::optional<int>                 missing or null: absent
//   std::optional<list>                key required; null: absent
// Absent values are written as null.
//
// Threads: plain values; any thread.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

template <class Record>
struct ZrRecordField {
  using Member = std::variant<int Record::*, double Record::*, std::vector<int> Record::*,
                              std::vector<std::vector<int>> Record::*, std::optional<int> Record::*,
                              std::optional<std::vector<int>> Record::*, std::optional<std::vector<double>> Record::*>;
  const char* key;
  Member member;
  bool optional = false;
};

// Each record's fields in the order of its form.
template <class Record>
const std::vector<ZrRecordField<Record>>& zrRecordFields();

template <class Record>
struct ZrRecordForm {
  nlohmann::ordered_json toMap() const;
  std::string toJson() const;
  // Throw ZrJsonFormError naming the key on any fault.
  static Record fromMap(const nlohmann::ordered_json& map);
  static Record fromJson(std::string_view text);
  bool operator==(const ZrRecordForm&) const = default;
};
