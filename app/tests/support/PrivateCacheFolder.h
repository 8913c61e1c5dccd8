#pragma once
// The native library keeps its log in the user's cache folder: a test
// process that loads it points XDG_CACHE_HOME at a folder of its own, once,
// before the library's first use.

#include <QTemporaryDir>

namespace zr::test {

const QTemporaryDir& privateCacheFolder();

}  // namespace zr::test
