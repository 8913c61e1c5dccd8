/*
 * Turns a parameter value into its display text, and a typed text back into a value. Both
 * directions look up the key's rule with valueDisplayRule and switch on the same rule kind, so
 * each kind is handled in both directions. A key without a rule falls back to setValuePrecision
 * and readNumber. The helpers in the unnamed namespace hold the unit, time, label and curve
 * arithmetic that the two switches share.
 */
#include "model/ValueDisplay.h"

#include <cmath>

#include "common/l10n/localizations.h"
#include "model/NumberText.h"
#include "model/ValueDisplayKeys.h"

namespace {

using Rule = ValueDisplayRule;
using Kind = ValueDisplayRule::Kind;

constexpr double kMillisecondsPerSecond = 1000;
// Seconds are shown with one decimal when no precision is given.
constexpr int kSecondsPrecision = 1;

// The translated branch always looks up "Mute" through zrTr with the window's locale, whatever
// rule.word holds. Untranslated words are shown as stored.
QString word(const Rule& rule, QStringView locale) { return rule.translated ? zrTr(locale, u"Mute") : rule.word; }

QString removeAll(QStringView text, const QString& part) { return text.toString().remove(part); }

double readWithUnit(const Rule& rule, QStringView text) {
  // beforeFirst keeps what comes before the unit's first occurrence, so "45%x" reads 45. With no
  // occurrence, the whole text is read.
  if (rule.unitParse == Rule::UnitParse::beforeFirst) {
    const qsizetype at = text.indexOf(rule.unitRemoved);
    return readNumber(at < 0 ? text : text.first(at));
  }
  // The removed text may differ from the shown unit: " cents" is shown but "cents" removed, so "12
  // cents" becomes "12 ". readNumber accepts that because blanks around the number are allowed.
  return readNumber(removeAll(text, rule.unitRemoved));
}

// Milliseconds from "250ms", "1.5s" or "40".
double readTime(QStringView text) {
  // "ms" is tested before "s" because every "ms" text also contains 's'. "250ms" reads 250, "1.5s"
  // reads 1.5 × 1000 = 1500, and a bare "40" is taken as milliseconds.
  if (text.contains(u"ms")) return readNumber(removeAll(text, QStringLiteral("ms")));
  if (text.contains(u's')) return readNumber(removeAll(text, QStringLiteral("s"))) * kMillisecondsPerSecond;
  return readNumber(text);
}

// The whole part of `value` as an index, or -1 when it is none.
qsizetype labelIndex(double value, qsizetype count) {
  if (!std::isfinite(value)) return -1;
  // Truncation is toward zero, so 2.9 picks entry 2. Values between -1 and 0 truncate to -0, which
  // passes the >= 0 test and picks entry 0.
  const double whole = std::trunc(value);
  return whole >= 0 && whole < static_cast<double>(count) ? static_cast<qsizetype>(whole) : -1;
}

double curveFactor(const Rule& rule) { return std::exp(rule.k) - 1; }

QString showCurve(const Rule& rule, double value) {
  // With curve 209 (k 4.4, rate 0.0044, lo 20, span 19980), v = 0 gives 20. v = 1000 gives 20 +
  // 19980 × (e^4.4 - 1)/(e^4.4 - 1) = 20000.
  const double y = rule.lo + rule.span * (std::exp(rule.rate * value) - 1) / curveFactor(rule);
  // Hertz curves cut the fraction before formatting, so 123.9 shows "123Hz" rather than rounding
  // up.
  if (rule.hertz) return setValuePrecision(std::trunc(y), 0) + QStringLiteral("Hz");
  return setValuePrecision(y, 1);
}

double readCurve(const Rule& rule, QStringView text) {
  const double y = rule.hertz ? readNumber(removeAll(text, QStringLiteral("Hz"))) : readNumber(text);
  // This inverts showCurve: "20000Hz" on curve 209 gives a = e^4.4, and log(a)/0.0044 = 1000. A
  // text far enough below lo makes a zero or negative, and the value then reads 0 instead of
  // taking the log of a non-positive number.
  const double a = (y - rule.lo) / rule.span * curveFactor(rule) + 1;
  return a > 0 ? std::log(a) / rule.rate : 0;
}

}  // namespace

