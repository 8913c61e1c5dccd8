#include "StartupWarmUp.h"

#include <QThread>

#include <utility>

#include "common/l10n/localizations.h"
#include "common/style/ui/SourceFont.h"

#if defined(ZR_HAVE_QTDBUS)
#include <QDBusConnection>
#endif

namespace {

// The sans-serif family and the tables are function-local statics: a caller
// on the GUI thread waits for this thread's answer instead of starting its
// own.
void readWhatTheFirstWindowNeeds() {
#if defined(ZR_HAVE_QTDBUS)
  // Qt keeps one session bus connection per process, made once under a
  // lock: the accessibility bridge, at the first label's text, finds it made
  // (or found missing) instead of waiting for the bus there.
  static_cast<void>(QDBusConnection::sessionBus());
#endif
  loadPlatformFontConfiguration();
  static_cast<void>(ZrLocalizations::keys());
}

}  // namespace

StartupWarmUp::StartupWarmUp() : StartupWarmUp(readWhatTheFirstWindowNeeds) {}

StartupWarmUp::StartupWarmUp(std::function<void()> work) {
  // Qt takes the first thread that asks for its thread data as the main
  // thread. The work makes Qt objects (the bus connection's manager, the
  // tables' file), so this thread asks first: a QApplication made here
  // afterwards is on Qt's main thread, however the two threads are timed.
  static_cast<void>(QThread::currentThread());
  thread_ = std::thread(std::move(work));
}

StartupWarmUp::~StartupWarmUp() {
  if (thread_.joinable()) thread_.join();
}
