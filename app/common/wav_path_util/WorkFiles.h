#pragma once
// Working files of one process in a folder of the application. Two copies
// of the program may run at once, so each names its own
// "work-<process id>-<name>" and removes them when it is done with them. At
// the start, what others left is removed: the working files of processes
// that no longer run (they crashed), and any older than kLeftAgeHours (a
// process id since taken by another program).
//
// Threads: any.

#include <QString>
#include <QStringList>

namespace zr {

class WorkFiles {
 public:
  // No working file is used for this long: one that is older was left behind.
  static constexpr int kLeftAgeHours = 24;

  // "work-<this process's id>-<name>".
  static QString name(const QString& name);

  // Removes from `folder` the working files left there (above), and the
  // files named in `unowned` (their names before they carried an id) once
  // older than kLeftAgeHours. Only plain files: never a symlink or what it
  // names, nothing else.
  static void removeLeft(const QString& folder, const QStringList& unowned);

  // Whether a process with this id runs (any user's); on systems without
  // POSIX processes, always.
  static bool processRuns(qint64 id);
};

}  // namespace zr
