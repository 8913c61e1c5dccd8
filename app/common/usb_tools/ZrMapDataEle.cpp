/*
 * Gives fields a readable text form for error messages. ZrFieldMap keeps insertion order by
 * storing entries in a vector searched linearly, so each set and find costs time in proportion to
 * the map's size.
 */
#include "common/usb_tools/ZrMapDataEle.h"

#include <QStringList>

namespace {

// Lists print their elements through this; integers print without a decimal part.
QString numberText(const ZrFieldNumber& number) {
  if (const auto* integer = std::get_if<int64_t>(&number)) return QString::number(*integer);
  return QString::number(std::get<double>(number));
}

QString valueText(const ZrFieldValue& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return QString::number(*integer);
  if (const auto* real = std::get_if<double>(&value)) return QString::number(*real);
  if (const auto* text = std::get_if<QString>(&value)) return *text;
  QStringList items;
  // Reached only for the list alternative, the last of the four; for example, a list of 1 and 2.5
  // prints as [1, 2.5].
  for (const ZrFieldNumber& number : std::get<std::vector<ZrFieldNumber>>(value)) items << numberText(number);
  return '[' + items.join(QStringLiteral(", ")) + ']';
}

}  // namespace

QString ZrMapDataEle::toString() const {
  return QStringLiteral("length: %1 --- type: %2 --- value: %3").arg(length_).arg(type_, valueText(value_));
}

ZrFieldMap::ZrFieldMap(std::initializer_list<Entry> entries) {
  // Goes through set, so a name repeated in the initializer list keeps its first position and its
  // last field.
  for (const Entry& entry : entries) set(entry.first, entry.second);
}

void ZrFieldMap::set(const QString& name, ZrMapDataEle field) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == name) {
      it->second = std::move(field);
      return;
    }
  }
  entries_.emplace_back(name, std::move(field));
}

const ZrMapDataEle* ZrFieldMap::find(const QString& name) const {
  for (const Entry& entry : entries_) {
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}
