/*
 * A QLabel that breaks its plain text into lines itself when laysOut allows, and otherwise defers
 * every method to QLabel. textMargins works out the room QLabel would give the text. linesFor asks
 * text_lines::lines for the lines at that width and caches them by text, font, width, line cap and
 * wrap mode. shownText, the size hints and paintEvent all read through that cache, so they agree
 * with each other.
 */
#include "widgets/common/ui/BalancedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include "widgets/common/ui/TextLines.h"

namespace {

// Taller than any text a label holds.
constexpr int kMeasureHeight = 2000;

}  // namespace

BalancedLabel::BalancedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void BalancedLabel::setMaxLines(int lines) {
  // Zero or a negative count becomes one line. The size changes too, so the layout is told.
  maxLines_ = std::max(1, lines);
  updateGeometry();
  update();
}

bool BalancedLabel::laysOut() const {
  // An empty label is left to QLabel.
  if (text().isEmpty()) return false;
  // A text the user may select is drawn by QLabel, which draws the selection.
  if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) return false;
  // AutoText counts as rich whenever Qt::mightBeRichText guesses it is.
  if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))) return false;
  // A label on one line keeps the lines of its own.
  return wordWrap() || !text().contains(QLatin1Char('\n'));
}

QMargins BalancedLabel::textMargins() const {
  // The frame and contents margins: what contentsRect() leaves of rect(),
  // whatever the size.
  const QRect all = rect();
  const QRect contents = contentsRect();
  // Edge differences give the frame and contents margins, whatever the widget's size.
  QMargins around(contents.left() - all.left(), contents.top() - all.top(), all.right() - contents.right(),
                  all.bottom() - contents.bottom());
  // The label's margin() is added on every side.
  around += QMargins(margin(), margin(), margin(), margin());
  int indent = this->indent();
  // A negative indent on a framed label becomes half the width of 'x': 7 pixels gives 3.
  if (indent < 0 && frameWidth() > 0) indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
    // visualAlignment turns leading and trailing into left and right for the layout direction, so
    // the indent lands on the correct side.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignLeft) around.setLeft(around.left() + indent);
    if (align & Qt::AlignRight) around.setRight(around.right() + indent);
    if (align & Qt::AlignTop) around.setTop(around.top() + indent);
    if (align & Qt::AlignBottom) around.setBottom(around.bottom() + indent);
  }
  return around;
}

QStringList BalancedLabel::linesFor(int width) const {
  // A label that does not wrap is broken to one line, which is then cut to fit.
  const int maxLines = wordWrap() ? maxLines_ : 1;
  // These members are mutable, so const callers can refill the cache. Any change to the five
  // inputs forces a fresh break.
  if (brokenFor_ != text() || brokenFont_ != font() || brokenWidth_ != width || brokenMaxLines_ != maxLines ||
      brokenWraps_ != wordWrap()) {
    brokenFor_ = text();
    brokenFont_ = font();
    brokenWidth_ = width;
    brokenMaxLines_ = maxLines;
    brokenWraps_ = wordWrap();
    broken_ = text_lines::lines(text(), font(), width, maxLines, this);
  }
  return broken_;
}

QStringList BalancedLabel::shownLines() const {
  // A label QLabel draws shows its text's own lines.
  if (!laysOut()) return text().split(QLatin1Char('\n'));
  const QMargins around = textMargins();
  return linesFor(width() - around.left() - around.right());
}

QString BalancedLabel::shownText() const { return shownLines().join(QLatin1Char('\n')); }

bool BalancedLabel::isElided() const {
  const QString shown = shownText();
  // Counting ellipses rather than testing for one means a "…" already in the text does not count.
  // Text with one "…" shown with two is elided.
  return shown.count(text_lines::kEllipsis) > text().count(text_lines::kEllipsis);
}

int BalancedLabel::heightForWidth(int width) const {
  if (!laysOut() || !wordWrap()) return QLabel::heightForWidth(width);
  const QMargins around = textMargins();
  // Never narrower than one pixel, even when the margins take the whole width.
  const int room = std::max(1, width - around.left() - around.right());
  const QString shown = linesFor(room).join(QLatin1Char('\n'));
  // The measure box is taller than any label, so the bounding height is the lines' full height.
  // The top and bottom margins are added to it.
  return fontMetrics().boundingRect(QRect(0, 0, room, kMeasureHeight), static_cast<int>(alignment()), shown).height() +
         around.top() + around.bottom();
}

QSize BalancedLabel::minimumSizeHint() const {
  if (!laysOut() || !wordWrap()) return QLabel::minimumSizeHint();
  // As a QLabel's: the widest word wide, and as high as the text on the
  // fewest lines (its height for a width comes from heightForWidth).
  const QMargins around = textMargins();
  const int width = text_lines::widestWord(text(), font(), this) + around.left() + around.right();
  // At the widest possible width the text falls on its fewest lines.
  return {width, heightForWidth(QWIDGETSIZE_MAX)};
}

QSize BalancedLabel::sizeHint() const {
  if (!laysOut() || !wordWrap()) return QLabel::sizeHint();
  // Never narrower than the widest word, so a layout honouring the hint cuts no word.
  const int width = std::max(QLabel::sizeHint().width(), minimumSizeHint().width());
  return {width, heightForWidth(width)};
}

void BalancedLabel::paintEvent(QPaintEvent* event) {
  if (!laysOut()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  QStyleOption option;
  option.initFrom(this);
  // Direction follows the text's own script, not the widget's.
  const int direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
  const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) | direction;
  // Draws the already broken lines inside the room textMargins leaves, with the same alignment
  // QLabel would use.
  style()->drawItemText(&painter, rect().marginsRemoved(textMargins()), flags, option.palette, isEnabled(),
                        shownText(), foregroundRole());
}
