/*
 * Builds a row of title, track and value field on SliderControl, with settings_ holding the value
 * that the drag, wheel, typed commit and owner's setValue paths each write before showing it. The
 * module's colours feed the track gradient, and the last of them colours the field. Every path
 * ends in redraw or showValue, so an out-of-range value is reset to min wherever it enters.
 * precision_, derived once from the step, rounds dragged values and typed text alike.
 */
#include "zr_components_package/ui/zr_algorithm_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QWheelEvent>

#include "common/style/TextSizeScale.h"
#include "common/style/ui/TextStyle.h"
#include "model/ValueDisplay.h"
#include "model/ZrCommonHelpers.h"
#include "runtime/Instance.h"
#include "runtime/ui/WheelDelta.h"
#include "widgets/common/ui/SliderPainting.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "zr_components_package/SliderValues.h"

namespace {

const QColor kSliderTitleColour = QColor::fromRgba(0xFFCCCCCC);
const QColor kInactiveColour = QColor::fromRgba(0xFF080808);
const QColor kAlgorithmThumbColour = QColor::fromRgba(0xFFFFFFFF);
const QColor kGripColour = QColor::fromRgba(0xFFABABAB);

}  // namespace

ZrAlgorithmSlider::ZrAlgorithmSlider(zr::Instance& instance, ZrAlgorithmSliderSettings settings, QWidget* parent)
    : SliderControl(instance, parent), settings_(std::move(settings)), precision_(stepPrecision(settings_.step)) {
  // The colours stay in getProgressColor's order: the whole list becomes the active track's
  // gradient, and the last entry colours the field's text and cursor and its font style.
  for (uint32_t rgba : getProgressColor(settings_.moduleName)) colours_.push_back(QColor::fromRgba(rgba));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  title_ = makeTitle(settings_.title, kTitleWidth, kSliderTitleColour);
  row->addWidget(title_);
  row->addSpacing(kTitleGap);

  makeTrack(settings_.min, settings_.max);
  track_->setInset(kTrackInset);
  // Twice the thumb radius gives 20 px, so the thumb is not cut at the top or bottom.
  track_->setPreferredHeight(static_cast<int>(2 * kThumbRadius));
  track_->setDivisions(algorithmSliderDivisions(settings_.min, settings_.max, settings_.step));
  row->addWidget(track_, 1);
  row->addSpacing(kFieldGap);

  // The second argument is true when the range goes below zero, for example min -12.
  makeField(settings_.max, settings_.min < 0);
  field_->setFixedWidth(kFieldWidth);
  field_->setTextAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  // The module's opaque colour, for the text and the cursor.
  field_->setTextColour(colours_.back());
  field_->setCursorColour(colours_.back());
  row->addWidget(field_, 0, Qt::AlignVCenter);

  followTextSettings();
}

ZrAlgorithmSlider::~ZrAlgorithmSlider() = default;

void ZrAlgorithmSlider::applyTextSettings() {
  title_->setFont(ZrTextStyle{kSliderTitleColour, TextSizeScale::kThemeTextSize}.font(instance_));
  field_->setFont(ZrTextStyle{colours_.back(), kFontPixels}.font(instance_));
  redraw();
}

QString ZrAlgorithmSlider::displayTextOf(double value) const {
  return getControlsConversionValue(settings_.codeing, value, precision_, instance_.locale().value());
}

void ZrAlgorithmSlider::setValue(double value) {
  settings_.value = value;
  redraw();
}

void ZrAlgorithmSlider::redraw() {
  // For example, with min 0, max 10 and value 12, the value becomes 0 rather than 10; the stored
  // value is overwritten, not only the display.
  if (settings_.value < settings_.min || settings_.value > settings_.max) settings_.value = settings_.min;
  showValue(settings_.value);
}

void ZrAlgorithmSlider::dragged(double v) {
  // The typed text is committed once this step is done, so that the typed
  // value is the one reported last.
  const bool typing = field_->hasFocus();
  const double before = settings_.value;
  // The rounded value is stored even when the move is too small to report, so the next comparison
  // starts from it.
  settings_.value = roundToPrecision(v, precision_);
  if (movesByAStep(before, settings_.value, settings_.min, settings_.step)) {
    if (settings_.onChanged) settings_.onChanged(settings_.value);
    redraw();
  }
  if (typing) field_->clearFocus();
}

void ZrAlgorithmSlider::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Touchpad phase events carry no distance: they are not scrolls.
  if (event->pixelDelta().isNull() && event->angleDelta().isNull()) return;
  // The wheel mapping's distance is negative for wheel up; d is positive.
  const double d = -zr::wheelScrollDelta(*event).y();
  // The new value is reported even if it comes out equal to the old one, for example at an end of
  // the range.
  settings_.value = algorithmSliderWheelValue(settings_.value, settings_.min, settings_.max, settings_.step, d);
  if (settings_.onChanged) settings_.onChanged(settings_.value);
  redraw();
}

std::optional<double> ZrAlgorithmSlider::typedValue() const {
  // The text is read with the display key, range and precision; nullopt means nothing is
  // committed.
  return readField(settings_.codeing, settings_.min, settings_.max, precision_);
}

void ZrAlgorithmSlider::commitValue(double value) {
  settings_.value = value;
  // Shown first, then reported, so the owner's callback sees the field already updated.
  showValue(settings_.value, true);
  if (settings_.onChanged) settings_.onChanged(settings_.value);
}

void ZrAlgorithmSlider::paintTrack(QPainter& painter, const SliderTrack& track) const {
  const double h = kTrackHeight;
  const QRectF trackRect = track.trackRect(h);
  const double thumb = track.thumbCentre();
  painter.save();
  // x is where the active part of the track ends; the part from the track's left edge to x gets
  // the gradient, 1 px taller above and below, and the rest gets the flat inactive colour.
  const double x = drawFromTheMinimum(painter, track);
  const QLinearGradient gradient = horizontalGradient(trackRect, colours_);
  painter.fillRect(QRectF(trackRect.left(), trackRect.top() - 1, x - trackRect.left(), h + 2), gradient);
  painter.fillRect(QRectF(x, trackRect.top(), trackRect.right() - x, h), kInactiveColour);
  painter.restore();

  // An 11 x 21 white cap with a short grey grip line, centred on the thumb.
  const double cy = track.height() / 2.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(kAlgorithmThumbColour);
  // With h = 15: an 11 x 21 outer rectangle, then an 11 x 15 one over its middle.
  painter.drawRoundedRect(QRectF(thumb - (h - 4) / 2, cy - (h + 6) / 2, h - 4, h + 6), 1, 1);
  painter.drawRoundedRect(QRectF(thumb - (h - 4) / 2, cy - h / 2, h - 4, h), 1, 1);
  painter.setBrush(kGripColour);
  // The grip is 2 px wide and 10 px tall (h - 5), centred on the thumb.
  painter.drawRoundedRect(QRectF(thumb - 1, cy - (h - 5) / 2, 2, h - 5), 1, 1);
}
