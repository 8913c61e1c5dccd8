#pragma once
// Registers the platform services of a window's instance.
//
// The main window offers, in this order: the multi-window calls (when given
// the service), the compression service, the folders, the screen
// information, the preferences store, the URL opener and the window manager;
// and it keeps the hook that gives every settings window created later its
// multi-window calls (under the id in its arguments), window manager, screen
// information, preferences store and file picker.
//
// Threads: GUI thread only.

#include <memory>

class MultiWindowService;
class QWidget;

namespace zr {
class Instance;
}

void registerMainWindowServices(zr::Instance& instance, QWidget& window,
                                std::shared_ptr<MultiWindowService> multiWindow = nullptr);
void registerSecondaryWindowServices(zr::Instance& instance, QWidget& window);
