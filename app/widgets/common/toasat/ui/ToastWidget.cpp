/*
 * Builds and paints one toast bar. The constructor flattens the message to one line, measures the
 * width the whole line needs and cuts the line to fit maxWidth. It then subscribes to the show
 * animation and starts it. Each frame repaints. On completion the animation reverses at once, so
 * show_.value() rises from 0 to 1 and falls back over 2 × kAnimationMs. That value is both the
 * paint opacity and the vertical position barRect computes.
 */
#include "widgets/common/toasat/ui/ToastWidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "runtime/Instance.h"
#include "widgets/common/ui/TextLines.h"

namespace {

const QColor kToastBarColour(0xFF2B2C2Eu);
const QColor kTextColour(Qt::white);

// The bar has one line: line breaks become spaces.
QString oneLine(const QString& message) {
  QString line = message;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

}  // namespace

ToastWidget::ToastWidget(zr::Instance& instance, const QString& message, QPixmap icon, int maxWidth, QWidget* parent)
    : QWidget(parent),
      message_(message),
      icon_(std::move(icon)),
      font_(sourceFont(instance.locale().value(), TextSizeScale::kThemeTextSize)),
      maxWidth_(maxWidth),
      show_(instance.clock(), instance.timers(), kAnimationMs, zr::Animation::cubic(0.075, 0.82, 0.165, 1.0)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const QString line = oneLine(message_);
  const QFontMetrics metrics(font_);
  // The bar is as wide as the whole message would need, up to its limit; a
  // message that does not fit is cut at its end.
  naturalWidth_ = 2 * kPadding + kIconSize + kGap + metrics.horizontalAdvance(line);
  // The text's room is the limit less those 64 pixels, never below 0. A 696 limit leaves 632
  // pixels before the line is cut.
  shownText_ = text_lines::oneLine(line, metrics, std::max(maxWidth_ - 2 * kPadding - kIconSize - kGap, 0));
  // Position and opacity both come from show_.value(), so every frame needs a repaint.
  frames_ = show_.onFrame([this](double) { update(); });
  statuses_ = show_.onStatus([this](zr::Animation::Status status) {
    // Reversing at the top means no pause at full opacity: the fade-out starts at once.
    if (status == zr::Animation::Status::completed) show_.reverse();
  });
  show_.forward();
}

int ToastWidget::contentWidth() const {
  // Width of the icon, gap and cut text together, used to centre them in the bar.
  return kIconSize + kGap + QFontMetrics(font_).horizontalAdvance(shownText_);
}

QRect ToastWidget::barRect() const {
  const int barWidth = std::min(maxWidth_, naturalWidth_);
  // Interpolates from kHiddenAlignment at value 0 to kShownAlignment at value 1. Halfway gives
  // 0.9.
  const double alignment = kHiddenAlignment + (kShownAlignment - kHiddenAlignment) * show_.value();
  const int x = (width() - barWidth) / 2;
  // Maps alignment −1…1 onto 0…(height − bar). With height 600, alignment 1 gives y 556 (the
  // bottom edge), and 0.8 gives 556 × 0.9 = 500.
  const int y = static_cast<int>(std::lround((height() - kBarHeight) * (1.0 + alignment) / 2.0));
  return {x, y, barWidth, kBarHeight};
}

void ToastWidget::paintEvent(QPaintEvent*) {
  const double opacity = show_.value();
  // At the animation's start and end nothing is drawn.
  if (opacity <= 0.0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(opacity);

  const QRect bar = barRect();
  QPainterPath shape;
  // A radius of half the height turns the ends into semicircles.
  shape.addRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
  painter.fillPath(shape, kToastBarColour);

  // Clamped to the bar's inner width, so cut text and icon never overflow the padding.
  const int content = std::min(contentWidth(), bar.width() - 2 * kPadding);
  const int left = bar.left() + (bar.width() - content) / 2;
  const QRect iconRect(left, bar.top() + (kBarHeight - kIconSize) / 2, kIconSize, kIconSize);
  if (!icon_.isNull()) painter.drawPixmap(iconRect, icon_);
  // QRect's right() is inclusive, hence the +1 on both edges. The text runs from just past the
  // icon and gap to the bar's right padding.
  const QRect textRect(iconRect.right() + 1 + kGap, bar.top(), bar.right() + 1 - kPadding - (iconRect.right() + 1 + kGap),
                       kBarHeight);
  painter.setFont(font_);
  painter.setPen(kTextColour);
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shownText_);
}
