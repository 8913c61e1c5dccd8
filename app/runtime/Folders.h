#pragma once
// Well-known folders of the application. Tests give their own.
//
// Threads: any (immutable).

#include <QString>

namespace zr {

class Folders {
 public:
  Folders(QString applicationSupport, QString temporary);
  // The platform's folders for this user.
  static Folders system();

  // Where the application keeps its own working files (created on demand by
  // whoever writes there).
  const QString& applicationSupport() const { return applicationSupport_; }
  const QString& temporary() const { return temporary_; }

 private:
  QString applicationSupport_;
  QString temporary_;
};

}  // namespace zr
