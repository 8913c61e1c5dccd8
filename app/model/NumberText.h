#pragma once
// Numbers as parameter texts: fixed decimals for display, the decimals a
// step gives, and the strict reading of a typed number.
//
// Threads: pure functions; any thread.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Decimals above this count as this many.
inline constexpr int kMaxValuePrecision = 100;

// `value` with max(precision, 0) decimals, rounded to nearest on its exact
// binary value with ties away from zero (ECMAScript's toFixed): (2.5, -1)
// gives 3, (1.25, 1) 1.3, (0.15, 1) 0.1. Zero of either sign reads 0;
// non-finite values read NaN, Infinity, -Infinity.
QString setValuePrecision(double value, int precision);

// Decimals of a step written as text: "1.0" and a text without "." give -1,
// otherwise the characters after the first "." up to the next one ("0.05"
// gives 2, "2.0" gives 1).
int getValuePrecision(QStringView step);

// A step's text form: its shortest round-trip digits, with ".0" on a whole
// number (1 gives "1.0", so getValuePrecision(stepText(1)) is -1).
QString stepText(double step);

// A finite decimal number: optional sign, digits with an optional fraction,
// an optional exponent, blanks around. Nothing for anything else (hex,
// "inf", "nan", other characters, out of range).
std::optional<double> parseNumber(QStringView text);
// parseNumber, or 0 for a text that is no such number.
double readNumber(QStringView text);
// A whole decimal number with an optional sign, blanks around.
std::optional<int64_t> parseWholeNumber(QStringView text);
