#pragma once
// The ON/OFF field of a settings switch row: the row's childless widget of
// the switch's size (the toolkit keeps it private).

#include <QWidget>

#include "widgets/settings_page_widgets/ui/global_widgets.h"

inline QWidget* switchFieldOf(QWidget& row) {
  for (QWidget* child : row.findChildren<QWidget*>()) {
    if (child->width() == GlobalWidgets::kSwitchWidth && child->height() == GlobalWidgets::kFieldHeight &&
        child->findChildren<QWidget*>().isEmpty())
      return child;
  }
  return nullptr;
}
