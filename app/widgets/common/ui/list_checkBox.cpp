/*
 * Paints one pick-list row: a rounded ink fill while hovered or pressed, a check box centred in
 * its target, and one line of text cut with an ellipsis to fit. Clicks go through TapGesture; a
 * completed tap reports the opposite tick to onChanged_, and the tick changes only when the owner
 * calls setSelected. The font follows the instance's text settings through the kept subscription.
 */
#include "widgets/common/ui/list_checkBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "common/style/ui/TextStyle.h"
#include "widgets/common/ui/CheckBoxPainter.h"
#include "widgets/common/ui/InkColours.h"
#include "widgets/common/ui/TextLines.h"

namespace {

constexpr qreal kBoxCornerRadius = 5;
const QColor kText = QColor::fromRgba(0xFFCCCCCC);
const QColor kFrame = QColor::fromRgba(0xFF666666);
const QColor kTick = QColor::fromRgba(0xFFF4B755);

ZrTextStyle textStyle() { return ZrTextStyle{kText, List_checkBox::kTextPixels}; }

}  // namespace

List_checkBox::List_checkBox(zr::Instance& instance, bool isSelected, std::function<void(bool)> onChanged,
                             QString text, double width, QWidget* parent)
    : QWidget(parent),
      instance_(instance),
      isSelected_(isSelected),
      onChanged_(std::move(onChanged)),
      text_(std::move(text)),
      width_(width) {
  setAttribute(Qt::WA_Hover);
  // Size is gap, box target and rounded width_: width 200.4 gives 20 + 32 + 200 = 252 by 40.
  setFixedSize(sizeHint());
  setFont(textStyle().font(instance_));
  // When text settings change, the callback takes the new font and repaints.
  subscriptions_ = followTextSettings(instance_, [this] {
    setFont(textStyle().font(instance_));
    update();
  });
}

void List_checkBox::setSelected(bool isSelected) {
  if (isSelected_ == isSelected) return;
  isSelected_ = isSelected;
  update();
}

void List_checkBox::setText(const QString& text) {
  text_ = text;
  update();
}

QSize List_checkBox::sizeHint() const {
  return {kGap + kBoxTarget + static_cast<int>(std::lround(width_)), kHeight};
}

QRect List_checkBox::boxRect() const {
  // Centres the box in its target: inset (32 - 18) / 2 = 7, so the box sits at x 27, y (40 - 18) /
  // 2 = 11.
  const int inset = (kBoxTarget - kBoxSide) / 2;
  return {kGap + inset, (kHeight - kBoxSide) / 2, kBoxSide, kBoxSide};
}

QRect List_checkBox::textRect() const {
  // Text starts after a gap, the box target and a second gap, 20 + 32 + 20 = 72; the width is
  // clamped at zero for a narrow row.
  const int left = kGap + kBoxTarget + kGap;
  return {left, 0, std::max(0, width() - left), kHeight};
}

void List_checkBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = inkColour(tap_.isPressed(), hovered_);
  if (ink.alpha() > 0) {
    QPainterPath row;
    row.addRoundedRect(QRectF(rect()), kBoxCornerRadius, kBoxCornerRadius);
    painter.fillPath(row, ink);
  }

  paintCheckBox(painter, boxRect(), isSelected_, kFrame, kTick);

  painter.setPen(kText);
  painter.setFont(font());
  const QRect area = textRect();
  painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                   text_lines::oneLine(text_, fontMetrics(), area.width()));
}

void List_checkBox::mousePressEvent(QMouseEvent* event) {
  if (tap_.press(*event)) update();
}

void List_checkBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = tap_.release(*event, rect());
  update();
  // Reports the opposite of the shown tick; isSelected_ stays as it is until the owner sets it.
  if (tapped && onChanged_) onChanged_(!isSelected_);
}

void List_checkBox::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void List_checkBox::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}
