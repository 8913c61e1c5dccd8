#include "runtime/ui/ReleaseWidget.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace zr {

namespace {

// Hiding the widget that holds the focus would have Qt pass it along the
// tab chain to whatever comes next, a value field elsewhere in the window
// that the next key then edits. It goes to the nearest parent that takes
// the focus (the list of a rebuilt row), or to none.
void handFocusOut(QWidget& widget) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || (focus != &widget && !widget.isAncestorOf(focus))) return;
  for (QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (w->focusPolicy() != Qt::NoFocus && w->isVisible() && w->isEnabled()) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
    if (w->isWindow()) break;
  }
  focus->clearFocus();
}

}  // namespace

void releaseWidget(QWidget* widget) {
  if (widget == nullptr) return;
  if (QWidget* parent = widget->parentWidget(); parent != nullptr && parent->layout() != nullptr) {
    parent->layout()->removeWidget(widget);
  }
  handFocusOut(*widget);
  widget->hide();
  widget->deleteLater();
}

void releaseLayoutItems(QLayout& layout) {
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      releaseWidget(widget);
    } else if (QLayout* nested = item->layout()) {
      releaseLayoutItems(*nested);
    }
    delete item;
  }
}

}  // namespace zr
