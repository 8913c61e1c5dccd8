#pragma once
// The one mapping from a mouse-wheel or touchpad event to a scroll distance,
// used by every control that scrolls or steps on the wheel.
//
// The distance is in logical pixels, positive when the content should move
// towards its end (the wheel turned towards the user, "down"): the pixel
// delta when the event carries one (touchpads), else 20 pixels per notch of
// 120 eighths of a degree. Wheel up is therefore a negative distance.
//
// Threads: GUI thread only.

#include <QPointF>

class QScrollBar;
class QWheelEvent;

namespace zr {

inline constexpr double kWheelPixelsPerNotch = 20.0;

// x: horizontal distance (positive towards the right end); y: vertical.
QPointF wheelScrollDelta(const QWheelEvent& event);

// Moves `bar` by the event's vertical distance. Returns whether it moved, so
// that a list at its end leaves the event to its parent.
bool scrollByWheel(QScrollBar& bar, const QWheelEvent& event);

}  // namespace zr
