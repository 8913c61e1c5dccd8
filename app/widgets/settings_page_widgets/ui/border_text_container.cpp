/*
 * Draws a rounded frame that starts kFrameTop below the widget's top, places the child 1 px inside
 * it, and floats a label over the frame's top line. The label's solid background hides the line
 * behind it. placeTitle sizes and places the label again after resizes, layout requests and shows.
 * The label's font follows the text settings through a subscription kept for the widget's
 * lifetime.
 */
#include "widgets/settings_page_widgets/ui/border_text_container.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "common/style/ui/TextStyle.h"
#include "widgets/common/ui/StyledLabel.h"

namespace {

const QColor kFrameColour = QColor::fromRgba(0xFFFFFFFF);
const QColor kTitleBackground = QColor::fromRgba(0xFF080808);
const QColor kTitleColour = QColor::fromRgba(0xFFCCCCCC);
constexpr qreal kFrameRadius = 4;

}  // namespace

ZrBorderTextWidget::ZrBorderTextWidget(zr::Instance& instance, const QString& title, QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child), title_(new QLabel(title, this)) {
  child_->setParent(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setContentsMargins(kTitlePadding, 0, kTitlePadding, 0);
  // The filled background hides the frame's top line behind the title.
  title_->setAutoFillBackground(true);
  QPalette palette = title_->palette();
  palette.setColor(QPalette::Window, kTitleBackground);
  title_->setPalette(palette);
  setTextColour(*title_, kTitleColour);
  // Raised above the child, which is reparented here first and would otherwise be drawn over it.
  title_->raise();
  const auto applyFont = [this, &instance] {
    title_->setFont(ZrTextStyle{kTitleColour, TextSizeScale::kThemeTextSize}.font(instance));
    placeTitle();
  };
  applyFont();
  subscriptions_ = followTextSettings(instance, applyFont);
}

QSize ZrBorderTextWidget::sizeHint() const {
  const QSize inner = child_->sizeHint();
  // Example: a 200×100 child and an 80-wide title give max(202, 92) × (100 + 8 + 2) = 202×110.
  return {std::max(inner.width() + 2, kTitleLeft + title_->sizeHint().width()), inner.height() + kFrameTop + 2};
}

bool ZrBorderTextWidget::event(QEvent* event) {
  // A new title text asks its parent, this box, to lay it out again.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) placeTitle();
  return QWidget::event(event);
}

void ZrBorderTextWidget::resizeEvent(QResizeEvent*) {
  // Leaves 1 px on each side for the frame line, and starts below the frame's top edge.
  child_->setGeometry(1, kFrameTop + 1, width() - 2, height() - kFrameTop - 2);
  placeTitle();
}

void ZrBorderTextWidget::placeTitle() {
  title_->adjustSize();
  // The box clips the title: it may hang above the box by the empty space
  // over its glyphs, not into them (an ascender, a tall kana mark).
  const QFontMetrics metrics(title_->font());
  // Example: an ascent of 12 and a tight top of −9 leave 3 px over the glyphs, so y is max(−3, −3)
  // = −3. Glyphs reaching the full ascent give 0, and the title sits at y 0.
  const int overGlyphs = std::max(0, metrics.ascent() + metrics.tightBoundingRect(title_->text()).top());
  title_->move(kTitleLeft, std::max(kTitleTop, -overGlyphs));
}

void ZrBorderTextWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kFrameColour, 1));
  painter.setBrush(Qt::NoBrush);
  // Half-pixel offsets put the 1-px pen on whole pixels, so the line stays sharp.
  painter.drawRoundedRect(QRectF(0.5, kFrameTop + 0.5, width() - 1, height() - kFrameTop - 1), kFrameRadius,
                          kFrameRadius);
}
