#pragma once

// Marks a function of the library's C interface. Everything else in the
// library is compiled with hidden visibility. On Windows the DLL's exports
// are exactly the names of native/windows/ZrUSBTools.def, and a host calls
// them through the import library's thunks or GetProcAddress, so the mark
// is empty there (the tests also link the library's code statically).
#if defined(_WIN32)
#  define ZR_EXPORT
#else
#  define ZR_EXPORT __attribute__((visibility("default")))
#endif
