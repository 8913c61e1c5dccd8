/*
 * Supplies a UrlOpener launch function that opens addresses through QDesktopServices.
 */
#include "runtime/ui/DesktopUrlLauncher.h"

#include <QDesktopServices>

namespace zr {

UrlOpener::Launch desktopUrlLauncher() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

}  // namespace zr
