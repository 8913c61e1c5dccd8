#pragma once
// The drum machine's pattern catalogue: 8 categories in the device's order,
// each with its patterns in the device's order. A pattern is addressed by
// (category index, pattern index); the device takes both packed in one
// 32-bit value, the category in the high 16 bits.
// Category and pattern names are shown as they are, never translated.
//
// Threads: immutable data; any thread.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct DrumCategory {
  QString name;
  QStringList patterns;
};

// The program-wide pattern lists, one per category.
const QStringList& drumStyleArr1();
const QStringList& drumStyleArr2();
const QStringList& drumStyleArr3();
const QStringList& drumStyleArr4();
const QStringList& drumStyleArr5();
const QStringList& drumStyleArr6();
const QStringList& drumStyleArr7();
const QStringList& drumStyleArr8();

// The categories in order, their position being the category index.
const std::vector<DrumCategory>& drumCategories();

// The pattern's name; none when the category or the pattern index lies
// outside the catalogue (negative indices too).
std::optional<QString> getElementAtIndex(int category, int pattern);

// Searches the categories in order, each list from its start: at the first
// equal name, (category index << 16) | pattern index; -1 when the name is
// nowhere.
int getIndexForElement(const std::vector<DrumCategory>& categories, const QString& name);
