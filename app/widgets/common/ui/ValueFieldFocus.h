#pragma once
// The keyboard of a value field through a rebuild of the page that holds it.
// A settings page builds itself anew from each snapshot the device's answer
// brings, and the field that was committed by Return, which keeps the
// keyboard, goes with the old rows. Taken from the old content before the
// rebuild and given to the new content after it, the keyboard goes to the
// slider of the same object name (and the same place among sliders of that
// name), its text selected when the old one's whole text was, so that the
// next number typed still replaces the value.
//
// Threads: GUI thread only.

#include <QString>

class QWidget;

class ValueFieldFocus {
 public:
  // The value field under `content` (null: none) that its window gives the
  // keyboard to, if any.
  static ValueFieldFocus of(const QWidget* content);

  // Gives the keyboard to the matching field under `content`; nothing when
  // no field had it or none matches.
  void restore(QWidget& content) const;

 private:
  bool held_ = false;
  QString name_;
  int ordinal_ = 0;
  bool wholeSelected_ = false;
};
