/*
 * Checks that breakWord puts a zero-width space (U+200B) after each code point: empty text stays
 * empty, a surrogate pair outside the basic plane gets one space after both halves, and a lone
 * surrogate gets its own space.
 */
#include "common/l10n/strings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(BreakWord, PutsOneZeroWidthSpaceAfterEveryCodePoint) {
  const struct {
    QString text;
    QString broken;
  } cases[] = {
      {u""_s, u""_s},
      {u"AB"_s, u"A\u200BB\u200B"_s},
      {u"中文"_s, u"中\u200B文\u200B"_s},
      {u"a b"_s, u"a\u200B \u200Bb\u200B"_s},
      // A character outside the basic plane is one code point, two UTF-16 units.
      {u"\U0001F3B8"_s, u"\U0001F3B8\u200B"_s},
      {u"x\U0001F3B8y"_s, u"x\u200B\U0001F3B8\u200By\u200B"_s},
  };
  for (const auto& c : cases) EXPECT_EQ(breakWord(c.text), c.broken) << c.text.toStdString();
}

TEST(BreakWord, KeepsALoneSurrogateAsOneUnit) {
  // 0xD83C is a high surrogate with no low half after it.
  const QChar lone(0xD83C);
  EXPECT_EQ(breakWord(QString(lone)), QString(lone) + QChar(0x200B));
  EXPECT_EQ(breakWord(QString(lone) + u'A'), QString(lone) + QChar(0x200B) + u'A' + QChar(0x200B));
}

}  // namespace
