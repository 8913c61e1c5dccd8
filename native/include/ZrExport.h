#pragma once

// Marks a function of the library's C interface. Everything else in the
// library is compiled with hidden visibility.
#if defined(_WIN32)
#  if defined(ZR_BUILDING_LIBRARY)
#    define ZR_EXPORT __declspec(dllexport)
#  else
#    define ZR_EXPORT __declspec(dllimport)
#  endif
#else
#  define ZR_EXPORT __attribute__((visibility("default")))
#endif
