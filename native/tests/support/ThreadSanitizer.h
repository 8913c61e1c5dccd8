#pragma once
// Tests of single-threaded numerical work (whole clone captures) take
// minutes under ThreadSanitizer and have no threads for it to check; they
// skip themselves in that build and run in the normal and address-checked
// ones.

#include <gtest/gtest.h>

#include "Sanitizers.h"

namespace zr::test {

inline constexpr bool kUnderThreadSanitizer = ZR_UNDER_THREAD_SANITIZER != 0;

}  // namespace zr::test

#define ZR_SKIP_SINGLE_THREADED_UNDER_TSAN()                                                          \
  do {                                                                                               \
    if (::zr::test::kUnderThreadSanitizer)                                                           \
      GTEST_SKIP() << "single-threaded numerics: run in the normal and AddressSanitizer builds only"; \
  } while (false)
