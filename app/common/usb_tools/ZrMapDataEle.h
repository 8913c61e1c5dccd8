#pragma once
// One typed field of a device message's payload, and the ordered map of
// fields that the data model hands to a device. The names only label the
// fields for the builders; the payload is the fields' bytes in insertion
// order (see ZrMessageManager::makeDataList).
//
// Threads: plain values; a map shared by a sent task is never changed again.

#include <QString>

#include <concepts>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

// An element of a list value: an integer or a floating-point number.
using ZrFieldNumber = std::variant<int64_t, double>;

// The value of a field: an integer, a floating-point number, a text or a
// list, as its type requires.
using ZrFieldValue = std::variant<int64_t, double, QString, std::vector<ZrFieldNumber>>;

class ZrMapDataEle {
 public:
  // The eight type names the encoder knows.
  static constexpr const char* kInt = "int";
  static constexpr const char* kString = "string";
  static constexpr const char* kCharArray = "charArray";
  static constexpr const char* kFloat = "float";
  static constexpr const char* kInt8Array = "int8Array";
  static constexpr const char* kInt16Array = "int16Array";
  static constexpr const char* kIntArray = "intArray";
  static constexpr const char* kFloatArray = "floatArray";

  ZrMapDataEle(int length, QString type, ZrFieldValue value)
      : length_(length), type_(std::move(type)), value_(std::move(value)) {}
  // Integers of any width and signedness, so that builders can pass their
  // own types: each is kept whole as a 64-bit value (an unsigned 64-bit one
  // by its two's-complement bits, which encode the same bytes).
  template <std::integral Integer>
  ZrMapDataEle(int length, QString type, Integer value)
      : ZrMapDataEle(length, std::move(type), ZrFieldValue{static_cast<int64_t>(value)}) {}
  // Floating-point numbers stay floating-point: a "float" field encodes them,
  // an "int" field adds no bytes for them.
  template <std::floating_point Real>
  ZrMapDataEle(int length, QString type, Real value)
      : ZrMapDataEle(length, std::move(type), ZrFieldValue{static_cast<double>(value)}) {}

  // "length: 4 --- type: int --- value: 258"
  QString toString() const;

  int length() const { return length_; }
  const QString& type() const { return type_; }
  const ZrFieldValue& value() const { return value_; }

 private:
  int length_;
  QString type_;
  ZrFieldValue value_;
};

// Field name -> field, kept in insertion order. Setting a name that is
// already there replaces its field in place.
class ZrFieldMap {
 public:
  using Entry = std::pair<QString, ZrMapDataEle>;

  ZrFieldMap() = default;
  ZrFieldMap(std::initializer_list<Entry> entries);

  void set(const QString& name, ZrMapDataEle field);
  const ZrMapDataEle* find(const QString& name) const;
  bool isEmpty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};
