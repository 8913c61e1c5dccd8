/*
 * Forwards each request to the function the widgets layer installed. Without one, it falls back to
 * a log line and, for warn, a zero id.
 */
#include "common/Task/ImportDialogs.h"

#include <QDebug>

#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace zr {

ImportDialogs& ImportDialogs::of(Instance& instance) { return instance.singletons().get<ImportDialogs>(); }

std::vector<ImportDialogs::DialogId> ImportDialogs::topDialogs(int count) const {
  return onTopDialogs ? onTopDialogs(count) : std::vector<DialogId>{};
}

void ImportDialogs::close(DialogId dialog) const {
  // Zero means "no dialog", which is what warn returns when no handler is installed, so it is
  // never passed on.
  if (dialog != 0 && onClose) onClose(dialog);
}

ImportDialogs::DialogId ImportDialogs::warn(ImportWarning warning) const {
  if (onWarn) return onWarn(std::move(warning));
  qCWarning(zrLog).noquote() << QStringLiteral("[dialog] warning:") << warning.title << warning.content;
  return 0;
}

void ImportDialogs::successToast(const QString& text) const {
  if (onSuccessToast) {
    onSuccessToast(text);
    return;
  }
  qInfo().noquote() << QStringLiteral("[dialog] toast:") << text;
}

}  // namespace zr
