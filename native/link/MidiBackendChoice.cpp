#include "link/MidiBackendChoice.h"

#include "link/JuceMidiBackend.h"
#include "link/ZrFileLog.h"
#include "virtual/VirtualDeviceServer.h"
#include "virtual/VirtualMidiDevice.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace zr {

namespace {

// The device as its boot code runs it: it answers the handshake and takes an
// old-protocol update; after the update's jump it restarts in normal mode,
// serving its state, with new ports.
std::unique_ptr<virt::VirtualMidiDevice> deviceInUpdateMode() {
  auto device = std::make_unique<virt::VirtualMidiDevice>();
  device->serveDevice().startInUpdateMode();
  return device;
}

}  // namespace

std::unique_ptr<ZrMidiBackend> makeMidiBackendFromEnvironment() {
  const char* value = std::getenv(kMidiBackendVariable);
  if (value != nullptr && std::string_view(value) == "virtual") {
    ZrFileLog::instance().Log("MIDI ports: virtual device");
    auto device = std::make_unique<virt::VirtualMidiDevice>();
    device->serveDevice();
    return device;
  }
  if (value != nullptr && std::string_view(value) == "virtual-lost-echoes") {
    ZrFileLog::instance().Log("MIDI ports: virtual device that loses every move's echo");
    auto device = std::make_unique<virt::VirtualMidiDevice>();
    constexpr std::uint32_t kMoveAddress = 0x05000003;
    device->serveDevice().addFault(
        virt::ScriptedFault::silent({kMoveAddress, std::nullopt}).repeated(std::numeric_limits<int>::max()));
    return device;
  }
  if (value != nullptr && std::string_view(value) == "virtual-update") {
    ZrFileLog::instance().Log("MIDI ports: virtual device in update mode");
    return deviceInUpdateMode();
  }
  return std::make_unique<JuceMidiBackend>();
}

}  // namespace zr
