#include "runtime/ui/AssetPixmap.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>

#include "runtime/AssetLoader.h"

namespace zr {

namespace {

// The format named: without it Qt loads every image plugin (and their
// libraries) to ask each whether it reads the data, on the first picture of
// the start-up.
QByteArray formatOf(const QString& name) { return QFileInfo(name).suffix().toLatin1(); }

// Any thread. Null for data that is not a picture.
QImage decodeToHeight(const QByteArray& data, const QByteArray& format, int height) {
  QImage image;
  if (!image.loadFromData(data, format.isEmpty() ? nullptr : format.constData())) return QImage();
  return image.scaledToHeight(height, Qt::SmoothTransformation);
}

QPixmap pixmapOrWarning(QImage image, const QString& name, const QString& error) {
  if (image.isNull()) {
    qWarning().noquote() << (error.isEmpty() ? QStringLiteral("Asset \"%1\" is not an image").arg(name) : error);
    return {};
  }
  return QPixmap::fromImage(std::move(image));
}

}  // namespace

QPixmap assetPixmap(const AssetLoader& assets, const QString& name) {
  const AssetLoader::Result asset = assets.read(name);
  QPixmap pixmap;
  const QByteArray format = formatOf(name);
  if (!asset.ok() || !pixmap.loadFromData(asset.data, format.isEmpty() ? nullptr : format.constData())) {
    qWarning().noquote() << (asset.ok() ? QStringLiteral("Asset \"%1\" is not an image").arg(name) : asset.error);
    return {};
  }
  return pixmap;
}

QPixmap assetPixmap(const AssetLoader& assets, const QString& name, QSize logicalSize, Qt::AspectRatioMode mode) {
  const QPixmap pixmap = assetPixmap(assets, name);
  if (pixmap.isNull()) return {};
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap scaled = pixmap.scaled(logicalSize * ratio, mode, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(ratio);
  return scaled;
}

QPixmap assetPixmapOfHeight(const AssetLoader& assets, const QString& name, int height) {
  const AssetLoader::Result asset = assets.read(name);
  return pixmapOrWarning(asset.ok() ? decodeToHeight(asset.data, formatOf(name), height) : QImage(), name,
                         asset.error);
}

AssetPixmapInBackground::AssetPixmapInBackground(const AssetLoader& assets, const QString& name, int height)
    : name_(name) {
  AssetLoader::Result asset = assets.read(name);
  if (!asset.ok()) {
    error_ = asset.error;
    return;
  }
  image_ = std::async(std::launch::async, [data = std::move(asset.data), format = formatOf(name), height] {
    return decodeToHeight(data, format, height);
  });
}

QPixmap AssetPixmapInBackground::take() {
  return pixmapOrWarning(image_.valid() ? image_.get() : QImage(), name_, error_);
}

}  // namespace zr
