#include "runtime/ui/AssetPixmap.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include "runtime/AppLog.h"
#include "runtime/AssetLoader.h"

namespace zr {

namespace {

QByteArray formatOf(const QString& name) { return QFileInfo(name).suffix().toLatin1(); }

// Any thread. Null for data that is not a picture. With its format named, the
// reader goes straight to that format's decoder: left to detect it, Qt loads
// every image plugin (and their libraries) to ask each whether it reads the
// format, on the first picture of the start-up, while the window is built.
QImage decode(const QByteArray& data, const QByteArray& format) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(format.isEmpty());
  return reader.read();
}

QImage decodeToHeight(const QByteArray& data, const QByteArray& format, int height) {
  const QImage image = decode(data, format);
  return image.isNull() ? image : image.scaledToHeight(height, Qt::SmoothTransformation);
}

QPixmap pixmapOrWarning(QImage image, const QString& name, const QString& error) {
  if (image.isNull()) {
    qCWarning(zrLog).noquote() << (error.isEmpty() ? QStringLiteral("Asset \"%1\" is not an image").arg(name) : error);
    return {};
  }
  return QPixmap::fromImage(std::move(image));
}

}  // namespace

QPixmap assetPixmap(const AssetLoader& assets, const QString& name) {
  const AssetLoader::Result asset = assets.read(name);
  return pixmapOrWarning(asset.ok() ? decode(asset.data, formatOf(name)) : QImage(), name, asset.error);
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
