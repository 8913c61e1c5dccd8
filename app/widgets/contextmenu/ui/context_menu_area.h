#pragma once
// ContextMenuArea: gives a widget a right-click menu. A release of the right
// button inside the child opens the menu at the pointer; every event passes
// on to the child and the widgets under it as before, so a left click still
// does what it did.
//
// The area watches the child itself; a descendant that takes right-button
// releases for its own use keeps them.
//
// Threads: GUI thread only.

#include <QObject>
#include <QPointer>

#include "widgets/contextmenu/ui/context_menu.h"

class ContextMenuArea final : public QObject {
  Q_OBJECT

 public:
  // Lives as long as `child` (its parent object).
  ContextMenuArea(zr::Instance& instance, QWidget* child, ContextMenuBuilder builder, double width);

  QWidget* child() const { return child_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  zr::Instance& instance_;
  QPointer<QWidget> child_;
  ContextMenuBuilder builder_;
  double width_;
};
