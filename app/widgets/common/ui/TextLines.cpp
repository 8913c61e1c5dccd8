#include "widgets/common/ui/TextLines.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace text_lines {
namespace {

// What a break costs by where it falls; the lines' evenness adds up to a few
// more, so that a worse place is taken only to spare a much shorter line.
constexpr double kNoBreak = std::numeric_limits<double>::infinity();
constexpr double kAfterMark = 0.0;     // after a sentence or clause mark
constexpr double kAtSpace = 1.0;       // between words
constexpr double kAtPhrase = 2.0;      // where a phrase or writing begins
constexpr double kBetweenHan = 20.0;   // between two Chinese characters
// Per line: times the square of its difference from the mean line, as a
// share of that mean.
constexpr double kUneven = 10.0;
// A last line shorter than this share of the mean line: as bad as two
// breaks between characters.
constexpr double kShortLastLine = 0.5;
constexpr double kShortLastLineCost = 2 * kBetweenHan;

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

enum class Writing { hiragana, katakana, han, letter, other };

Writing writingOf(QChar c) {
  // The prolonged sound mark belongs to no script; it lengthens the kana
  // before it, mostly katakana.
  if (c == QChar(0x30FC) || c == QChar(0xFF70)) return Writing::katakana;
  switch (c.script()) {
    case QChar::Script_Hiragana:
      return Writing::hiragana;
    case QChar::Script_Katakana:
      return Writing::katakana;
    case QChar::Script_Han:
      return Writing::han;
    default:
      return c.isLetterOrNumber() ? Writing::letter : Writing::other;
  }
}

bool holdsKana(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    const Writing w = writingOf(c);
    return w == Writing::hiragana || w == Writing::katakana;
  });
}

// A break with no space or mark before it, between `before` and `after`.
double costBetween(Writing before, Writing after, bool japanese) {
  if (before == Writing::other || after == Writing::other) return kAtPhrase;
  if (japanese) {
    // The kana that end a word (its inflection, its particle) stay with it.
    if (after == Writing::hiragana) return kNoBreak;
    if (before == Writing::hiragana) return kAtPhrase;
    if (before != after) return kAtPhrase;  // katakana, kanji, Latin meet
    return kNoBreak;                        // inside a run of one writing
  }
  if (before == Writing::han && after == Writing::han) return kBetweenHan;
  if (before == Writing::letter && after == Writing::letter) return kNoBreak;
  return before != after ? kAtPhrase : kBetweenHan;
}

// One paragraph laid out: where its lines may begin and how wide each
// stretch between two of those places is.
class Paragraph {
 public:
  Paragraph(const QString& text, const QFont& font, const QPaintDevice* device)
      : text_(text), layout_(text, font, device), japanese_(holdsKana(text)) {
    layout_.beginLayout();
    line_ = layout_.createLine();
    line_.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout_.endLayout();
    starts_.push_back(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
      if (!(finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)) continue;
      const double cost = breakAt(at);
      if (cost == kNoBreak) continue;
      starts_.push_back(at);
      costs_.push_back(cost);
    }
    starts_.push_back(text.size());
  }

  // Places a line may begin, the text's end last.
  std::size_t places() const { return starts_.size(); }
  // The width of a line from place `from` to place `to`, its trailing
  // space left out.
  double width(std::size_t from, std::size_t to) const {
    return line_.cursorToX(static_cast<int>(trimmedEnd(starts_[to]))) -
           line_.cursorToX(static_cast<int>(starts_[from]));
  }
  // What a line beginning at place `i` (0 < i) costs for its break.
  double cost(std::size_t i) const { return costs_[i - 1]; }
  QString text(std::size_t from, std::size_t to) const {
    return text_.mid(starts_[from], trimmedEnd(starts_[to]) - starts_[from]);
  }

 private:
  qsizetype trimmedEnd(qsizetype end) const {
    while (end > 0 && text_[end - 1].isSpace()) --end;
    return end;
  }
  // What a line that ends before `at` costs: the better the place reads,
  // the less.
  double breakAt(qsizetype at) const {
    const qsizetype end = trimmedEnd(at);
    if (end == 0) return kNoBreak;
    if (endsClause(text_[end - 1])) return kAfterMark;
    if (end < at) return kAtSpace;
    // Chinese words are mostly of two characters: a run of characters parts
    // only where two stay on either side ("踩钉 / 模式", never "点 / 按").
    const Writing before = writingOf(text_[end - 1]);
    const Writing after = writingOf(text_[at]);
    if (!japanese_ && before == Writing::han && after == Writing::han && (hanRun(at, -1) < 2 || hanRun(at, 1) < 2))
      return kNoBreak;
    return costBetween(before, after, japanese_);
  }
  // How many Chinese characters stand in a row before (`step` -1) or from
  // (`step` 1) position `at`, at most 2.
  int hanRun(qsizetype at, int step) const {
    int count = 0;
    for (qsizetype i = step < 0 ? at - 1 : at; i >= 0 && i < text_.size() && count < 2; i += step) {
      if (writingOf(text_[i]) != Writing::han) break;
      ++count;
    }
    return count;
  }

