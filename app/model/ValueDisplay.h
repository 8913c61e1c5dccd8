#pragma once
// Parameter values as the user reads and types them, by the parameter's
// display key ("ValToStr_" and three digits; rules in ValueDisplayKeys):
// 120Hz, "Off", "Triangle", L-20, 1.5s, and back.
//
// Words and labels are shown untranslated, except "Mute", which needs the
// window's locale (`locale`, e.g. "zh_CN"). Reading never fails: a text that
// is not a number reads 0, or what the key's rule makes of 0.
//
// Threads: pure functions; any thread.

#include <QString>
#include <QStringView>

// The display text of `value`. `precision` is a number of decimals, -1 for
// none (see setValuePrecision).
QString getControlsConversionValue(QStringView key, double value, int precision, QStringView locale);

// The value a typed text stands for; the caller clamps it to the
// parameter's range.
double getControlsConversionValueNumber(QStringView key, QStringView text, QStringView locale);
