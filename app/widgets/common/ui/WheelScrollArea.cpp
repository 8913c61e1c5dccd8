/*
 * The wheel scrolls the vertical bar; an unused event is ignored, passing to the parent.
 */
#include "widgets/common/ui/WheelScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

#include "runtime/ui/WheelDelta.h"

void WheelScrollArea::wheelEvent(QWheelEvent* event) {
  if (!zr::scrollByWheel(*verticalScrollBar(), *event)) event->ignore();
}
