#pragma once
// Reads the application's own assets ("assets/alg/alg_data.json",
// "assets/image/...") by their names.
//
// Assets are looked up under a list of roots, in order: by default the
// resources compiled into the program (":/") and then the folder the program
// is installed in. A name is relative, '/'-separated and may not leave its
// root ("." and ".." segments, absolute paths and backslashes are refused), so
// reading an asset never depends on the working directory.
//
// Threads: any (immutable).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zr {

class AssetLoader {
 public:
  struct Result {
    QByteArray data;
    QString error;  // empty when read
    bool ok() const { return error.isEmpty(); }
  };

  explicit AssetLoader(QStringList roots);
  // The resources in the program, then the program's folder.
  static AssetLoader bundled();

  Result read(const QString& name) const;

  static bool isValidName(const QString& name);

 private:
  QStringList roots_;
};

}  // namespace zr
