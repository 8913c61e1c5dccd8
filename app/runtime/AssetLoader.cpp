/*
 * Tries an asset name under each root in order and returns the bytes of the first file that
 * exists, or an error text.
 */
#include "runtime/AssetLoader.h"

#include <QCoreApplication>
#include <QFile>

namespace zr {

AssetLoader::AssetLoader(QStringList roots) : roots_(std::move(roots)) {}

AssetLoader AssetLoader::bundled() {
  QStringList roots{QStringLiteral(":/")};
  // The program's folder is asked for only when an application object exists to report it.
  if (QCoreApplication::instance() != nullptr) roots << QCoreApplication::applicationDirPath();
  return AssetLoader(roots);
}

bool AssetLoader::isValidName(const QString& name) {
  if (name.isEmpty() || name.startsWith('/') || name.startsWith(':') || name.contains('\\')) return false;
  const QStringList segments = name.split('/');
  for (const QString& segment : segments) {
    // Empty segments are refused too, so "a//b" fails as well as "a/../b".
    if (segment.isEmpty() || segment == "." || segment == "..") return false;
  }
  return true;
}

AssetLoader::Result AssetLoader::read(const QString& name) const {
  if (!isValidName(name)) return {{}, QStringLiteral("Invalid asset name \"%1\"").arg(name)};
  for (const QString& root : roots_) {
    // Avoids a doubled slash, so the root ":/" gives ":/assets/...".
    const QString path = root.endsWith('/') ? root + name : root + '/' + name;
    QFile file(path);
    if (!file.exists()) continue;
    // A file that exists but cannot be opened ends the search with an error; later roots are not
    // tried.
    if (!file.open(QIODevice::ReadOnly)) {
      return {{}, QStringLiteral("Asset \"%1\" cannot be read: %2").arg(name, file.errorString())};
    }
    return {file.readAll(), {}};
  }
  return {{}, QStringLiteral("Asset \"%1\" not found").arg(name)};
}

}  // namespace zr