QString getControlsConversionValue(QStringView key, double value, int precision, QStringView locale) {
  const Rule* rule = valueDisplayRule(key);
  const auto number = [&] { return setValuePrecision(value, precision); };
  if (rule == nullptr) return number();
  switch (rule->kind) {
    case Kind::unit:
      return number() + rule->unit;
    case Kind::marker:
      // The comparison is exact, so only the marker value itself shows the word: key 22 shows
      // "Off" at 19 and "25Hz" at 25.
      return value == rule->markerValue ? word(*rule, locale) : number() + rule->unit;
    case Kind::pan:
      if (value == 0) return QStringLiteral("Center");
      // number() keeps its own sign, so -20 shows "L-20" and 20 shows "R20".
      return (value < 0 ? QStringLiteral("L") : QStringLiteral("R")) + number();
    case Kind::offAtZero:
      // Only the whole part is tested, so 0.9 and -0.9 also show "Off".
      return std::trunc(value) == 0 ? QStringLiteral("Off") : number();
    case Kind::plusOne:
      // precision is ignored: 2.7 shows "3".
      return setValuePrecision(std::trunc(value) + 1, 0);
    case Kind::time:
      // The test is made before rounding: 999.6 shows 1000ms.
      if (value < kMillisecondsPerSecond) return number() + QStringLiteral("ms");
      // With precision -1, 1500 becomes 1.5 with kSecondsPrecision decimals, giving "1.5s".
      return setValuePrecision(value / kMillisecondsPerSecond, precision >= 0 ? precision : kSecondsPrecision) +
             QStringLiteral("s");
    case Kind::timeParseOnly:
      return number();
    case Kind::labels: {
      if (!rule->labelsShown) return number();
      const qsizetype index = labelIndex(value, rule->labels.size());
      return index < 0 ? number() : rule->labels[index];
    }
    case Kind::curve:
      return showCurve(*rule, value);
  }
  // Reached only for a kind value outside the listed enumerators.
  return number();
}

double getControlsConversionValueNumber(QStringView key, QStringView text, QStringView locale) {
  const Rule* rule = valueDisplayRule(key);
  if (rule == nullptr) return readNumber(text);
  switch (rule->kind) {
    case Kind::unit:
      return readWithUnit(*rule, text);
    case Kind::marker:
      // Typing the marker word exactly returns markerValue: "Off" on key 23 reads 20001.
      return text == word(*rule, locale) ? rule->markerValue : readWithUnit(*rule, text);
    case Kind::pan:
      if (text == u"Center") return 0;
      // Every L and R is removed, so "L-20" reads -20 and "R20" reads 20. The sign comes only from
      // the number, so a typed "L20" reads +20.
      return readNumber(text.toString().remove(u'L').remove(u'R'));
    case Kind::offAtZero:
      return text == u"Off" ? 0 : readNumber(text);
    case Kind::plusOne: {
      const std::optional<int64_t> whole = parseWholeNumber(text);
      // This mirrors the display's +1: "3" reads 2. A text that is not a whole number reads -1,
      // which is what 0 gives after the same subtraction.
      return whole ? static_cast<double>(*whole) - 1 : -1;
    }
    case Kind::time:
    case Kind::timeParseOnly:
      return readTime(text);
    case Kind::labels: {
      const qsizetype index = rule->labels.indexOf(text);
      // The match is exact and case-sensitive, and offset is added only to a matched label. On key
      // 201, "Shift" reads 1 + 1 = 2, while a typed "2" reads 2 with no offset.
      return index < 0 ? readNumber(text) : static_cast<double>(index + rule->offset);
    }
    case Kind::curve:
      return readCurve(*rule, text);
  }
  return readNumber(text);
}
