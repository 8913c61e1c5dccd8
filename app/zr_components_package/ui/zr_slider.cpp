/*
 * Lays out an optional title, the track and a value field in one row, trimming the gaps by the
 * thumb's overhang and centring the field in an optional wider slot. settings_ holds a
 * whole-number value that drag, wheel, typed commit and the owner's setValue all write. redraw
 * resets an out-of-range value to min before showing it. Drag and wheel also refresh the field
 * text themselves.
 */
#include "zr_components_package/ui/zr_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "common/style/ui/TextStyle.h"
#include "model/NumberText.h"
#include "model/ValueDisplay.h"
#include "runtime/Instance.h"
#include "runtime/ui/WheelDelta.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/common/ui/SliderPainting.h"

namespace {

const QColor kDefaultTextColour = QColor::fromRgba(0xFFCCCCCC);
const QColor kSliderActiveColour = QColor::fromRgba(0xFFFFC34C);
const QColor kGradientStart = QColor::fromRgba(0xFF735A27);
const QColor kOutlineColour = QColor::fromRgba(0xFF212121);
const QColor kHaloColour = QColor::fromRgba(0xFFF4B755);

}  // namespace

ZrSlider::ZrSlider(zr::Instance& instance, ZrSliderSettings settings, QWidget* parent)
    : SliderControl(instance, parent), settings_(std::move(settings)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (settings_.title) {
    title_ = makeTitle(*settings_.title, kTitleWidth, kDefaultTextColour);
    row->addWidget(title_);
    // kGap 8 minus the overhang 6 (radius 10 minus inset 4) leaves 2 px, because the track widget
    // itself takes the other 6.
    row->addSpacing(kGap - kThumbOverhang);
  }
  makeTrack(settings_.min, settings_.max);
  // The thumb at either end reaches past the slider's box: the track widget
  // takes that much room of the gaps around the box, so that it is not cut.
  track_->setInset(kTrackInset + kThumbOverhang);
  // The inset becomes 4 + 6 = 10 px, so a thumb of radius 10 at either end fits inside the widget.
  track_->setPreferredHeight(static_cast<int>(2 * kThumbRadius));
  row->addWidget(track_, 1);
  row->addSpacing(kGap - kThumbOverhang);

  makeField(settings_.max, settings_.min < 0);
  // Only the level key gets the 30 px box; every other key, including none, gets 64 px.
  const int box = settings_.codeing == u"ValToStr_021" ? kNarrowFieldWidth : kFieldWidth;
  field_->setFixedWidth(box);
  field_->setTextAlignment(Qt::AlignCenter);
  field_->setTextColour(settings_.textColor.value_or(kDefaultTextColour));
  // A wider slot centres the box in it, so the track ends where the group's
  // other tracks end.
  const int slotRoom = std::max(0, settings_.valueSlot.value_or(box) - box);
  row->addSpacing(slotRoom / 2);
  row->addWidget(field_, 0, Qt::AlignVCenter);
  row->addSpacing(slotRoom - slotRoom / 2);

  followTextSettings();
}

ZrSlider::~ZrSlider() = default;

void ZrSlider::applyTextSettings() {
  // The title and the field share one font.
  const QFont font = ZrTextStyle{kDefaultTextColour, kFontPixels}.font(instance_);
  if (title_) title_->setFont(font);
  field_->setFont(font);
  redraw();
}

QString ZrSlider::displayTextOf(double value) const {
  // With no key the text is the value rounded half away from zero: 7.5 shows "8", -2.5 shows "-3".
  if (settings_.codeing.isEmpty()) return QString::number(static_cast<qint64>(std::round(value)));
  return getControlsConversionValue(settings_.codeing, value, -1, instance_.locale().value());
}

void ZrSlider::setValue(double value) {
  settings_.value = value;
  redraw();
}

void ZrSlider::setTitle(const QString& title) {
  settings_.title = title;
  if (title_) title_->setText(title);
}

