/*
 * Builds one Screen entry per Qt screen, in Qt's order, from its geometry, available geometry and
 * device pixel ratio.
 */
#include "services/ui/QtScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

std::vector<ScreenInfo::Screen> QtScreenInfo::screens() const {
  std::vector<Screen> out;
  for (const QScreen* screen : QGuiApplication::screens()) {
    out.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry()), screen->devicePixelRatio()});
  }
  return out;
}
