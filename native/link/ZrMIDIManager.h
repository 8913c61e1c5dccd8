#pragma once
// The process's connected devices: port discovery by name, connecting a
// port pair, the presence check, disconnecting and the deferred deletion.
//
// Thread safety: every member may be called from any thread (in the
// application: the event-loop threads of the windows). Connecting, the
// presence check and disconnecting are serialised among themselves; none of
// them may be called from a device's report callback, input thread or timer.

#include "link/MidiPortSeam.h"
#include "link/ZrDeviceRegistry.h"
#include "link/ZrScheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr {

class ZrMIDIDevice;

class ZrMIDIManager {
public:
  using BackendSource = std::function<ZrMidiBackend&()>;
  using SchedulerSource = std::function<ZrScheduler&()>;
  using CallbackInstaller = std::function<void(ZrMIDIDevice&)>;

  // How long a disconnected device object lives on after it left the list
  // (self-timed flavour; a host-driven library deletes it at once).
  static constexpr int kDeletionDelayMs = 200;

  // Told (token, -1) after a device was disconnected, last added first.
  using Listener = std::function<void(std::uint64_t token, int state)>;
  int addListener(Listener listener);
  void removeListener(int id);

  ZrMIDIManager(BackendSource backend, SchedulerSource scheduler);
  ~ZrMIDIManager();

  // Indices, in system order, of the inputs (outputs) whose name contains
  // `filter` ignoring case; the empty filter matches every port.
  std::vector<int> scanInputs(std::string_view filter);
  std::vector<int> scanOutputs(std::string_view filter);

  // Opens the input and the output at these indices of the current lists as
  // one device, listed under a new token. `install` sets the device's
  // callbacks before its ports open. Returns 0, and frees the device, when
  // either port does not open (an index outside the lists included).
  std::uint64_t connectDevice(int inputIndex, int outputIndex, const std::string& productId,
                              const CallbackInstaller& install);

  // Null for a token that is not listed.
  std::shared_ptr<ZrMIDIDevice> find(std::uint64_t token) const;
  std::vector<std::shared_ptr<ZrMIDIDevice>> devices() const;

  // True while both ports of the device are in the system's lists. When one
  // is gone: reports state -1 once, disconnects, and answers false. False
  // for a token that is not listed.
  bool checkDeviceConnecting(std::uint64_t token);

  // Stops the device and unlists it; the object is released on the
  // scheduler's thread kDeletionDelayMs later, or at once where the host
  // drives the library; then the listeners are told. Unlisted tokens:
  // nothing.
  void disconnectDevice(std::uint64_t token);

  // Stops and releases every listed device at once (library unload).
  void disconnectAll();

private:
  std::vector<int> scan(bool inputs, std::string_view filter);
  // True when the token was listed; the caller tells the listeners once it
  // has released connectionMutex_.
  bool disconnectLocked(std::uint64_t token);
  void tellListeners(std::uint64_t token);

  BackendSource backend_;
  SchedulerSource scheduler_;
  ZrDeviceRegistry registry_;
  std::mutex connectionMutex_;
  std::mutex listenerMutex_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
};

}  // namespace zr
