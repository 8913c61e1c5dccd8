// zr-asset-painter APP_DIR [NAME...]: draws the application's pictures into
// APP_DIR (the repository's app/ folder), all of them or the named ones.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include "AssetDrawings.h"

int main(int argc, char* argv[]) {
  // Some pictures hold text, which needs the fonts of a platform; none needs
  // a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments().mid(1);
  QTextStream err(stderr);
  if (arguments.isEmpty()) {
    err << "usage: zr-asset-painter APP_DIR [NAME...]\n";
    return 2;
  }
  const QDir root(arguments.first());
  const QStringList only = arguments.mid(1);
  int written = 0;
  for (const AssetDrawing& drawing : assetDrawings()) {
    if (!only.isEmpty() && !only.contains(drawing.name)) continue;
    QImage image(drawing.logicalSize * kAssetScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(kAssetScale, kAssetScale);
      drawing.draw(painter);
    }
    const QString path = root.filePath(drawing.name);
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
      err << "cannot write " << path << "\n";
      return 1;
    }
    ++written;
  }
  if (written == 0) {
    err << "no drawing of that name\n";
    return 1;
  }
  return 0;
}
