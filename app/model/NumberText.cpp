#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Enough for the largest double's 309 integer digits, the point, the
// decimals and a sign.
constexpr std::size_t kFixedBufferSize = 320 + kMaxValuePrecision;

std::string fixed(double value, int decimals) {
  std::array<char, kFixedBufferSize> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  return {buffer.data(), result.ptr};
}

// True when `value` lies exactly halfway between two numbers of `decimals`
// decimals: its exact binary expansion has decimals + 1 fraction digits,
// which happens exactly when its lowest set bit is 2^-(decimals + 1) (the
// last of those digits is then a 5).
bool isTie(double value, int decimals) {
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  auto mantissa = static_cast<uint64_t>(std::ldexp(std::fabs(fraction), 53));
  exponent -= 53;
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  return exponent == -(decimals + 1);
}

// Adds one unit in the last place to the digits of `text` (sign and point
// kept): "1.2" gives "1.3", "-9.9" gives "-10.0".
void incrementMagnitude(std::string& text) {
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (*it == '.') continue;
    if (*it == '-') {
      text.insert(it.base(), '1');
      return;
    }
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  text.insert(text.begin(), '1');
}

std::string toAscii(QStringView text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text) {
    if (c.unicode() > 0x7F) return {};
    out.push_back(static_cast<char>(c.unicode()));
  }
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits at `at`.
std::size_t digitsAt(const std::string& text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - at;
}

}  // namespace

QString setValuePrecision(double value, int precision) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  const int decimals = std::clamp(precision, 0, kMaxValuePrecision);
  if (value == 0) return QString::fromStdString(fixed(0.0, decimals));
  if (!isTie(value, decimals)) return QString::fromStdString(fixed(value, decimals));
  // The exact digits end in the 5 to round away from zero.
  std::string text = fixed(value, decimals + 1);
  text.pop_back();
  if (text.back() == '.') text.pop_back();
  incrementMagnitude(text);
  return QString::fromStdString(text);
}

int getValuePrecision(QStringView step) {
  if (step == u"1.0") return -1;
  const qsizetype point = step.indexOf(u'.');
  if (point < 0) return -1;
  const qsizetype next = step.indexOf(u'.', point + 1);
  return static_cast<int>((next < 0 ? step.size() : next) - point - 1);
}

QString stepText(double step) {
  if (!std::isfinite(step)) return setValuePrecision(step, -1);
  std::array<char, kFixedBufferSize> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), step, std::chars_format::fixed);
  QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
  if (!text.contains(u'.')) text += QStringLiteral(".0");
  return text;
}

std::optional<double> parseNumber(QStringView text) {
  const std::string s = toAscii(text.trimmed());
  if (s.empty()) return std::nullopt;
  std::size_t at = s[0] == '+' || s[0] == '-' ? 1 : 0;
  std::size_t digits = digitsAt(s, at);
  at += digits;
  if (at < s.size() && s[at] == '.') {
    const std::size_t fraction = digitsAt(s, at + 1);
    digits += fraction;
    at += 1 + fraction;
  }
  if (digits == 0) return std::nullopt;
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    const std::size_t exponent = digitsAt(s, at);
    if (exponent == 0) return std::nullopt;
    at += exponent;
  }
  if (at != s.size()) return std::nullopt;
  // from_chars takes no "+".
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  double value = 0;
  const auto result = std::from_chars(begin, s.data() + s.size(), value);
  if (result.ec != std::errc() || result.ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double readNumber(QStringView text) { return parseNumber(text).value_or(0.0); }

std::optional<int64_t> parseWholeNumber(QStringView text) {
  const std::string s = toAscii(text.trimmed());
  if (s.empty()) return std::nullopt;
  const std::size_t sign = s[0] == '+' || s[0] == '-' ? 1 : 0;
  if (digitsAt(s, sign) != s.size() - sign || s.size() == sign) return std::nullopt;
  int64_t value = 0;
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  const auto result = std::from_chars(begin, s.data() + s.size(), value);
  if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
  return value;
}