  QString text_;
  QTextLayout layout_;
  QTextLine line_;
  bool japanese_;
  std::vector<qsizetype> starts_;
  std::vector<double> costs_;
};

bool fits(double width, int room) { return std::ceil(width - 0.01) <= room; }

// The places the lines of a paragraph begin at, greedily: each line takes
// what fits, and a word wider than the line takes a line of its own.
std::vector<std::size_t> greedyStarts(const Paragraph& p, int width) {
  std::vector<std::size_t> begins;
  const std::size_t end = p.places() - 1;
  for (std::size_t i = 0; i < end;) {
    begins.push_back(i);
    std::size_t j = i + 1;
    while (j < end && fits(p.width(i, j + 1), width)) ++j;
    i = j;
  }
  return begins;
}

// The places `count` lines begin at, the least costly way: the breaks'
// costs, the lines' evenness, and no short last line.
std::vector<std::size_t> evenStarts(const Paragraph& p, int width, std::size_t count) {
  const std::size_t places = p.places();
  const std::size_t end = places - 1;
  const auto shown = [&](std::size_t i, std::size_t j) { return std::min(p.width(i, j), double(width)); };
  const double mean = std::max(1.0, p.width(0, end) / static_cast<double>(count));
  constexpr double kNone = std::numeric_limits<double>::infinity();
  // best[k][j]: the least cost of k lines from the start up to place j.
  std::vector<std::vector<double>> best(count + 1, std::vector<double>(places, kNone));
  std::vector<std::vector<std::size_t>> from(count + 1, std::vector<std::size_t>(places, 0));
  best[0][0] = 0;
  for (std::size_t k = 1; k <= count; ++k) {
    const bool last = k == count;
    for (std::size_t i = 0; i < end; ++i) {
      if (best[k - 1][i] == kNone) continue;
      for (std::size_t j = i + 1; j <= end; ++j) {
        // A word wider than the line stands alone on it.
        if (j > i + 1 && !fits(p.width(i, j), width)) break;
        if (last && j != end) continue;
        const double w = shown(i, j);
        double c = best[k - 1][i] + kUneven * ((w - mean) / mean) * ((w - mean) / mean);
        if (i > 0) c += p.cost(i);
        if (last && w < kShortLastLine * mean) c += kShortLastLineCost;
        if (c < best[k][j]) {
          best[k][j] = c;
          from[k][j] = i;
        }
      }
    }
  }
  if (best[count][end] == kNone) return greedyStarts(p, width);
  std::vector<std::size_t> begins(count);
  for (std::size_t k = count, j = end; k > 0; --k) {
    begins[k - 1] = from[k][j];
    j = from[k][j];
  }
  return begins;
}

void layOut(const QString& text, const QFontMetrics& metrics, const QFont& font, int width, int maxLines,
            const QPaintDevice* device, QStringList& out) {
  const Paragraph p(text, font, device);
  const std::size_t end = p.places() - 1;
  if (text.isEmpty() || fits(p.width(0, end), width)) {
    out << text;
    return;
  }
  std::vector<std::size_t> begins = greedyStarts(p, width);
  const auto room = static_cast<std::size_t>(maxLines);
  const bool cut = begins.size() > room;
  if (cut) {
    begins.resize(room);
  } else {
    begins = evenStarts(p, width, begins.size());
  }
  for (std::size_t k = 0; k < begins.size(); ++k) {
    const bool lastKept = k + 1 == begins.size();
    const std::size_t to = lastKept ? end : begins[k + 1];
    QString line = p.text(begins[k], to);
    if (lastKept && cut) line += kEllipsis;
    out << (fits(metrics.horizontalAdvance(line), width) ? line : metrics.elidedText(line, Qt::ElideRight, width));
  }
}

}  // namespace

QStringList lines(const QString& text, const QFont& font, int width, int maxLines, const QPaintDevice* device) {
  QStringList out;
  if (maxLines < 1) return out;
  const QFontMetrics metrics(font, device);
  QString own = text;
  own.replace(QChar::LineSeparator, QLatin1Char('\n'));
  const QStringList paragraphs = own.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < paragraphs.size(); ++i) {
    const int left = maxLines - static_cast<int>(out.size());
    if (left == 0) {
      // More than fits: the last line kept says so.
      out.back() = metrics.elidedText(out.back() + kEllipsis, Qt::ElideRight, width);
      break;
    }
    layOut(paragraphs[i], metrics, font, std::max(1, width), left, device, out);
  }
  return out;
}

int widestWord(const QString& text, const QFont& font, const QPaintDevice* device) {
  double widest = 0;
  QString own = text;
  own.replace(QChar::LineSeparator, QLatin1Char('\n'));
  for (const QString& paragraph : own.split(QLatin1Char('\n'))) {
    const Paragraph p(paragraph, font, device);
    for (std::size_t i = 0; i + 1 < p.places(); ++i) widest = std::max(widest, p.width(i, i + 1));
  }
  return static_cast<int>(std::ceil(widest - 0.01));
}

QString oneLine(const QString& text, const QFontMetrics& metrics, int width) {
  return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace text_lines
