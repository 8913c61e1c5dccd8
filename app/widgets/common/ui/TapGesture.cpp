/*
 * Tracks one left-button press; release reports a tap only after that press and only inside the
 * given area.
 */
#include "widgets/common/ui/TapGesture.h"

#include <QMouseEvent>

bool TapGesture::press(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) {
    event.ignore();
    return false;
  }
  pressed_ = true;
  return true;
}

bool TapGesture::release(QMouseEvent& event, const QRect& area) {
  if (event.button() != Qt::LeftButton || !pressed_) {
    event.ignore();
    return false;
  }
  pressed_ = false;
  return area.contains(event.position().toPoint());
}
