#include "common/wav_path_util/WorkFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#if defined(Q_OS_UNIX)
#include <signal.h>

#include <cerrno>
#endif

namespace zr {
namespace {

// "work-<id>-<name>": the id.
const QRegularExpression& workFilePattern() {
  static const QRegularExpression pattern(QStringLiteral("^work-([0-9]{1,10})-."));
  return pattern;
}

bool olderThanLeftAge(const QFileInfo& file) {
  return file.lastModified().secsTo(QDateTime::currentDateTime()) > qint64{WorkFiles::kLeftAgeHours} * 3600;
}

}  // namespace

QString WorkFiles::name(const QString& name) {
  return QStringLiteral("work-%1-").arg(QCoreApplication::applicationPid()) + name;
}

void WorkFiles::removeLeft(const QString& folder, const QStringList& unowned) {
  const QDir dir(folder);
  if (!dir.exists()) return;
  for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
    if (file.isSymLink()) continue;
    const QRegularExpressionMatch work = workFilePattern().match(file.fileName());
    const bool left = work.hasMatch()
                          ? !processRuns(work.captured(1).toLongLong()) || olderThanLeftAge(file)
                          : unowned.contains(file.fileName()) && olderThanLeftAge(file);
    // Removing a name never follows a symlink put there since.
    if (left) QFile::remove(file.filePath());
  }
}

#if defined(Q_OS_UNIX)

bool WorkFiles::processRuns(qint64 id) {
  if (id <= 0 || id != static_cast<pid_t>(id)) return false;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

#else

// Where processes are not POSIX ones (no Windows build of the application
// yet), every process counts as running and the age alone tells a left file.
bool WorkFiles::processRuns(qint64) { return true; }

#endif

}  // namespace zr
