#pragma once
// Enumerations by their text: a value's text form is its type's name, ".",
// and its own name (ConnectionStatus.connecting), and enumFromString finds
// a value from either that form or the bare name.
//
// Threads: pure functions over immutable tables; any thread.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <stdexcept>
#include <utility>
#include <vector>

// An enumeration's name and the names of its values, in value order.
template <class E>
struct ZrEnumTable {
  QString typeName;
  std::vector<std::pair<E, QString>> values;
};

// "Type.name"; the type name alone for a value missing from the table.
template <class E>
QString enumText(const ZrEnumTable<E>& table, E value) {
  for (const auto& [candidate, name] : table.values) {
    if (candidate == value) return table.typeName + u'.' + name;
  }
  return table.typeName;
}

// The first value whose text form, after its last ".", equals `text` after
// its last "." (exact). Throws std::invalid_argument when none does, naming
// the values and the text.
template <class E>
E enumFromString(const ZrEnumTable<E>& table, QStringView text) {
  const auto lastPart = [](QStringView form) { return form.sliced(form.lastIndexOf(u'.') + 1); };
  const QStringView wanted = lastPart(text);
  for (const auto& [value, name] : table.values) {
    if (lastPart(enumText(table, value)) == wanted) return value;
  }
  QStringList forms;
  for (const auto& entry : table.values) forms << enumText(table, entry.first);
  const QString message = QStringLiteral("string转枚举类型出现异常，values:[%1], value:%2")
                              .arg(forms.join(QStringLiteral(", ")), text.toString());
  throw std::invalid_argument(message.toStdString());
}
