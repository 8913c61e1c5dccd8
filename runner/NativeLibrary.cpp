#include "NativeLibrary.h"

#include <dlfcn.h>

namespace NativeLibrary {

QString fileName() { return QStringLiteral(ZR_NATIVE_LIBRARY_FILE_NAME); }

QString load(const QString& file) {
  const QByteArray path = file.toLocal8Bit();
  // Global: the application finds the functions through the process's
  // global scope, not through this handle. Now: a missing symbol shows
  // here, not at the first device call.
  if (dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL) != nullptr) return {};
  const char* error = dlerror();
  return error != nullptr ? QString::fromLocal8Bit(error) : QStringLiteral("%1 could not be loaded").arg(file);
}

}  // namespace NativeLibrary
