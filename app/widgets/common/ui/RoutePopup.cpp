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
  route->setOnRemoved([popup] { emit popup->closed(); });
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

bool RoutePopup::isOpen() const {
  const zr::Route* own = route();
  return own != nullptr && own->isActive();
}

void RoutePopup::close() {
  if (zr::Route* own = route()) own->remove();
}

void RoutePopup::place() {
  if (QWidget* overlay = parentWidget()) setGeometry(placementIn(overlay->size()));
}

bool RoutePopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}
