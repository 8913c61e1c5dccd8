# Sanitizers apply to everything, JUCE included, so that a report inside
# library code is seen with its caller.
if(ZR_SANITIZE AND ZR_TSAN)
  message(FATAL_ERROR "ZR_SANITIZE and ZR_TSAN cannot be combined")
endif()
if(ZR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# Fuzzers: everything is instrumented for libFuzzer's coverage; the fuzz
# executables link its driver (native/fuzz). Combine with ZR_SANITIZE.
if(ZR_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZR_BUILD_FUZZERS needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
