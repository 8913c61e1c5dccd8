#pragma once
// Every function of the C interface runs its body through guardExport:
// whatever the body throws (std::bad_alloc above all) is logged with the
// export's name and turned into the export's failure value, so nothing is
// thrown across the C interface.
//
// Thread safety: any thread.

#include <exception>
#include <string>
#include <utility>

namespace zr {

// Logs "<name> failed: <reason>" to the library's file log; never throws.
void logExportFailure(const char* name, const char* reason) noexcept;

template <typename Result, typename Body>
Result guardExport(const char* name, Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    logExportFailure(name, e.what());
  } catch (...) {
    logExportFailure(name, "unknown exception");
  }
  return failure;
}

template <typename Body>
void guardExport(const char* name, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& e) {
    logExportFailure(name, e.what());
  } catch (...) {
    logExportFailure(name, "unknown exception");
  }
}

}  // namespace zr
