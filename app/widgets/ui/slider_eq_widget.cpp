/*
 * Builds an EQ slider from a SliderControl track and value field, with the value stored in
 * settings_. The constructor creates both children, sends track presses and releases to onTouch,
 * applies operability and follows the text settings. Drags go through dragged, which clamps and
 * rounds, and typed values go through commitValue. Both store the value, call refresh (showValue)
 * and report onChanged. sizeHint reserves thumbRoom on each side. placeChildren centres the W-wide
 * box, gives the track sliderBox widened by the halo's overhang, and puts the field below the box
 * or in its right fifth. When the slider is not operable, painting draws it through one dimmed
 * offscreen layer.
 */
#include "widgets/ui/slider_eq_widget.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "common/style/ui/TextStyle.h"
#include "model/ValueDisplay.h"
#include "runtime/Instance.h"
#include "widgets/common/ui/SliderPainting.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "zr_components_package/SliderValues.h"

namespace {

const QColor kTextColour = QColor::fromRgba(0xFFCCCCCC);
const QColor kInoperableTextColour = QColor::fromRgba(0xFF666666);
const QColor kActiveColour = QColor::fromRgba(0xFFFFC34C);
const QColor kThumbColour = QColor::fromRgba(0xFFFFFFFF);
const QColor kAccentColour = QColor::fromRgba(0xFFF4B755);

double trackHeight(const EQSliderSettings& settings) {
  return settings.isProgress ? EQSliderWidget::kProgressTrackHeight : EQSliderWidget::kTrackHeight;
}

// With the heights shown, both tracks get 2: neither 4 nor 10 is above 10.
double cornerRadius(double trackHeight) { return trackHeight > 10 ? 4 : 2; }

}  // namespace

EQSliderWidget::EQSliderWidget(zr::Instance& instance, EQSliderSettings settings, QWidget* parent)
    : SliderControl(instance, parent), settings_(std::move(settings)), precision_(stepPrecision(settings_.step)) {
  makeTrack(settings_.min, settings_.max);
  // The border of the progress bar takes one pixel inside the box; outside
  // the progress mode the track reaches past the box by the halo's overhang.
  track_->setInset(settings_.isProgress ? cornerRadius(trackHeight(settings_)) + 1 : kHaloRadius);
  track_->setOnPressed([this] {
    // onTouch reports settings_.value as it is at the press, before any drag changes it.
    if (settings_.onTouch) settings_.onTouch(true, settings_.value, settings_.index);
  });
  track_->setOnReleased([this] {
    if (settings_.onTouch) settings_.onTouch(false, settings_.value, settings_.index);
  });

  // As many characters as max's text form (no extra one for a sign).
  makeField(settings_.max, false);
  field_->setTextAlignment(Qt::AlignCenter);
  setOperable(settings_.operation, settings_.enabled);

  followTextSettings();
}

EQSliderWidget::~EQSliderWidget() = default;

void EQSliderWidget::applyTextSettings() {
  // The font size decides fieldHeight, so the size hint and the children's places are redone.
  field_->setFont(ZrTextStyle{kTextColour, settings_.fontSize}.font(instance_));
  updateGeometry();
  placeChildren();
  refresh();
}

QString EQSliderWidget::displayTextOf(double value) const {
  // The display key's conversion of the rounded value, followed by the unit symbol when there is
  // one.
  return getControlsConversionValue(settings_.codeing, value, precision_, instance_.locale().value()) +
         settings_.symbol.value_or(QString());
}

void EQSliderWidget::setOperable(bool operation, bool enabled) {
  settings_.operation = operation;
  settings_.enabled = enabled;
  track_->setDraggable(isDraggable());
  track_->update();
  field_->setTextColour(operation ? kTextColour : kInoperableTextColour);
  // The field is read-only only when operation and enabled are both false.
  field_->setReadOnly(!(operation || enabled));
}

void EQSliderWidget::setValue(double value) {
  settings_.value = value;
  refresh();
}

void EQSliderWidget::refresh() { showValue(settings_.value, true); }

// The field is one text line tall plus 2 pixels.
int EQSliderWidget::fieldHeight() const { return field_->fontMetrics().height() + 2; }

int EQSliderWidget::thumbRoom() const { return settings_.isProgress ? 0 : kThumbRoom; }

QRectF EQSliderWidget::sliderBox() const {
  const double w = settings_.width;
  const double h = settings_.height;
  // Control 112 wide, W 100, LeftAndRight: left = (112 - 100) / 2 + 2 = 8, width = 0.8 * 100 - 6 =
  // 74. UpAndDown uses W - 6 and H / 2, and centres slider, gap and field together vertically.
  const double left = (width() - w) / 2 + kBoxInset;
  if (settings_.alignment == EQSliderAlignment::UpAndDown) {
    const double content = h / 2 + settings_.sizeBoxHeight + fieldHeight();
    return {left, (height() - content) / 2, w - kBoxNarrowing, h / 2};
  }
  return {left, (height() - h) / 2, 0.8 * w - kBoxNarrowing, h};
}

