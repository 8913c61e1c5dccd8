#pragma once
// Small records beside the preset: one row of the device's preset list and
// the names of the user IR and clone slots.
//
// Threads: plain values.

#include <QString>

// One row of the controller's 240-row preset list, filled from the device's
// preset-list push.
struct ZrPresetListModel {
  QString name;
  int number = -1;  // tells rows apart; -1 until the list arrives
  QString style = QStringLiteral("-");

  void setpresetModel(const ZrPresetListModel& other) { *this = other; }
  bool operator==(const ZrPresetListModel&) const = default;
};

// The name of one of the 20 user IR slots.
struct ZrUserIR {
  QString name;
  bool operator==(const ZrUserIR&) const = default;
};

// The name of one of the 10 user clone slots.
struct ZrUserClone {
  QString name;
  bool operator==(const ZrUserClone&) const = default;
};
