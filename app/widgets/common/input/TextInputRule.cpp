/*
 * Filters a text edit by a rule of allowed code points and a maximum count, and moves the cursor
 * to match. applyTextInputRule keeps the allowed code points of the new text. It then accepts the
 * result, returns the old text when a field already at its limit grew, or cuts the result to
 * maxLength code points. Counting goes by code point, so a surrogate pair counts as one.
 */
#include "widgets/common/input/TextInputRule.h"

#include <QStringView>

#include "model/NumberText.h"

namespace {

// Walks `text` by code points, calling `visit(code point, index, length)`.
template <class Visit>
void forEachCodePoint(QStringView text, Visit visit) {
  for (qsizetype i = 0; i < text.size();) {
    // A high surrogate without a following low one is taken alone as one code point.
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const qsizetype length = pair ? 2 : 1;
    const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    visit(code, i, length);
    i += length;
  }
}

qsizetype codePointCount(QStringView text) {
  qsizetype count = 0;
  forEachCodePoint(text, [&count](char32_t, qsizetype, qsizetype) { ++count; });
  return count;
}

}  // namespace

QString applyTextInputRule(const TextInputRule& rule, const QString& before, const QString& after, int& cursor) {
  QString kept;
  kept.reserve(after.size());
  int keptCursor = 0;
  qsizetype count = 0;
  forEachCodePoint(after, [&](char32_t code, qsizetype index, qsizetype length) {
    if (rule.allows && !rule.allows(code)) return;
    kept += QStringView(after).mid(index, length);
    ++count;
    // The cursor lands after the last kept code point that began before it: "a1b" with cursor 2
    // and digits only keeps "1" with the cursor at 1.
    if (index < cursor) keptCursor = static_cast<int>(kept.size());
  });
  // A negative maxLength means no limit.
  if (rule.maxLength < 0 || count <= rule.maxLength) {
    cursor = keptCursor;
    return kept;
  }
  if (codePointCount(before) >= rule.maxLength && count > codePointCount(before)) {
    // Typing into a full field: the edit is refused where it was made.
    cursor = std::clamp(keptCursor - static_cast<int>(kept.size() - before.size()), 0, static_cast<int>(before.size()));
    return before;
  }
  QString cut;
  qsizetype taken = 0;
  forEachCodePoint(kept, [&](char32_t, qsizetype index, qsizetype length) {
    // A paste into a field that was not full keeps only its first maxLength code points.
    if (taken == rule.maxLength) return;
    cut += QStringView(kept).mid(index, length);
    ++taken;
  });
  cursor = std::min(keptCursor, static_cast<int>(cut.size()));
  return cut;
}

bool isNumberCharacter(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.' || c == U'-'; }

bool isPrintableAscii(char32_t c) { return c >= 0x20 && c <= 0x7E; }

bool isFileNameCharacter(char32_t c) { return isPrintableAscii(c) && c != U'$' && c != U'/'; }

int numberFieldLength(double max, bool signedRange) {
  // Room for max's step text, plus one for a minus sign when the range is signed.
  return static_cast<int>(stepText(max).size()) + (signedRange ? 1 : 0);
}
