/*
 * Tests locale-dependent font choice and line wrapping with real Qt text layout under an offscreen
 * QGuiApplication. sourceFontFamilies and sourceFont give a family list per locale whose first
 * face supplies that locale's Han characters. breakWord inserts zero-width spaces into names so
 * they may wrap inside Latin words. The fixture lays text out as a word-wrapping label would and
 * splits the result into lines, which the tests inspect for missing glyphs, the faces used and
 * where lines break. The CJK fonts must be installed for these tests to pass.
 */
#include "common/style/ui/SourceFont.h"

#include "common/l10n/localizations.h"
#include "common/l10n/strings.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The zero-width space is the break opportunity found in broken names. It is skipped when checking
// coverage and when looking for split words.
constexpr QChar kZwsp(0x200B);

class SourceFont : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The application is created once per program and only if none exists. The static keeps it
    // alive to the end of the program, so every test uses the same font setup.
    if (QGuiApplication::instance()) return;
    // A platform set in the environment is kept; otherwise the offscreen platform lets the tests
    // run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QGuiApplication keeps references to them for its whole
    // lifetime.
    static int argc = 1;
    static char name[] = "source_font_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }

  // Lays the text out as a word-wrapping label of the given width does.
  static std::unique_ptr<QTextLayout> layOut(const QString& text, const QFont& font, qreal width) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    // Each line gets the same width until the text runs out, at which point createLine returns an
    // invalid line and the loop ends.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) line.setLineWidth(width);
    layout->endLayout();
    return layout;
  }

  static QStringList lines(const QTextLayout& layout) {
    QStringList out;
    for (int i = 0; i < layout.lineCount(); ++i) {
      const QTextLine line = layout.lineAt(i);
      // Each entry is that line's slice of the full text, so joining the entries gives back the
      // original string.
      out.append(layout.text().mid(line.textStart(), line.textLength()));
    }
    return out;
  }
};

// Only ASCII letters count, so a break next to a CJK character, where wrapping is allowed, never
// counts as a split word.
bool isLatinLetter(QChar c) { return c.unicode() < 0x80 && c.isLetter(); }

// Whether a line ends and the next begins inside a run of Latin letters
// (the zero-width spaces of a broken name do not count as a gap).
bool splitsALatinWord(const QStringList& lines) {
  // For example, lines "ab" followed by a zero-width space and then "cd" count as a split: once
  // the space is removed, the first ends in 'b' and the next starts with 'c'.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    QString end = lines[i];
    end.remove(kZwsp);
    // Empty lines are skipped so back and front are never taken from an empty string.
    if (!end.isEmpty() && !lines[i + 1].isEmpty() && isLatinLetter(end.back()) && isLatinLetter(lines[i + 1].front()))
      return true;
  }
  return false;
}

struct LabelCase {
  const char16_t* locale;
  QString face;     // the face the locale's Han characters must come from
  QString message;  // a translated message, wrapping between CJK characters
  QString name;     // a user's name with Latin letters, wrapping only where breakWord allows
};

// Each message is a translation key that zrTr turns into the locale's text. Each name mixes Latin
// letters with CJK characters.
const LabelCase kLabels[] = {
    {u"zh_CN", u"Noto Sans CJK SC"_s, u"Data transfer timeout. Please try again."_s, u"Korvane清音直Lead"_s},
    {u"ja_JP", u"Noto Sans CJK JP"_s, u"Data transfer timeout. Please try again."_s, u"Korvaneクリーン直Lead"_s},
};

TEST_F(SourceFont, ChineseAndJapaneseReadTheirOwnHanFaces) {
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : {u"Noto Sans CJK SC"_s, u"Noto Sans CJK JP"_s})
    ASSERT_TRUE(installed.contains(family)) << family.toStdString() << " missing (fonts-noto-cjk)";

  // Both Chinese locales put the SC face first, and Japanese puts the JP face first.
  EXPECT_EQ(sourceFontFamilies(u"zh_CN").value(0), u"Noto Sans CJK SC"_s);
  EXPECT_EQ(sourceFontFamilies(u"zh_TW").value(0), u"Noto Sans CJK SC"_s);
  EXPECT_EQ(sourceFontFamilies(u"ja_JP").value(0), u"Noto Sans CJK JP"_s);
  // English puts an installed non-CJK face first but still lists both CJK faces, which gives CJK
  // text glyphs in an English window.
  const QStringList english = sourceFontFamilies(u"en_US");
  EXPECT_TRUE(installed.contains(english.value(0))) << english.value(0).toStdString();
  EXPECT_FALSE(english.value(0).contains(u"CJK"));
  EXPECT_TRUE(english.contains(u"Noto Sans CJK SC"_s));
  EXPECT_TRUE(english.contains(u"Noto Sans CJK JP"_s));

  // sourceFont applies the requested size in pixels.
  EXPECT_EQ(sourceFont(u"ja_JP", 16).pixelSize(), 16);
}

