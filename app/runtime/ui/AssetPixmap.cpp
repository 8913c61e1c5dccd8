#include "runtime/ui/AssetPixmap.h"

#include <QDebug>
#include <QGuiApplication>

#include "runtime/AssetLoader.h"

namespace zr {

QPixmap assetPixmap(const AssetLoader& assets, const QString& name, QSize logicalSize, Qt::AspectRatioMode mode) {
  const AssetLoader::Result asset = assets.read(name);
  QPixmap pixmap;
  if (!asset.ok() || !pixmap.loadFromData(asset.data)) {
    qWarning().noquote() << (asset.ok() ? QStringLiteral("Asset \"%1\" is not an image").arg(name) : asset.error);
    return {};
  }
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap scaled = pixmap.scaled(logicalSize * ratio, mode, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(ratio);
  return scaled;
}

}  // namespace zr
