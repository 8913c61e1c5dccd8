#pragma once
// An image asset as a pixmap of a given logical size, sharp on the screen's
// pixel ratio; with KeepAspectRatio, the largest size of the picture's own
// shape inside it. A missing or unreadable asset is logged and gives a null
// pixmap, so a widget still opens without its picture.
//
// Threads: GUI thread only.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace zr {

class AssetLoader;

QPixmap assetPixmap(const AssetLoader& assets, const QString& name, QSize logicalSize,
                    Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

}  // namespace zr