// Resolved without a font engine, and asked first from a thread of its own
// as the program's start-up does: the family Qt itself picks for the generic
// name.
TEST_F(SourceFont, TheSansSerifFamilyIsTheOneQtPicks) {
  QString fromThread;
  // The family is first requested from another thread and must match what QFontInfo resolves for a
  // sans-serif hint here. Two calls returning the same address show that one stored value is
  // handed out.
  std::thread([&fromThread] { fromThread = platformSansSerifFamily(); }).join();
  QFont sans;
  sans.setStyleHint(QFont::SansSerif);
  EXPECT_EQ(fromThread, QFontInfo(sans).family());
  EXPECT_EQ(&platformSansSerifFamily(), &platformSansSerifFamily());
}

TEST_F(SourceFont, LabelsRenderEveryCharacterFromTheLocaleFace) {
  for (const LabelCase& c : kLabels) {
    SCOPED_TRACE(QString::fromUtf16(c.locale).toStdString());
    const QFont font = sourceFont(c.locale, 14);
    const QString label = zrTr(c.locale, c.message) + breakWord(c.name);

    // fromFont gives the face the font resolves to first. It must be the locale's face and must
    // cover every character except the zero-width spaces.
    const QRawFont face = QRawFont::fromFont(font);
    ASSERT_EQ(face.familyName(), c.face);
    for (const QChar ch : label) {
      if (ch != kZwsp) {
        EXPECT_TRUE(face.supportsCharacter(ch)) << "U+" << std::hex << unsigned(ch.unicode());
      }
    }

    // Glyph index 0 is the missing-glyph glyph, so no run may contain it, and at least one run
    // must come from the locale's face.
    const auto layout = layOut(label, font, 120);
    bool faceUsed = false;
    for (const QGlyphRun& run : layout->glyphRuns()) {
      faceUsed = faceUsed || run.rawFont().familyName() == c.face;
      EXPECT_FALSE(run.glyphIndexes().contains(0u)) << run.rawFont().familyName().toStdString();
    }
    EXPECT_TRUE(faceUsed);
  }
}

TEST_F(SourceFont, ChineseNamesRenderInAnEnglishWindow) {
  // At 400 pixels the short name fits on one line. The only check is that every glyph, the Chinese
  // ones included, is found through the English font list.
  const auto layout = layOut(breakWord(u"清音直Lead"), sourceFont(u"en_US", 14), 400);
  for (const QGlyphRun& run : layout->glyphRuns())
    EXPECT_FALSE(run.glyphIndexes().contains(0u)) << run.rawFont().familyName().toStdString();
}

TEST_F(SourceFont, BrokenNamesWrapAtTheZeroWidthSpaces) {
  for (const LabelCase& c : kLabels) {
    SCOPED_TRACE(QString::fromUtf16(c.locale).toStdString());
    const QFont font = sourceFont(c.locale, 14);

    // At 40 pixels the broken name must wrap and lose no characters. Every line but the last must
    // end at a zero-width space, and at least one break must fall inside a Latin word.
    const QStringList broken = lines(*layOut(breakWord(c.name), font, 40));
    ASSERT_GT(broken.size(), 1);
    EXPECT_EQ(broken.join(QString()), breakWord(c.name));
    for (qsizetype i = 0; i + 1 < broken.size(); ++i) EXPECT_TRUE(broken[i].endsWith(kZwsp)) << broken[i].toStdString();
    EXPECT_TRUE(splitsALatinWord(broken)) << broken.join(u'|').toStdString();

    // Without the breaks, a Latin word is never split.
    const QStringList plain = lines(*layOut(c.name, font, 40));
    // The unbroken name may still wrap next to CJK characters, but never inside a Latin word.
    EXPECT_FALSE(splitsALatinWord(plain)) << plain.join(u'|').toStdString();
  }
}

TEST_F(SourceFont, MessagesWrapBetweenCjkCharactersKeepingClosingPunctuation) {
  for (const LabelCase& c : kLabels) {
    SCOPED_TRACE(QString::fromUtf16(c.locale).toStdString());
    const QString message = zrTr(c.locale, c.message);
    // At 60 pixels the translated message must span at least three lines and keep every character.
    // No line may start with a full-width comma, full stop or ideographic comma.
    const QStringList wrapped = lines(*layOut(message, sourceFont(c.locale, 14), 60));
    ASSERT_GT(wrapped.size(), 2);
    EXPECT_EQ(wrapped.join(QString()), message);
    for (const QString& line : wrapped) {
      EXPECT_FALSE(line.startsWith(u'，') || line.startsWith(u'。') || line.startsWith(u'、')) << line.toStdString();
    }
  }
}

}  // namespace
