/*
 * Each test gets the host-driven flavour, a virtual clock it moves by hand, and the virtual device
 * connected through the C exports; the destructor disconnects any handle a test left set. connect
 * finds the device's input and output indices by name through the scan callbacks, then connects
 * and registers the send port and process callback. The remaining helpers look the device up by
 * handle, tick the library on the virtual clock, and turn the host's recorded messages into
 * process tuples.
 */
#include "flavour/HostDrivenFixture.h"

namespace zr::test {
namespace {

// The scan exports report through a callback with no context, so the first index lands here; -1
// when a scan finds nothing.
int found = -1;
void first(int* indices, int count) { found = count > 0 ? indices[0] : -1; }

}  // namespace

HostDrivenFixture::HostDrivenFixture() {
  // The virtual device reads the same clock the scheduler does, so both see the time the test sets
  // with advance.
  midi.setClock([this] { return now(); });
  handle = connect();
}

HostDrivenFixture::~HostDrivenFixture() {
  // Tests that disconnect by themselves set handle to null, so a device is never disconnected
  // twice from here.
  if (handle != nullptr) disConnectDevice(handle);
}

ZrDeviceHandle HostDrivenFixture::connect() {
  scanInDevice(kName, &first);
  // Read before the output scan overwrites found.
  const int in = found;
  scanOutDevice(kName, &first);
  ZrDeviceHandle connected = connectDevice(in, found, "97", 1, 2, 3);
  // On failure nothing is registered and null is returned; the tests' SetUp asserts it is not
  // null.
  if (connected == nullptr) return nullptr;
  registerSendPort(connected, kPort);
  deviceProcessCallback(connected, kProcessContext);
  return connected;
}

std::shared_ptr<ZrMIDIDevice> HostDrivenFixture::device() const {
  return ZrLibraryRuntime::instance().manager().find(
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)));
}

void HostDrivenFixture::drive(std::int64_t ms, std::int64_t stepMs, const std::vector<int>& ids) {
  for (std::int64_t t = 0; t < ms; t += stepMs) {
    advance(stepMs);
    for (const int id : ids) timerCallback(id == kHostTick ? nullptr : handle, id);
    midi.flushInput();
  }
}

std::vector<Process> HostDrivenFixture::processMessages() const {
  std::vector<Process> out;
  for (const auto& m : host.messages()) {
    // Only seven-element messages whose first element is the process shape count; elements 3 to 6
    // become the tuple.
    if (m.elements.size() != 7 || m.elements[0].value != ZR_PORT_SHAPE_PROCESS) continue;
    out.push_back({m.elements[3].value, m.elements[4].value, m.elements[5].value, m.elements[6].value});
  }
  return out;
}

std::vector<Process> HostDrivenFixture::endings() const {
  std::vector<Process> out;
  for (const auto& p : processMessages())
    if (p[0] != 1) out.push_back(p);
  return out;
}

}  // namespace zr::test
