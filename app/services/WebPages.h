#pragma once
// The web pages the windows open (the manual, the feedback page, the
// maker's site): opened in the user's browser through the window's opener,
// and a page that cannot be opened told to the user instead of nothing.
//
// Threads: GUI thread of the window's instance only.

#include <QString>

#include "runtime/DialogSeam.h"

namespace zr {
class Instance;
}

namespace web_pages {

// Opens `address` through `window`'s opener. When it cannot (an address the
// opener refuses, or no browser could be started), logs "Could not launch "
// and the address and returns false.
bool open(zr::Instance& window, const QString& address);

// What tells the user, in the language of `localeName`, that the page at
// `address` could not be opened: a short message naming the address, which
// the user can copy.
zr::DialogSeam::Copyable notOpened(const QString& localeName, const QString& address);

}  // namespace web_pages
