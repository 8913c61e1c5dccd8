#pragma once
// The device handles of the C interface: opaque tokens, each naming one live
// device of the library's manager.
//
// Thread safety: callable from any thread.

#include <cstdint>
#include <memory>

#include "ZrUSBTools.h"
#include "link/ZrLibraryRuntime.h"
#include "link/ZrMIDIDevice.h"

namespace zr {

inline std::uint64_t tokenOf(ZrDeviceHandle device) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(device));
}

// The live device a handle names; null for a null, stale or foreign handle.
inline std::shared_ptr<ZrMIDIDevice> liveDevice(ZrDeviceHandle device) {
  if (device == nullptr) return nullptr;
  return ZrLibraryRuntime::instance().manager().find(tokenOf(device));
}

}  // namespace zr
