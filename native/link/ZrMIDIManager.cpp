/*
 * Keeps the process's connected devices in a registry keyed by token and runs their life cycle.
 * connectDevice opens a port pair into a new ZrMIDIDevice and lists it. checkDeviceConnecting and
 * disconnectDevice unlist a device and stop it, and disconnectAll stops every device at unload.
 * The port lists and the scheduler are fetched through the injected sources on each call.
 * connectionMutex_ serialises connecting and disconnecting. Listeners are told of a disconnection
 * only after that lock is released, from a copy taken under listenerMutex_, so a listener may add
 * or remove listeners without deadlocking.
 */
#include "link/ZrMIDIManager.h"

#include "link/Utf8Text.h"
#include "link/ZrFileLog.h"
#include "link/ZrFlavour.h"
#include "link/ZrMIDIDevice.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>

namespace zr {

namespace {

// An index outside the list, negative included, yields an empty identifier instead of failing
// here; the device then does not open that port, so connectDevice answers 0.
std::string identifierAt(const std::vector<MidiPortInfo>& ports, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= ports.size()) return {};
  return ports[static_cast<std::size_t>(index)].identifier;
}

// An empty identifier, left by a port that never opened, never counts as listed, so such a device
// fails the presence check.
bool listsIdentifier(const std::vector<MidiPortInfo>& ports, const std::string& identifier) {
  return !identifier.empty() &&
         std::any_of(ports.begin(), ports.end(), [&](const MidiPortInfo& p) { return p.identifier == identifier; });
}

}  // namespace

ZrMIDIManager::ZrMIDIManager(BackendSource backend, SchedulerSource scheduler)
    : backend_(std::move(backend)), scheduler_(std::move(scheduler)) {}

ZrMIDIManager::~ZrMIDIManager() { disconnectAll(); }

std::vector<int> ZrMIDIManager::scanInputs(std::string_view filter) { return scan(true, filter); }

std::vector<int> ZrMIDIManager::scanOutputs(std::string_view filter) { return scan(false, filter); }

std::vector<int> ZrMIDIManager::scan(bool inputs, std::string_view filter) {
  // A filter that is not UTF-8 names no port: it finds none.
  if (!isCheckedUtf8(filter)) return {};
  // The lists are fetched afresh on each scan, so the indices reflect the system's order at this
  // moment and may shift before connectDevice reads them again.
  const auto ports = inputs ? backend_().inputs() : backend_().outputs();
  const auto wanted = textFromOutside(filter);
  std::vector<int> indices;
  for (std::size_t k = 0; k < ports.size(); ++k) {
    // The empty wanted text is contained in every name, so an empty filter over three ports
    // returns {0, 1, 2}.
    if (textFromOutside(ports[k].name).containsIgnoreCase(wanted)) indices.push_back(static_cast<int>(k));
  }
  return indices;
}

std::uint64_t ZrMIDIManager::connectDevice(int inputIndex, int outputIndex, const std::string& productId,
                                           const CallbackInstaller& install) {
  // Held until the device is listed, so connects, presence checks and disconnects run one at a
  // time.
  std::lock_guard lock(connectionMutex_);
  ZrMidiBackend& backend = backend_();
  const std::string inputId = identifierAt(backend.inputs(), inputIndex);
  const std::string outputId = identifierAt(backend.outputs(), outputIndex);

  // The token is reserved first because the device carries it as its handle; a failed device is
  // never added under it.
  const std::uint64_t token = registry_.reserveToken();
  auto device = std::make_shared<ZrMIDIDevice>(token, scheduler_());
  // Callbacks go in before the ports open, since openInput starts the input at once.
  if (install) install(*device);
  // Both ports are attempted even when the first fails; connectResult then reads -1 either way.
  device->openOutput(backend, outputId);
  device->openInput(backend, inputId);
  if (device->connectResult() != 0) {
    // The host treats a null handle as "no connection" and tries again
    // later; a half-open device would only leak.
    ZrFileLog::instance().Log("connectDevice: port did not open (input " + juce::String(inputIndex) + ", output " +
                              juce::String(outputIndex) + ")");
    // This local is the only owner, so the device is stopped before it is destroyed on return.
    device->stopDevice();
    return 0;
  }
  // Set after both ports opened and before registry_.add publishes the device, as setProductId
  // requires.
  device->setProductId(productId);
  registry_.add(token, std::move(device));
  std::fputs("\n connectDevice: ", stdout);
  return token;
}

std::shared_ptr<ZrMIDIDevice> ZrMIDIManager::find(std::uint64_t token) const { return registry_.find(token); }

std::vector<std::shared_ptr<ZrMIDIDevice>> ZrMIDIManager::devices() const { return registry_.devices(); }

bool ZrMIDIManager::checkDeviceConnecting(std::uint64_t token) {
  // Looked up without connectionMutex_, so querying the port lists does not block connects; the
  // lock below rechecks the listing.
  const auto device = registry_.find(token);
  if (device == nullptr) return false;
  ZrMidiBackend& backend = backend_();
  if (listsIdentifier(backend.inputs(), device->inputIdentifier()) &&
      listsIdentifier(backend.outputs(), device->outputIdentifier())) {
    return true;
  }
  {
    std::lock_guard lock(connectionMutex_);
    // Another caller may have handled the loss meanwhile: report it once.
    if (registry_.find(token) == nullptr) return false;
    // Reported under the lock and before the stop, because a stopping device drops every report.
    device->reportState(-1);
    if (!disconnectLocked(token)) return false;
  }
  // Told outside connectionMutex_, as disconnectLocked expects of its callers.
  tellListeners(token);
  return false;
}

void ZrMIDIManager::disconnectDevice(std::uint64_t token) {
  {
    std::lock_guard lock(connectionMutex_);
    if (!disconnectLocked(token)) return;
  }
  tellListeners(token);
}

bool ZrMIDIManager::disconnectLocked(std::uint64_t token) {
  // Unlisted first, so find() no longer returns the device once its stop begins.
  auto device = registry_.remove(token);
  if (device == nullptr) return false;
  device->stopDevice();
  // A host-driven library runs tasks only when the host asks: a delayed
  // deletion could wait for ever. An export still holding the device keeps
  // it until it returns.
  if (!ZrFlavour::current().hostDriven())
    scheduler_().callAfter(kDeletionDelayMs, [device = std::move(device)]() mutable { device.reset(); });
  return true;
}

int ZrMIDIManager::addListener(Listener listener) {
  std::lock_guard lock(listenerMutex_);
  // Ids start at 1 and only grow, so a removed id is not handed out again.
  const int id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void ZrMIDIManager::removeListener(int id) {
  std::lock_guard lock(listenerMutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ZrMIDIManager::tellListeners(std::uint64_t token) {
  std::vector<std::pair<int, Listener>> listeners;
  {
    std::lock_guard lock(listenerMutex_);
    // Listeners run on this copy without the lock; one added or removed meanwhile counts from the
    // next disconnection.
    listeners = listeners_;
  }
  // Walked backwards: the last added listener is told first, each with state -1.
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) it->second(token, -1);
}

void ZrMIDIManager::disconnectAll() {
  std::lock_guard lock(connectionMutex_);
  // Stopped without the deferred deletion: the registry's references drop at the end of this loop,
  // so each device is freed unless an export still holds it.
  for (auto& device : registry_.removeAll()) device->stopDevice();
}

}  // namespace zr
