#pragma once
// The live devices, each known to the host by an opaque token. Tokens are
// never 0 and never reused, so a stale or foreign handle finds nothing.
// Devices are kept in the order they were added.
//
// Thread safety: every member may be called from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zr {

class ZrMIDIDevice;

class ZrDeviceRegistry {
public:
  std::uint64_t reserveToken();
  void add(std::uint64_t token, std::shared_ptr<ZrMIDIDevice> device);
  // Null for an unknown token.
  std::shared_ptr<ZrMIDIDevice> find(std::uint64_t token) const;
  // Removes and returns the device; null when the token was not listed.
  std::shared_ptr<ZrMIDIDevice> remove(std::uint64_t token);
  std::vector<std::shared_ptr<ZrMIDIDevice>> removeAll();
  std::vector<std::shared_ptr<ZrMIDIDevice>> devices() const;

private:
  mutable std::mutex mutex_;
  std::uint64_t lastSerial_ = 0;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<ZrMIDIDevice>>> entries_;
};

}  // namespace zr
