/*
 * Gives the process one temporary folder and points XDG_CACHE_HOME at it.
 */
#include "PrivateCacheFolder.h"

namespace zr::test {

const QTemporaryDir& privateCacheFolder() {
  static QTemporaryDir dir;
  qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
  return dir;
}

}  // namespace zr::test
