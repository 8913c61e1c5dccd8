/*
 * Opens a context menu at the pointer's global position when the right button is released over one
 * watched child widget. The filter never consumes an event, so the child still gets every one.
 */
#include "widgets/contextmenu/ui/context_menu_area.h"

#include <QMouseEvent>
#include <QWidget>

ContextMenuArea::ContextMenuArea(zr::Instance& instance, QWidget* child, ContextMenuBuilder builder, double width)
    : QObject(child), instance_(instance), child_(child), builder_(std::move(builder)), width_(width) {
  child->installEventFilter(this);
}

bool ContextMenuArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == child_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A release after the pointer was dragged outside the child opens nothing.
    if (mouse->button() == Qt::RightButton && child_->rect().contains(mouse->position().toPoint())) {
      showContextMenu(instance_, mouse->globalPosition().toPoint(), builder_, width_);
    }
  }
  return false;
}
