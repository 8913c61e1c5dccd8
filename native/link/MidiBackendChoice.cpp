#include "link/MidiBackendChoice.h"

#include "link/JuceMidiBackend.h"
#include "link/ZrFileLog.h"
#include "virtual/VirtualMidiDevice.h"

#include <cstdlib>
#include <string_view>

namespace zr {

std::unique_ptr<ZrMidiBackend> makeMidiBackendFromEnvironment() {
  const char* value = std::getenv(kMidiBackendVariable);
  if (value != nullptr && std::string_view(value) == "virtual") {
    ZrFileLog::instance().Log("MIDI ports: virtual device");
    auto device = std::make_unique<virt::VirtualMidiDevice>();
    device->serveDevice();
    return device;
  }
  return std::make_unique<JuceMidiBackend>();
}

}  // namespace zr
