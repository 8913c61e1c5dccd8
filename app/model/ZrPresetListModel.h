#pragma once
// Small records beside the preset: one row of the device's preset list and
// the names of the user IR and clone slots.
//
// Threads: plain values.

#include <QString>

#include <cstdint>

// One row of the controller's 240-row preset list, filled from the device's
// preset-list push.
struct ZrPresetListModel {
  QString name;
  int number = -1;  // tells rows apart; -1 until the list arrives
  QString style = QStringLiteral("-");

  void setpresetModel(const ZrPresetListModel& other) { *this = other; }
  bool operator==(const ZrPresetListModel&) const = default;
};

// A preset as the user chose it from what the window drew at that moment:
// its number, which follows it wherever it moves in the list. Commands
// carry the pick, never the row, through every question, sheet and wait.
struct ZrPresetPick {
  int number = -1;  // -1: no preset (none was drawn there)
  bool operator==(const ZrPresetPick&) const = default;
};

// The device's working copy of the preset it plays, as the device said:
// which preset it is, whether it holds edits, and a serial that changes
// whenever the device starts another copy (it plays another preset, or its
// edits were stored or dropped). A save question's answer belongs to the
// copy it was asked about, never to a later one.
struct ZrWorkingCopy {
  int number = -1;  // -1: the device has not said yet
  bool edited = false;
  std::uint64_t serial = 0;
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
