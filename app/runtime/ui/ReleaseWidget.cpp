#include "runtime/ui/ReleaseWidget.h"

#include <QLayout>
#include <QWidget>

namespace zr {

void releaseWidget(QWidget* widget) {
  if (widget == nullptr) return;
  if (QWidget* parent = widget->parentWidget(); parent != nullptr && parent->layout() != nullptr) {
    parent->layout()->removeWidget(widget);
  }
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
