#pragma once
// Tests of single-threaded numerical work (whole clone captures) take
// minutes under ThreadSanitizer and have no threads for it to check; they
// skip themselves in that build and run in the normal and address-checked
// ones.

#include <gtest/gtest.h>

namespace zr::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

}  // namespace zr::test

#define ZR_SKIP_SINGLE_THREADED_UNDER_TSAN()                                                          \
  do {                                                                                               \
    if (::zr::test::kUnderThreadSanitizer)                                                           \
      GTEST_SKIP() << "single-threaded numerics: run in the normal and AddressSanitizer builds only"; \
  } while (false)
