#pragma once
// The display keys of parameter values ("ValToStr_" and three digits) and
// the rule each one follows, as one table: what getControlsConversionValue
// shows and what getControlsConversionValueNumber reads back. A key that is
// not in the table shows and reads a plain number.
//
// Threads: the table is built once (function-local static) and never
// changes; any thread.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

struct ValueDisplayRule {
  enum class Kind {
    unit,           // number and unit
    marker,         // a word at one exact value, else number and unit
    pan,            // "Center", L-20, R20
    offAtZero,      // "Off" while the whole part is 0, else the number
    plusOne,        // the whole part plus one
    time,           // milliseconds below 1000, else seconds
    timeParseOnly,  // shown as a plain number, read as `time`
    labels,         // entry trunc(v) of a list
    curve,          // an exponential curve
  };
  // How a unit is taken off a typed text.
  enum class UnitParse {
    removeAll,    // every occurrence of `unitRemoved`
    beforeFirst,  // the part before its first occurrence, when present
  };

  QString key;
  Kind kind = Kind::unit;
  // unit, marker: the unit shown after the number and the text reading
  // takes off (" cents" is shown, "cents" removed).
  QString unit;
  QString unitRemoved;
  UnitParse unitParse = UnitParse::removeAll;
  // marker: the word shown at exactly `markerValue`; `translated` words go
  // through the window's translation table.
  QString word;
  double markerValue = 0;
  bool translated = false;
  // labels: entry i names value i; reading adds `offset` to the index.
  // Keys known only to the reading side show plain numbers.
  QStringList labels;
  int offset = 0;
  bool labelsShown = true;
  // curve: y = lo + span * (e^(rate * v) - 1) / (e^k - 1), shown with one
  // decimal or, with `hertz`, as whole hertz and "Hz".
  double k = 0;
  double rate = 0;
  double lo = 0;
  double span = 0;
  bool hertz = false;
};

// Every key with a rule of its own, in key order.
const std::vector<ValueDisplayRule>& valueDisplayRules();
// The rule of `key` (compared exactly), or null for a plain number.
const ValueDisplayRule* valueDisplayRule(QStringView key);
