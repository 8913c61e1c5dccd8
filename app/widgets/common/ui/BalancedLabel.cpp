#include "widgets/common/ui/BalancedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStringList>
#include <QStyleOption>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <limits>
#include <vector>

namespace {

// Taller than any text a label holds, as QLabel measures.
constexpr int kMeasureHeight = 2000;

// What a break costs by where it falls; the lines' evenness adds up to a few
// more, so that a worse place is taken only to spare a much shorter line.
constexpr double kAfterMark = 0.0;    // after a sentence or clause mark
constexpr double kAtSpace = 1.0;      // between words
constexpr double kAtPhrase = 2.0;     // a kana, then a kanji, katakana or Latin word
constexpr double kInsideWord = 20.0;  // within a run of kana or kanji
// Per line: times the square of its difference from the mean line, as a
// share of that mean.
constexpr double kUneven = 10.0;
// A last line shorter than this share of the mean line: as bad as two
// breaks within words.
constexpr double kShortLastLine = 0.5;
constexpr double kShortLastLineCost = 2 * kInsideWord;

int wrappedHeight(const QString& text, const QFontMetrics& metrics, int width) {
  return metrics.boundingRect(QRect(0, 0, width, kMeasureHeight), Qt::AlignLeft | Qt::TextWordWrap, text).height();
}

bool endsClause(QChar c) {
  switch (c.unicode()) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u')':
    case 0x3001:  // 、
    case 0x3002:  // 。
    case 0x300D:  // 」
    case 0x300F:  // 』
    case 0xFF01:  // ！
    case 0xFF09:  // ）
    case 0xFF0C:  // ，
    case 0xFF0E:  // ．
    case 0xFF1A:  // ：
    case 0xFF1B:  // ；
    case 0xFF1F:  // ？
      return true;
    default:
      return false;
  }
}

// A Japanese phrase mostly begins with a kanji, katakana or Latin word
// after the kana that ended the one before (its particle or inflection).
bool beginsPhrase(QChar c) {
  return c.script() == QChar::Script_Han || c.script() == QChar::Script_Katakana || c.script() == QChar::Script_Latin ||
         c.isDigit() || c == QChar(0x300C) || c == QChar(0x300E) || c == QChar(0xFF08);
}

// `at`: where the next line would begin.
double breakCost(const QString& text, qsizetype at) {
  qsizetype end = at;
  while (end > 0 && text[end - 1].isSpace()) --end;
  if (end == 0) return kInsideWord;
  const QChar before = text[end - 1];
  if (endsClause(before)) return kAfterMark;
  if (end < at) return kAtSpace;
  if (before.script() == QChar::Script_Hiragana && beginsPhrase(text[at])) return kAtPhrase;
  return kInsideWord;
}

}  // namespace

QString balancedLines(const QString& text, const QFont& font, const QPaintDevice* device, int width) {
  if (width <= 0 || text.isEmpty() || text.contains(QLatin1Char('\n')) || text.contains(QChar::LineSeparator))
    return {};
  const QFontMetrics metrics(font, device);
  const int height = wrappedHeight(text, metrics, width);
  const int lines = qRound(static_cast<double>(height) / metrics.lineSpacing());
  if (lines < 2) return {};

  // Where each position lies on one unbroken line.
  QTextLayout layout(text, font, device);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(std::numeric_limits<int>::max() / 4);
  layout.endLayout();
  // The places a line may begin: the start, every break opportunity, the end.
  std::vector<qsizetype> starts{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
    if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) starts.push_back(at);
  }
  starts.push_back(text.size());
  const auto trimmedEnd = [&text](qsizetype end) {
    while (end > 0 && text[end - 1].isSpace()) --end;
    return end;
  };
  const auto lineWidth = [&](std::size_t from, std::size_t to) {
    return line.cursorToX(static_cast<int>(trimmedEnd(starts[to]))) - line.cursorToX(static_cast<int>(starts[from]));
  };
  const std::size_t count = starts.size();
  const double mean = lineWidth(0, count - 1) / lines;
  if (mean <= 0) return {};

  // cost[k][j]: the least cost of k lines from the start up to starts[j].
  constexpr double kNone = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> cost(static_cast<std::size_t>(lines) + 1, std::vector<double>(count, kNone));
  std::vector<std::vector<std::size_t>> from(cost.size(), std::vector<std::size_t>(count, 0));
  cost[0][0] = 0;
  for (int k = 1; k <= lines; ++k) {
    const bool last = k == lines;
    for (std::size_t j = 1; j < count; ++j) {
      if (last && j != count - 1) continue;
      for (std::size_t i = 0; i < j; ++i) {
        if (cost[k - 1][i] == kNone) continue;
        const double w = lineWidth(i, j);
        if (w > width) continue;
        double c = cost[k - 1][i] + kUneven * ((w - mean) / mean) * ((w - mean) / mean);
        if (i > 0) c += breakCost(text, starts[i]);
        if (last && w < kShortLastLine * mean) c += kShortLastLineCost;
        if (c < cost[k][j]) {
          cost[k][j] = c;
          from[k][j] = i;
        }
      }
    }
  }
  if (cost[lines][count - 1] == kNone) return {};
  QStringList shown;
  for (std::size_t k = static_cast<std::size_t>(lines), j = count - 1; k > 0; --k) {
    const std::size_t i = from[k][j];
    shown.prepend(text.mid(starts[i], trimmedEnd(starts[j]) - starts[i]));
    j = i;
  }
  QString joined = shown.join(QLatin1Char('\n'));
  // Drawn as QLabel draws, the lines must stay as they are.
  if (wrappedHeight(joined, metrics, width) != height) return {};
  return joined;
}

BalancedLabel::BalancedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

bool BalancedLabel::balances() const {
  return wordWrap() && !text().isEmpty() &&
         (textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text())));
}

QRect BalancedLabel::textRoom() const {
  QRect room = contentsRect();
  room.adjust(margin(), margin(), -margin(), -margin());
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  int indent = this->indent();
  if (indent < 0 && frameWidth() > 0) indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
    if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (align & Qt::AlignRight) room.setRight(room.right() - indent);
    if (align & Qt::AlignTop) room.setTop(room.top() + indent);
    if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  return room;
}

QString BalancedLabel::shownText() const {
  if (!balances()) return text();
  const int width = textRoom().width();
  if (brokenFor_ != text() || brokenFont_ != font() || brokenWidth_ != width) {
    brokenFor_ = text();
    brokenFont_ = font();
    brokenWidth_ = width;
    broken_ = balancedLines(text(), font(), this, width);
  }
  return broken_.isEmpty() ? text() : broken_;
}

void BalancedLabel::paintEvent(QPaintEvent* event) {
  const QString shown = shownText();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  QStyleOption option;
  option.initFrom(this);
  const int direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
  const int flags =
      static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap | direction;
  style()->drawItemText(&painter, textRoom(), flags, option.palette, isEnabled(), shown, foregroundRole());
}
