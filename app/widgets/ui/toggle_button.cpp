/*
 * Draws one text tab and selects it on a tap. Selection is read from and written to an index that
 * the tab shares with the other tabs through ListSelectedController. The constructor keeps a
 * shared pointer to that index and relays out on text-setting and index changes. Painting draws
 * the label, shortened to fit, and fills the underline only for the selected tab.
 */
#include "widgets/ui/toggle_button.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "common/style/ui/TextStyle.h"
#include "runtime/Instance.h"
#include "widgets/common/ui/TextLines.h"

namespace {

const QColor kToggleLabelColour = QColor::fromRgba(0xFFCCCCCC);
const QColor kUnderlineColour = QColor::fromRgba(0xFFF4B755);

}  // namespace

ZrToggleButton::ZrToggleButton(zr::Instance& instance, int index, QString label, QWidget* parent)
    : QWidget(parent),
      instance_(instance),
      index_(index),
      label_(std::move(label)),
      selectedIndex_(instance.controllers().find<ListSelectedController>().sharedSelectedIndex()) {
  auto relayout = [this] {
    updateGeometry();
    update();
  };
  subscriptions_ = followTextSettings(instance_, relayout);
  // Every tab relays out on any index change, since underlineWidth, and so sizeHint, depends on
  // whether this tab is selected.
  subscriptions_.push_back(selectedIndex_->onChanged([relayout](const int&) { relayout(); }));
}

bool ZrToggleButton::isSelected() const { return selectedIndex_->value() == index_; }

void ZrToggleButton::setLabel(const QString& label) {
  label_ = label;
  updateGeometry();
  update();
}

QFont ZrToggleButton::labelFont() const {
  return ZrTextStyle{kToggleLabelColour, kLabelPixels, QFont::Bold}.font(instance_);
}

int ZrToggleButton::underlineWidth() const {
  // The underline is measured on the label at a step of the text-size scale
  // in the regular weight, larger for the selected tab, whatever size the
  // label is drawn at.
  const auto step = isSelected() ? TextSizeScale::Step::s16 : TextSizeScale::Step::s14;
  const QFontMetricsF metrics(ZrTextStyle{kToggleLabelColour, step}.font(instance_));
  // A label advance of 40.3 gives ceil 41 + 15 = 56.
  return static_cast<int>(std::ceil(metrics.horizontalAdvance(label_))) + kUnderlineExtra;
}

QSize ZrToggleButton::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  // The tab is as wide as the wider of label and underline, so the underline always fits.
  const int width = std::max(metrics.horizontalAdvance(label_), underlineWidth());
  return {width, metrics.height() + kUnderlineGap + kUnderlineHeight};
}

QRect ZrToggleButton::underlineRect() const {
  const int width = underlineWidth();
  // Centred horizontally, kUnderlineGap below the label's text line.
  return {(this->width() - width) / 2, QFontMetrics(labelFont()).height() + kUnderlineGap, width, kUnderlineHeight};
}

QString ZrToggleButton::shownLabel() const { return text_lines::oneLine(label_, QFontMetrics(labelFont()), width()); }

void ZrToggleButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFont font = labelFont();
  const QFontMetrics metrics(font);
  painter.setFont(font);
  painter.setPen(kToggleLabelColour);
  painter.drawText(QRect(0, 0, width(), metrics.height()), Qt::AlignCenter, shownLabel());
  // An unselected tab fills with transparent, so no underline shows.
  painter.fillRect(underlineRect(), isSelected() ? kUnderlineColour : Qt::transparent);
}

void ZrToggleButton::mousePressEvent(QMouseEvent* event) { tap_.press(*event); }

void ZrToggleButton::mouseReleaseEvent(QMouseEvent* event) {
  // select runs only when tap_.release, given the tab's rect, returns true.
  if (tap_.release(*event, rect())) select();
}

void ZrToggleButton::select() {
  selectedIndex_->mutableValue() = index_;
  selectedIndex_->refresh();
}
