/*
 * Keeps two folder paths, either given directly or, through system(), the platform's per-user
 * application data location and temporary folder.
 */
#include "runtime/Folders.h"

#include <QDir>
#include <QStandardPaths>

namespace zr {

Folders::Folders(QString applicationSupport, QString temporary)
    : applicationSupport_(std::move(applicationSupport)), temporary_(std::move(temporary)) {}

Folders Folders::system() {
  return Folders(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), QDir::tempPath());
}

}  // namespace zr
