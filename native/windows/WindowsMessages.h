#pragma once
// The Windows message loop as the host-driven flavour uses it: JUCE's
// message manager belongs to the thread that first creates it, and its
// timers and asynchronous calls run only while that thread dispatches
// Windows messages.
//
// Thread safety: both functions act on the calling thread's message queue;
// call them from the thread that hosts the library's messages.

#include "link/ZrFlavour.h"

namespace zr {

ZrFlavour::PlatformMessages windowsMessages();

}  // namespace zr
