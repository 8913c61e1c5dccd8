#include "runtime/ui/WheelDelta.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace zr {

namespace {

constexpr double kAngleUnitsPerNotch = 120.0;

}  // namespace

QPointF wheelScrollDelta(const QWheelEvent& event) {
  // Qt's deltas are positive when the wheel turns away from the user, which
  // scrolls the content back towards its start.
  if (!event.pixelDelta().isNull()) return -QPointF(event.pixelDelta());
  return -QPointF(event.angleDelta()) / kAngleUnitsPerNotch * kWheelPixelsPerNotch;
}

bool scrollByWheel(QScrollBar& bar, const QWheelEvent& event) {
  const int before = bar.value();
  bar.setValue(before + static_cast<int>(std::lround(wheelScrollDelta(event).y())));
  return bar.value() != before;
}

}  // namespace zr
