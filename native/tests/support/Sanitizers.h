#pragma once
// Which sanitizer a test program is built with, as preprocessor values for
// `#if`: GCC says so with __SANITIZE_*__, clang only through __has_feature.

#if defined(__SANITIZE_ADDRESS__)
#define ZR_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZR_UNDER_ADDRESS_SANITIZER
#define ZR_UNDER_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define ZR_UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZR_UNDER_THREAD_SANITIZER 1
#endif
#endif
#ifndef ZR_UNDER_THREAD_SANITIZER
#define ZR_UNDER_THREAD_SANITIZER 0
#endif
