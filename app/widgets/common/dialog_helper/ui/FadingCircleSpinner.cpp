#include "widgets/common/dialog_helper/ui/FadingCircleSpinner.h"

#include <QPainter>

#include <cmath>
#include <numbers>

#include "runtime/Instance.h"

namespace {

// Each dot flashes to full when the turn reaches it and fades over this
// share of the turn; the rest of the time it rests at the floor opacity, so
// the whole circle stays readable.
constexpr double kFadeShare = 0.75;
constexpr double kFloorOpacity = 0.15;
// Dot diameter as a share of the spinner's size.
constexpr double kDotShare = 0.15;

}  // namespace

FadingCircleSpinner::FadingCircleSpinner(zr::Instance& instance, int size, QColor colour, QWidget* parent)
    : QWidget(parent), colour_(colour), turn_(instance.clock(), instance.timers(), kCycleMs) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  frames_ = turn_.onFrame([this](double) { update(); });
  turn_.repeat();
}

double FadingCircleSpinner::dotOpacity(int index) const {
  // How far the turn has gone past this dot, as a share of the turn.
  double since = turn_.progress() - static_cast<double>(index) / kDots;
  since -= std::floor(since);
  if (since >= kFadeShare) return kFloorOpacity;
  return 1.0 - (1.0 - kFloorOpacity) * since / kFadeShare;
}

void FadingCircleSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const double size = width();
  const double dot = size * kDotShare;
  const double radius = (size - dot) / 2.0;
  const QPointF centre(size / 2.0, size / 2.0);
  for (int i = 0; i < kDots; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / kDots;
    const QPointF at = centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
    QColor colour = colour_;
    colour.setAlphaF(static_cast<float>(colour_.alphaF() * dotOpacity(i)));
    painter.setBrush(colour);
    painter.drawEllipse(at, dot / 2.0, dot / 2.0);
  }
}
