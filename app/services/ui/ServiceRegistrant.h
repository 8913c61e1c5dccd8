#pragma once
// Registers the platform services of a window's instance.
//
// The main window offers, in this order: the multi-window calls (once the
// settings windows exist), the compression service, the folders, the screen
// information, the preferences store, the URL opener and the window manager;
// and it keeps the hook that gives every settings window created later its
// window manager, screen information and preferences store.
//
// Threads: GUI thread only.

class QWidget;

namespace zr {
class Instance;
}

void registerMainWindowServices(zr::Instance& instance, QWidget& window);
void registerSecondaryWindowServices(zr::Instance& instance, QWidget& window);
