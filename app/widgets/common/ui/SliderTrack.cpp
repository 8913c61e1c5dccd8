/*
 * Converts between pointer x and value, reports presses, drags and releases to the owner's
 * callbacks and paints through the owner's function; value_ changes only in setValue, so a drag
 * shows nothing until the owner answers onDragged.
 */
#include "widgets/common/ui/SliderTrack.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

SliderTrack::SliderTrack(Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SliderTrack::setRange(double min, double max) {
  min_ = min;
  max_ = max;
  update();
}

void SliderTrack::setValue(double value) {
  value_ = value;
  update();
}

void SliderTrack::setDivisions(int divisions) {
  divisions_ = std::max(divisions, 0);
  update();
}

void SliderTrack::setInset(double inset) {
  inset_ = inset;
  update();
}

void SliderTrack::setPreferredHeight(int height) {
  preferredHeight_ = height;
  updateGeometry();
}

QSize SliderTrack::sizeHint() const { return {144, preferredHeight_}; }

// Both insets plus one pixel of track: inset 10 gives 21.
QSize SliderTrack::minimumSizeHint() const { return {static_cast<int>(2 * inset_) + 1, preferredHeight_}; }

QRectF SliderTrack::trackRect(double height) const {
  return {inset_, (this->height() - height) / 2.0, std::max(0.0, width() - 2 * inset_), height};
}

double SliderTrack::valueAt(double x) const {
  const double length = width() - 2 * inset_;
  // The pointer's share of the length between the insets; a track no wider than both insets gives
  // 0.
  double t = length > 0 ? (x - inset_) / length : 0.0;
  if (isRightToLeft()) t = 1.0 - t;
  t = std::clamp(t, 0.0, 1.0);
  // Snaps to the nearest division: with 4, t 0.6 becomes round(2.4)/4 = 0.5.
  if (divisions_ > 0) t = std::round(t * divisions_) / divisions_;
  return min_ + t * (max_ - min_);
}

double SliderTrack::positionOf(double value) const {
  const double span = max_ - min_;
  // A zero or reversed range puts the thumb at the minimum's end.
  double t = span > 0 ? std::clamp((value - min_) / span, 0.0, 1.0) : 0.0;
  if (isRightToLeft()) t = 1.0 - t;
  return inset_ + t * (width() - 2 * inset_);
}

void SliderTrack::paintEvent(QPaintEvent*) {
  if (!paint_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint_(painter, *this);
}

void SliderTrack::dragTo(double x) {
  if (!draggable_) return;
  const double value = valueAt(x);
  // Compared with the shown value, so moves within one snapped step report nothing.
  if (value != value_ && onDragged_) onDragged_(value);
}

void SliderTrack::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = true;
  update();
  if (onPressed_) onPressed_();
  // A press alone reports the value under the pointer, so a click without moving still asks for a
  // value.
  dragTo(event->position().x());
}

void SliderTrack::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) {
    event->ignore();
    return;
  }
  dragTo(event->position().x());
}

void SliderTrack::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) {
    event->ignore();
    return;
  }
  pressed_ = false;
  update();
  if (onReleased_) onReleased_();
}

void SliderTrack::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void SliderTrack::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}
