/*
 * Builds a lookup of the native library's functions as linked, by name, with any overrides
 * applied, and hands it to a DeviceManager placed among the window's singletons. advance() moves
 * the virtual scheduler, the virtual MIDI input and the window's clock together. connect() uses
 * advance() to let the device watch run before it reads the current device.
 */
#include "RealLibraryHarness.h"

#include "ZrUSBTools.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/device_manager.h"
#include "link/ZrMIDIDevice.h"

namespace zr::test {

ZrLibTools::Lookup linkedLibrary(std::map<std::string, void*> overrides) {
  std::map<std::string, void*> functions = {
      {"InitDartApiDL", reinterpret_cast<void*>(&InitDartApiDL)},
      {"scanInDevice", reinterpret_cast<void*>(&scanInDevice)},
      {"scanOutDevice", reinterpret_cast<void*>(&scanOutDevice)},
      {"connectDevice", reinterpret_cast<void*>(&connectDevice)},
      {"registerSendPort", reinterpret_cast<void*>(&registerSendPort)},
      {"disConnectDevice", reinterpret_cast<void*>(&disConnectDevice)},
      {"checkDeviceConnecting", reinterpret_cast<void*>(&checkDeviceConnecting)},
      {"sendMidiMessage", reinterpret_cast<void*>(&sendMidiMessage)},
      {"deviceStartUpdate", reinterpret_cast<void*>(&deviceStartUpdate)},
      {"deviceProcessCallback", reinterpret_cast<void*>(&deviceProcessCallback)},
      {"toolStartCompress", reinterpret_cast<void*>(&toolStartCompress)},
      {"toolStartDecompress", reinterpret_cast<void*>(&toolStartDecompress)},
      {"getNormalWav", reinterpret_cast<void*>(&getNormalWav)},
      {"namConvertCloData", reinterpret_cast<void*>(&namConvertCloData)},
      {"namConvertCloStop", reinterpret_cast<void*>(&namConvertCloStop)},
  };
  // An override with a listed name replaces that function, and any other name adds an entry.
  for (auto& [name, function] : overrides) functions[name] = function;
  // The lambda takes ownership of the map, and a name it does not hold gives nullptr.
  return [functions = std::move(functions)](const char* name) -> void* {
    const auto it = functions.find(name);
    return it != functions.end() ? it->second : nullptr;
  };
}

RealLibraryHarness::RealLibraryHarness(std::map<std::string, void*> overrides, std::shared_ptr<zr::FilePicker> picker)
    : window(std::move(picker)) {
  window->singletons().emplace<DeviceManager>(*window,
                                               std::make_shared<ZrLibTools>(linkedLibrary(std::move(overrides))));
}

void RealLibraryHarness::advance(int ms) {
  // The time moves in whole 10 ms steps, so a value that is not a multiple of 10 rounds up:
  // advance(25) runs three steps, 30 ms.
  for (int t = 0; t < ms; t += 10) {
    scheduler.advance(10);
    midi.flushInput();
    window.clock.advance(10);
  }
}

std::shared_ptr<ZrDevice> RealLibraryHarness::connect() {
  ZrDeviceManager& manager = ZrDeviceManager::of(*window);
  manager.startScanTimer();
  // One watch period lets the scan timer fire before the current device is read. That device is
  // null when nothing connected.
  advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs));
  return manager.getCurrentDevice();
}

std::shared_ptr<zr::ZrMIDIDevice> RealLibraryHarness::nativeDevice(const std::shared_ptr<ZrDevice>& device) {
  // The runtime's manager finds its device by the address behind the application device, taken as
  // a 64-bit number.
  return zr::ZrLibraryRuntime::instance().manager().find(
      static_cast<uint64_t>(reinterpret_cast<uintptr_t>(device->pointer())));
}

}  // namespace zr::test
