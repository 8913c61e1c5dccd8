#pragma once
// A tap on a control: the left button pressed on it and released over it; a
// release elsewhere cancels. Presses and releases of other buttons are left
// to the parent, so a right click reaches a context menu around the control.
//
// Threads: GUI thread only.

#include <QRect>

class QMouseEvent;

class TapGesture {
 public:
  // From mousePressEvent: whether the press starts a tap (other buttons
  // are ignored and pass on).
  bool press(QMouseEvent& event);
  // From mouseReleaseEvent: whether a tap ends here, released inside
  // `area`.
  bool release(QMouseEvent& event, const QRect& area);
  bool isPressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};
