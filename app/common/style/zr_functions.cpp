/*
 * Keeps the footswitch-function and style-name tables in function-local statics and looks
 * footswitch entries up in either direction by linear search.
 */
#include "common/style/zr_functions.h"

#include <algorithm>

const QList<FsFunction>& kFSMapFunc() {
  // The entries are not sorted by number, and the numbers 9, 10 and 13 to 17 have no entry.
  static const QList<FsFunction> table{
      {QStringLiteral("None"), 0},          {QStringLiteral("CTRL 1"), 1},      {QStringLiteral("CTRL 2"), 2},
      {QStringLiteral("CTRL 3"), 3},        {QStringLiteral("CTRL 4"), 4},      {QStringLiteral("TapTempo"), 8},
      {QStringLiteral("LOOPER"), 5},        {QStringLiteral("DRUM ON/OFF"), 6}, {QStringLiteral("Drum Preset-"), 19},
      {QStringLiteral("Drum Preset+"), 18}, {QStringLiteral("TUNER"), 7},       {QStringLiteral("Exp 1 A/B"), 20},
      {QStringLiteral("Preset-"), 12},      {QStringLiteral("Preset+"), 11},
  };
  return table;
}

const QStringList& styleNameList() {
  static const QStringList names{
      QStringLiteral("Rock"),    QStringLiteral("Metal"),    QStringLiteral("Pop"),    QStringLiteral("Blues"),
      QStringLiteral("Country"), QStringLiteral("Jazz"),     QStringLiteral("Fusion"), QStringLiteral("Folk"),
      QStringLiteral("Funk"),    QStringLiteral("Acoustic"),
  };
  return names;
}

QString getFsFuncNameWithValue(int value) {
  const QList<FsFunction>& table = kFSMapFunc();
  const auto found =
      std::find_if(table.begin(), table.end(), [value](const FsFunction& f) { return f.value == value; });
  // Example: 8 gives "TapTempo"; 9 gives "error".
  return found != table.end() ? found->name : QStringLiteral("error");
}

int getFsValueWithName(QStringView name) {
  const QList<FsFunction>& table = kFSMapFunc();
  // The comparison is case-sensitive: "tuner" finds nothing and gives -2, while "TUNER" gives 7.
  const auto found = std::find_if(table.begin(), table.end(), [name](const FsFunction& f) { return f.name == name; });
  return found != table.end() ? found->value : -2;
}
