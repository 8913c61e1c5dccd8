#pragma once
// How the program lays a text out in a box: the one rule that every label
// which may wrap or be cut follows (BalancedLabel, the chain's module
// names, the dropdowns' fields, the settings rows, the tabs, the top bar).
//
// - A line ends only between words: at a space, after a sentence or clause
//   mark or other punctuation, where Latin and Chinese or Japanese writing
//   meet, in Japanese where a phrase or a compound's part begins (a kana,
//   then a kanji, katakana or Latin word; katakana against kanji), and in
//   Chinese between two characters that leave two of a run on either side
//   (its words are mostly two characters long). Never inside a Latin word
//   ("Squee / ze"), a run of katakana ("パラメー / ター") or kanji
//   ("番 / 号"), nor before the kana that end a Japanese word ("長押 / し").
//   A text holding kana reads as Japanese, other Han text as Chinese.
// - A text takes as few lines as these breaks allow, broken as evenly as
//   they allow, the better places first.
// - A word wider than its line is cut with "…" instead of being broken; a
//   text that needs more lines than it may have ends its last line in "…".
//   Nothing is cut while the box holds the whole text.
//
// Threads: GUI thread only.

#include <QFont>
#include <QString>
#include <QStringList>

#include <limits>

class QFontMetrics;
class QPaintDevice;

namespace text_lines {

inline constexpr QChar kEllipsis{0x2026};

// `text` in lines of at most `width` pixels of `font` (measured on
// `device`), at most `maxLines` of them: each line as shown, without the
// space at its break. A text with line breaks of its own keeps them.
QStringList lines(const QString& text, const QFont& font, int width, int maxLines = std::numeric_limits<int>::max(),
                  const QPaintDevice* device = nullptr);

// The width of the widest part of `text` that no break divides: the least
// width a box may have without cutting one of its words.
int widestWord(const QString& text, const QFont& font, const QPaintDevice* device = nullptr);

// `text` on one line of `width`: whole when it fits, else cut with "…".
QString oneLine(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace text_lines
