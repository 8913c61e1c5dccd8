#pragma once
// An image asset as a pixmap of a given logical size, sharp on the screen's
// pixel ratio; with KeepAspectRatio, the largest size of the picture's own
// shape inside it. A missing or unreadable asset is logged and gives a null
// pixmap, so a widget still opens without its picture.
//
// Threads: GUI thread only.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <future>

namespace zr {

class AssetLoader;

QPixmap assetPixmap(const AssetLoader& assets, const QString& name, QSize logicalSize,
                    Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

// The asset at its own size, in pixels.
QPixmap assetPixmap(const AssetLoader& assets, const QString& name);

// The asset scaled to `height` pixels with its proportions kept.
QPixmap assetPixmapOfHeight(const AssetLoader& assets, const QString& name, int height);

// The same, decoded on a worker thread so that the start-up builds the rest of its window
// meanwhile. take() (GUI thread) waits for it; a missing or unreadable asset
// is logged there and gives a null pixmap.
class AssetPixmapInBackground {
 public:
  AssetPixmapInBackground(const AssetLoader& assets, const QString& name, int height);
  QPixmap take();

 private:
  QString name_;
  QString error_;
  std::future<QImage> image_;
};

}  // namespace zr
