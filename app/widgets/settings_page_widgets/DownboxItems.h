#pragma once
// What a settings dropdown row shows and reports: the items are translation
// keys, some of them empty (a device value without a name).
//
// Threads: pure functions; any thread.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

using Translate = std::function<QString(const QString&)>;

// The menu's entries: every non-empty item, translated, in order.
QStringList downboxEntries(const QStringList& items, const Translate& translate);

// The entry shown as the current choice: `selectName` when given, else the
// entry at `index`, else (an index outside the entries) the first entry;
// an empty text when there are no entries.
QString downboxChoice(const QStringList& entries, int index, const std::optional<QString>& selectName);

// The position in `items` of a picked entry: the first item that equals it
// or whose translation does; nothing when none does.
std::optional<int> downboxItemIndex(const QStringList& items, const QString& entry, const Translate& translate);
