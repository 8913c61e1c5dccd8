#pragma once
// The main window's page controllers that this layer builds: the preset
// list controller and the tab selection, supplied to the instance's
// ZrPageControllers so that each connection registers them afresh.
//
// Threads: GUI thread only.

namespace zr {
class Instance;
}

void supplyMainWindowControllers(zr::Instance& instance);
