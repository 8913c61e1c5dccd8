#include "link/ZrExportGuard.h"

#include "link/ZrFileLog.h"

namespace zr {

void logExportFailure(const char* name, const char* reason) noexcept {
  try {
    ZrFileLog::instance().Log(juce::String(name) + " failed: " + juce::String(reason));
  } catch (...) {
    // Out of memory even for the log line: the failure value says enough.
  }
}

}  // namespace zr
