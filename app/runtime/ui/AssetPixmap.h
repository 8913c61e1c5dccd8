#pragma once
// An image asset as a pixmap of a given logical size, sharp on the screen's
// pixel ratio. A missing or unreadable asset is logged and gives a null
// pixmap, so a widget still opens without its picture.
//
// Threads: GUI thread only.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace zr {

class AssetLoader;

QPixmap assetPixmap(const AssetLoader& assets, const QString& name, QSize logicalSize);

// The asset at its own size, in pixels.
QPixmap assetPixmap(const AssetLoader& assets, const QString& name);

}  // namespace zr
