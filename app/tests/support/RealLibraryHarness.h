#pragma once
// The real native library, linked into the test process, with its virtual
// "Korvane II PRO" and virtual scheduler, bound to an instance that runs on a
// virtual clock. Both sides' time moves together through advance().
//
// Link: app_core and zr_native.

#include <map>
#include <memory>
#include <string>

#include "PrivateCacheFolder.h"
#include "TestInstance.h"
#include "common/usb_tools/ZrDevice.h"
#include "common/usb_tools/lib_tools.h"
#include "link/ZrLibraryRuntime.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

namespace zr::test {

// The library's functions as linked, by name; `overrides` replaces some.
ZrLibTools::Lookup linkedLibrary(std::map<std::string, void*> overrides = {});

class RealLibraryHarness {
 public:
  explicit RealLibraryHarness(std::map<std::string, void*> overrides = {},
                              std::shared_ptr<zr::FilePicker> picker = nullptr);

  zr::Instance& instance() { return *window; }
  // Moves both sides' time in 10 ms steps.
  void advance(int ms);
  // Starts the device watch and lets it connect; the device or null.
  std::shared_ptr<ZrDevice> connect();
  // The library's own object behind an application device.
  std::shared_ptr<zr::ZrMIDIDevice> nativeDevice(const std::shared_ptr<ZrDevice>& device);

  const QTemporaryDir& cache = privateCacheFolder();
  zr::virt::VirtualScheduler scheduler;
  zr::virt::VirtualMidiDevice midi;
  zr::ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  // The main window's instance, its clock and folder.
  TestInstance window;
};

}  // namespace zr::test
