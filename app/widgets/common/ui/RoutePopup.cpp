#include "widgets/common/ui/RoutePopup.h"

#include <QEvent>

#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"

zr::Route* RoutePopup::pushOn(zr::Navigator& navigator, RoutePopup* popup) {
  zr::RouteOptions options;
  options.barrierColor = Qt::transparent;
  options.barrierDismissible = true;
  options.placement = zr::RouteOptions::Placement::AsIs;
  zr::Route* route = navigator.push(popup, options);
  popup->open_ = true;
  route->setOnRemoved([popup] {
    popup->open_ = false;
    emit popup->closed();
  });
  route->installEventFilter(popup);
  popup->place();
  popup->show();
  return route;
}

RoutePopup* RoutePopup::enclosing(QWidget* inside) {
  for (QWidget* widget = inside; widget != nullptr; widget = widget->parentWidget()) {
    if (auto* popup = qobject_cast<RoutePopup*>(widget)) return popup;
  }
  return nullptr;
}

zr::Route* RoutePopup::route() const { return qobject_cast<zr::Route*>(parentWidget()); }

bool RoutePopup::isOpen() const { return open_; }

void RoutePopup::close() {
  zr::Route* own = route();
  if (!open_ || own == nullptr) return;
  if (auto* navigator = qobject_cast<zr::Navigator*>(own->parentWidget())) navigator->removeRoute(own);
}

void RoutePopup::place() {
  if (QWidget* overlay = parentWidget()) setGeometry(placementIn(overlay->size()));
}

bool RoutePopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}
