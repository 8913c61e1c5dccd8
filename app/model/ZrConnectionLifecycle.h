#pragma once
// What a connection sets up and leaves behind in an instance: the main
// window's page controllers, registered for lazy construction when a device
// starts connecting, and the device-state singletons (preset controller,
// global EQ, global settings), dropped with the controllers when the last
// device has gone, so that every connection starts fresh. The effect
// catalogue is not touched.
//
// The page controllers are Widgets-side classes: the windows supply their
// factories through the instance's ZrPageControllers at start-up, and the
// registrations follow the fixed order below whatever the order of supply.
//
// Threads: GUI thread of the owning instance only.

#include <functional>
#include <memory>

#include "runtime/ControllerRegistry.h"

namespace zr {
class Instance;
}

// Lazy registration and removal of one page controller type.
struct ZrPageControllerEntry {
  std::function<void(zr::Instance&)> lazyPut;
  std::function<void(zr::Instance&)> remove;

  // T built by `make` at its first look-up, registered by type, no tag.
  template <class T>
  static ZrPageControllerEntry of(std::function<std::unique_ptr<T>(zr::Instance&)> make) {
    return {[make](zr::Instance& instance) {
              registryOf(instance).lazyPut<T>([&instance, make] { return make(instance); });
            },
            [](zr::Instance& instance) { registryOf(instance).remove<T>(); }};
  }

  explicit operator bool() const { return static_cast<bool>(lazyPut); }

 private:
  static zr::ControllerRegistry& registryOf(zr::Instance& instance);
};

// The main window's page controllers, in registration and removal order.
// An empty entry is skipped.
struct ZrPageControllers {
  ZrPageControllerEntry effectController;
  ZrPageControllerEntry presetListSourceController;
  ZrPageControllerEntry listSelectedController;
  ZrPageControllerEntry algorithmController;
};

// Registers the page controllers supplied in the instance's
// ZrPageControllers; nothing is built here.
void lazyPutGetxController(zr::Instance& instance);

// Drops the reply parser (its factory-reset dialog closes, its reload ends),
// cancels every pending wait, drops ZrModelPresetControl, ZrGlobalEQModel
// and GlobalDataStruct, in this order, makes the catalogue's user slot
// names unknown, then removes the page controllers' registrations (a built
// one is closed: its close hook runs).
void cleanCache(zr::Instance& instance);

// Installs the data model's entry points in the instance's device link
// (ZrDataModelLink): every reply goes to ZrModelPresetControl::analysisData,
// cleanCache runs after the last device has gone.
void installDataModel(zr::Instance& instance);
