#include "FontConfigWarmUp.h"

#if defined(ZR_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

// fontconfig keeps one configuration per process and installs it atomically,
// so Qt asking for it at the same time is safe: one of the two loads wins.
FontConfigWarmUp::FontConfigWarmUp() {
#if defined(ZR_HAVE_FONTCONFIG)
  thread_ = std::thread([] { FcInit(); });
#endif
}

FontConfigWarmUp::~FontConfigWarmUp() {
  if (thread_.joinable()) thread_.join();
}
