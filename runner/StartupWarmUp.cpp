#include "StartupWarmUp.h"

#include "common/l10n/localizations.h"
#include "common/style/ui/SourceFont.h"

#if defined(ZR_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

// fontconfig keeps one configuration per process and installs it atomically,
// so Qt asking for it at the same time is safe: one of the two loads wins.
// The sans-serif family and the tables are function-local statics: a caller
// on the GUI thread waits for this thread's answer instead of starting its
// own.
StartupWarmUp::StartupWarmUp() {
  thread_ = std::thread([] {
#if defined(ZR_HAVE_FONTCONFIG)
    FcInit();
    static_cast<void>(platformSansSerifFamily());
#endif
    static_cast<void>(ZrLocalizations::keys());
  });
}

StartupWarmUp::~StartupWarmUp() {
  if (thread_.joinable()) thread_.join();
}