QSize EQSliderWidget::sizeHint() const {
  // kThumbRoom is (int)(8 - 2 - 2) = 4, so a W of 100 asks for 108 outside progress mode.
  const int width = static_cast<int>(std::lround(settings_.width)) + 2 * thumbRoom();
  const double content = settings_.alignment == EQSliderAlignment::UpAndDown
                             ? settings_.height / 2 + settings_.sizeBoxHeight + fieldHeight()
                             : std::max(settings_.height, static_cast<double>(fieldHeight()));
  // The box is W x H; content that needs more room gets it.
  return {width, static_cast<int>(std::ceil(std::max(settings_.height, content)))};
}

void EQSliderWidget::resizeEvent(QResizeEvent*) { placeChildren(); }

void EQSliderWidget::placeChildren() {
  const double w = settings_.width;
  const double fh = fieldHeight();
  // The W x H box, centred in what the owner gave.
  const double left = (width() - w) / 2;
  const QRectF box = sliderBox();
  // The track's own inset puts its ends where the box's would be.
  const double overhang = settings_.isProgress ? 0 : kHaloRadius - cornerRadius(trackHeight(settings_));
  // Outside progress mode the overhang is 8 - 2 = 6 on each side.
  track_->setGeometry(box.adjusted(-overhang, 0, overhang, 0).toRect());
  if (settings_.alignment == EQSliderAlignment::UpAndDown) {
    field_->setGeometry(QRectF(left, box.bottom() + settings_.sizeBoxHeight, w, fh).toRect());
  } else {
    // LeftAndRight: the slider takes 0.8 W and the field the remaining fifth, centred vertically.
    field_->setGeometry(QRectF(left + 0.8 * w, (height() - fh) / 2, w / 5, fh).toRect());
  }
  // The field lies under the track's overhang, not over it.
  field_->lower();
  track_->setPreferredHeight(track_->height());
}

void EQSliderWidget::dragged(double v) {
  // Range 0 to 24, step 0.1: a drag to 25.46 is clamped to 24 and stays 24 after rounding to one
  // decimal.
  settings_.value = roundToPrecision(std::clamp(v, settings_.min, settings_.max), precision_);
  refresh();
  if (settings_.onChanged) settings_.onChanged(settings_.value);
}

std::optional<double> EQSliderWidget::typedValue() const {
  return readField(settings_.codeing, settings_.min, settings_.max, precision_);
}

void EQSliderWidget::commitValue(double value) {
  // Taken as given: unlike dragged, no clamping or rounding happens here.
  settings_.value = value;
  refresh();
  if (settings_.onChanged) settings_.onChanged(settings_.value);
}

void EQSliderWidget::paintTrack(QPainter& painter, const SliderTrack& track) const {
  if (settings_.isProgress || settings_.operation) {
    paintShapes(painter, track);
    return;
  }
  // A slider that is not operable is dimmed whole, as its value is: drawn
  // as one layer, so the thumb does not show its parts through each other.
  const qreal ratio = track.devicePixelRatioF();
  // The layer is sized in device pixels so it stays sharp at the track's pixel ratio.
  QImage layer((QSizeF(track.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    // Scoped so the layer's painter has finished before the image is drawn onto the track.
    QPainter layerPainter(&layer);
    layerPainter.setRenderHint(QPainter::Antialiasing);
    paintShapes(layerPainter, track);
  }
  painter.save();
  // The opacity is applied once, to the finished layer, rather than to each shape.
  painter.setOpacity(kInoperableOpacity);
  painter.drawImage(QPointF(0, 0), layer);
  painter.restore();
}

void EQSliderWidget::paintShapes(QPainter& painter, const SliderTrack& track) const {
  const double h = trackHeight(settings_);
  const double r = cornerRadius(h);
  if (settings_.isProgress) {
    painter.setPen(QPen(settings_.lineColor, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel border on pixel centres, inside the track.
    painter.drawRoundedRect(QRectF(track.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
  const QRectF trackRect = track.trackRect(h);
  const double thumb = track.thumbCentre();
  const QColor active = settings_.isProgress ? settings_.lineColor : kActiveColour;
  // save and restore undo any painter changes that drawFromTheMinimum makes before the thumb is
  // drawn.
  painter.save();
  const double x = drawFromTheMinimum(painter, track);
  painter.fillPath(roundedBox(QRectF(x, trackRect.top(), trackRect.right() - x, h), r), settings_.inactiveColor);
  // The active part is one pixel taller above and below than the inactive part.
  painter.fillPath(roundedBox(QRectF(trackRect.left(), trackRect.top() - 1, x - trackRect.left(), h + 2), r), active);
  painter.restore();
  if (settings_.isProgress) return;

  const QPointF centre(thumb, track.height() / 2.0);
  painter.setPen(Qt::NoPen);
  // The halo appears only while the track is pressed or hovered, drawn under the thumb.
  if (track.isPressed() || track.isHovered()) {
    painter.setBrush(kAccentColour);
    painter.drawEllipse(centre, kHaloRadius, kHaloRadius);
  }
  painter.setBrush(kThumbColour);
  painter.drawEllipse(centre, kThumbRadius, kThumbRadius);
  painter.setBrush(kAccentColour);
  painter.drawEllipse(centre, kThumbDotRadius, kThumbDotRadius);
}
