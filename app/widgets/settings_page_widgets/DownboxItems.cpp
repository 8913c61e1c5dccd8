/*
 * Maps between a dropdown's raw item keys and its translated entries. Entries drop empty keys, so
 * an entry's position can differ from its item's position. downboxItemIndex handles this by
 * matching the picked text back against the items, raw and translated.
 */
#include "widgets/settings_page_widgets/DownboxItems.h"

QStringList downboxEntries(const QStringList& items, const Translate& translate) {
  QStringList entries;
  for (const QString& item : items) {
    if (!item.isEmpty()) entries << translate(item);
  }
  return entries;
}

QString downboxChoice(const QStringList& entries, int index, const std::optional<QString>& selectName) {
  if (selectName) return *selectName;
  if (entries.isEmpty()) return {};
  // A negative index counts as outside the list, as one past its end does.
  if (index < 0 || index >= entries.size()) return entries.first();
  return entries.at(index);
}

std::optional<int> downboxItemIndex(const QStringList& items, const QString& entry, const Translate& translate) {
  for (int i = 0; i < items.size(); ++i) {
    // Example: items {"", "Low", "High"} and the entry "High" give 2, a position in items, not in
    // the entries.
    if (items.at(i) == entry || translate(items.at(i)) == entry) return i;
  }
  return std::nullopt;
}
