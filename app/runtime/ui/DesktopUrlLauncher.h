#pragma once
// The program's launcher for UrlOpener: hands the address to the desktop's
// browser through Qt, without a shell.
//
// Threads: GUI thread only.

#include "runtime/UrlOpener.h"

namespace zr {

UrlOpener::Launch desktopUrlLauncher();

}  // namespace zr
