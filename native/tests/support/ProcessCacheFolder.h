#pragma once
// ctest runs the tests of one executable as processes side by side, all
// with the executable's cache folder, and each process starts the library's
// log afresh there. A test that reads the log gives its process a cache
// folder of its own first, before anything in the process logs.
//
// The Windows build runs each executable as one process, alone where it
// reads the log (its cache folder is the user's, not a setting): nothing to
// do there.

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>

namespace zr::test {

#if defined(_WIN32)
inline void useProcessOwnCacheFolder() {}
#else
inline void useProcessOwnCacheFolder() {
  static const bool done = [] {
    const char* base = std::getenv("XDG_CACHE_HOME");
    const std::string folder =
        std::string(base != nullptr ? base : "/tmp") + "/process-" + std::to_string(::getpid());
    return ::setenv("XDG_CACHE_HOME", folder.c_str(), 1) == 0;
  }();
  static_cast<void>(done);
}
#endif

}  // namespace zr::test
