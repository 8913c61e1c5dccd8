#include "runtime/ui/AssetPixmap.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>

#include "runtime/AssetLoader.h"

namespace zr {

QPixmap assetPixmap(const AssetLoader& assets, const QString& name) {
  const AssetLoader::Result asset = assets.read(name);
  QPixmap pixmap;
  // The format named: without it Qt loads every image plugin (and their
  // libraries) to ask each whether it reads the data, on the first picture
  // of the start-up.
  const QByteArray format = QFileInfo(name).suffix().toLatin1();
  if (!asset.ok() || !pixmap.loadFromData(asset.data, format.isEmpty() ? nullptr : format.constData())) {
    qWarning().noquote() << (asset.ok() ? QStringLiteral("Asset \"%1\" is not an image").arg(name) : asset.error);
    return {};
  }
  return pixmap;
}

QPixmap assetPixmap(const AssetLoader& assets, const QString& name, QSize logicalSize) {
  const QPixmap pixmap = assetPixmap(assets, name);
  if (pixmap.isNull()) return {};
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap scaled = pixmap.scaled(logicalSize * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(ratio);
  return scaled;
}

}  // namespace zr