void ZrSlider::redraw() {
  // Out of range shows min, not the nearer end.
  if (settings_.value < settings_.min || settings_.value > settings_.max) settings_.value = settings_.min;
  showValue(settings_.value);
}

void ZrSlider::dragged(double raw) {
  // The owner gets the unrounded value, for example 41.7, while the control keeps 42.
  if (settings_.onChanged) settings_.onChanged(raw);
  settings_.value = std::round(raw);
  // The field text is set here even while it has the focus.
  field_->showText(displayText());
  redraw();
}

void ZrSlider::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Wheel up is a negative distance.
  const double delta = zr::wheelScrollDelta(*event).y();
  bool changed = false;
  if (delta < 0 && settings_.value < settings_.max) {
    settings_.value += 1;
    changed = true;
  } else if (delta > 0 && settings_.value > settings_.min) {
    settings_.value -= 1;
    changed = true;
  }
  // Only a step that moved the value is reported; at max, a wheel up changes nothing and reports
  // nothing.
  if (changed && settings_.onChanged) settings_.onChanged(std::round(settings_.value));
  // A zero distance leaves the field text alone, but redraw still runs.
  if (delta != 0) field_->showText(displayText());
  redraw();
}

std::optional<double> ZrSlider::typedValue() const {
  const QString text = field_->text();
  // Not a whole number ("7.5", "-"): nothing is committed; an empty field
  // stands for 0.
  const std::optional<int64_t> typed = text.isEmpty() ? std::optional<int64_t>(0) : parseWholeNumber(text);
  if (!typed) return std::nullopt;
  // For example, "250" with max 100 commits 100; an empty field with min 10 commits 10.
  return std::clamp(static_cast<double>(*typed), settings_.min, settings_.max);
}

void ZrSlider::commitValue(double value) {
  // Unlike redraw, this sets the field and track directly, with no reset to min.
  settings_.value = value;
  field_->showText(displayText());
  track_->setValue(settings_.value);
  if (settings_.onChanged) settings_.onChanged(settings_.value);
}

void ZrSlider::paintTrack(QPainter& painter, const SliderTrack& track) const {
  const double h = kTrackHeight;
  const QRectF trackRect = track.trackRect(h);
  const double thumb = track.thumbCentre();
  painter.save();
  const double x = drawFromTheMinimum(painter, track);
  const QLinearGradient gradient = horizontalGradient(trackRect, {kGradientStart, kSliderActiveColour});
  // The active part starts 4 px left of the track and is rounded on its left with radius 3 ((h +
  // 2) / 2); the inactive part runs from x - 4 to 4 px past the right edge, overlapping it, and is
  // rounded on its right.
  const QRectF active(trackRect.left() - 4, trackRect.top() - 1, x + 4 - (trackRect.left() - 4), h + 2);
  painter.fillPath(roundedOnOneSide(active, (h + 2) / 2, Qt::LeftEdge), gradient);
  const QRectF inactive(x - 4, trackRect.top(), trackRect.right() + 4 - (x - 4), h);
  painter.fillPath(roundedOnOneSide(inactive, h / 2, Qt::RightEdge),
                   settings_.inactiveColor.value_or(QColor(Qt::transparent)));
  const QRectF outline(x, trackRect.top(), trackRect.right() - x, h);
  // The half-pixel inset keeps the 1 px outline on whole pixels; the outline covers only the
  // inactive part from x.
  painter.strokePath(roundedOnOneSide(outline.adjusted(0.5, 0.5, -0.5, -0.5), h / 2, Qt::RightEdge),
                     QPen(kOutlineColour, 1));
  painter.restore();

  const QPointF centre(thumb, track.height() / 2.0);
  if (track.isPressed() || track.isHovered()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHaloColour);
    painter.drawEllipse(centre, kHaloRadius, kHaloRadius);
  }
  // 6 is passed while pressed and 1 otherwise.
  paintRoundThumb(painter, centre, kThumbRadius, kSliderActiveColour, track.isPressed() ? 6 : 1);
}
