#include "link/ZrExportGuard.h"

#include "link/Utf8Text.h"
#include "link/ZrFileLog.h"

namespace zr {

void logExportFailure(const char* name, const char* reason) noexcept {
  try {
    ZrFileLog::instance().Log(juce::String(name) + " failed: " + textFromOutside(reason));
  } catch (...) {
    // Out of memory even for the log line: the failure value says enough.
  }
}

}  // namespace zr
