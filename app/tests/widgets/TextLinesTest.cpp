// The program's one way of laying a text out in a box: lines end between
// words in each of its languages, a word wider than its line is cut with
// "…" rather than broken, and nothing is cut while the box holds it.

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "../runtime/QtTestApp.h"
#include "common/style/ui/SourceFont.h"
#include "widgets/common/ui/TextLines.h"

namespace {

// One layout case. The locale picks the font, the box width comes from boxFits, and maxLines caps
// how many lines may be drawn.
struct Layout {
  const char* what;
  const char* locale;
  const char* text;
  // The box is as wide as this text (and `extra` pixels more).
  const char* boxFits;
  int extra;
  int maxLines;
  // The lines drawn; a line ending in "…" stands for any cut of it that
  // begins so.
  std::vector<const char*> lines;
};

// Lets gtest name a failing case by `what` instead of dumping the struct's bytes.
void PrintTo(const Layout& c, std::ostream* out) { *out << c.what; }

// Font metrics need a running QGuiApplication, so each case holds the test application.
class TextLines : public ::testing::TestWithParam<Layout> {
 protected:
  QApplication& app = qtTestApp();
};

TEST_P(TextLines, BreakBetweenWordsAndCutOnlyWhatTheBoxCannotHold) {
  const Layout& c = GetParam();
  const QFont font = sourceFont(QString::fromLatin1(c.locale), 14);
  // The width is the advance of boxFits plus extra. For example, "Studio Squee" is narrower than
  // "Studio Squeeze", so the whole text cannot stay on one line and must break at the space.
  const int width = QFontMetrics(font).horizontalAdvance(QString::fromUtf8(c.boxFits)) + c.extra;
  const QStringList drawn = text_lines::lines(QString::fromUtf8(c.text), font, width, c.maxLines);
  // An ASSERT rather than an EXPECT, so the loop never indexes past `drawn`. On failure the drawn
  // lines are printed joined by '|'.
  ASSERT_EQ(drawn.size(), static_cast<qsizetype>(c.lines.size())) << drawn.join(u'|').toStdString();
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const QString line = drawn[static_cast<qsizetype>(i)];
    QString expected = QString::fromUtf8(c.lines[i]);
    // Every line must fit the box, including a cut one with its ellipsis.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), width) << line.toStdString();
    // For a cut line only the prefix is fixed. chop(1) drops the expected trailing ellipsis, and
    // the drawn line must begin with what is left and end in kEllipsis. How many more characters
    // fit before the ellipsis depends on the font.
    if (expected.endsWith(text_lines::kEllipsis)) {
      expected.chop(1);
      EXPECT_TRUE(line.startsWith(expected) && line.endsWith(text_lines::kEllipsis)) << line.toStdString();
    } else {
      EXPECT_EQ(line.toStdString(), expected.toStdString());
    }
  }
}

// Each case is named after its `what`. In ChineseTwoCharactersStay the box is one character wide
// and the two-character word is not broken, so only an ellipsis is drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLines,
    ::testing::Values(
        Layout{"AWholeTextThatFits", "en_US", "Stomp Mode", "Stomp Mode", 0, 1, {"Stomp Mode"}},
        Layout{"AtTheSpace", "en_US", "Studio Squeeze", "Studio Squee", 0, 2, {"Studio", "Squeeze"}},
        Layout{"EvenLines", "en_US", "Oakwood 1x12 Open", "Oakwood 1x12", 0, 2, {"Oakwood", "1x12 Open"}},
        Layout{"AWordWiderThanItsLine", "en_US", "Hearthglow OD", "Hearthg", 0, 2, {"Hear…", "OD"}},
        Layout{"MoreThanItsLines", "en_US", "Oakwood 1x12 Open Back Cabinet", "Oakwood 1x12", 0, 2,
               {"Oakwood 1x12", "Open…"}},
        Layout{"OneLineCut", "en_US", "Stomp Mode", "Stomp", 0, 1, {"Sto…"}},
        Layout{"KatakanaWordWhole", "ja_JP", "パラメーター 1", "パラメーター", 0, 2, {"パラメーター", "1"}},
        Layout{"KatakanaWordCutNotBroken", "ja_JP", "パラメーター 1", "パラメー", 0, 2, {"パラ…", "1"}},
        Layout{"KanjiAndItsKana", "ja_JP", "長押し", "長押", 0, 2, {"長…"}},
        Layout{"KatakanaThenKanji", "ja_JP", "プリセット番号", "プリセット番", 0, 2, {"プリセット", "番号"}},
        Layout{"AfterTheClause", "ja_JP", "前のプリセットが変更されています。保存しますか？",
               "前のプリセットが変更されています。保", 0, 3, {"前のプリセットが変更されています。", "保存しますか？"}},
        Layout{"AfterAPhrase", "ja_JP", "選択したプリセットを上書きしてもよろしいですか？",
               "選択したプリセットを上書きしても", 0, 3, {"選択したプリセットを", "上書きしてもよろしいですか？"}},
        Layout{"ChineseEvenly", "zh_CN", "踩钉模式", "踩钉模", 0, 2, {"踩钉", "模式"}},
        Layout{"ChineseTwoCharactersStay", "zh_CN", "点按", "点", 0, 2, {"…"}},
        Layout{"ChineseAndLatin", "zh_CN", "表达式踏板EXP", "表达式踏板", 2, 2, {"表达式踏板", "EXP"}}),
    [](const auto& info) { return std::string(info.param.what); });

// The widest word is measured on the word alone. EXPECT_NEAR allows one pixel between it and a
// direct measurement of that word.
TEST(TextLinesWords, TheWidestWordIsTheLeastWidthThatCutsNoWord) {
  QApplication& app = qtTestApp();
  // Marks the reference as used; it is held only so the application exists before fonts are made.
  static_cast<void>(app);
  const QFont japanese = sourceFont(QStringLiteral("ja_JP"), 14);
  const QFontMetrics metrics(japanese);
  EXPECT_NEAR(text_lines::widestWord(QStringLiteral("パラメーター 1"), japanese),
              metrics.horizontalAdvance(QStringLiteral("パラメーター")), 1);
  const QFont latin = sourceFont(QStringLiteral("en_US"), 14);
  EXPECT_NEAR(text_lines::widestWord(QStringLiteral("Oakwood 1x12 Open"), latin),
              QFontMetrics(latin).horizontalAdvance(QStringLiteral("Oakwood")), 1);
}

}  // namespace
