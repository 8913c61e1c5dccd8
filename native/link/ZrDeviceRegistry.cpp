/*
 * Maps opaque tokens to shared devices in a vector guarded by one mutex. reserveToken hands out a
 * token first and add files a device under it later. find, remove, removeAll and devices each copy
 * or move shared pointers out while holding the lock, so callers use the devices after it is
 * released.
 */
#include "link/ZrDeviceRegistry.h"

#include <algorithm>

namespace zr {

namespace {

// High bits that make a token unlike a small integer or a heap address.
constexpr std::uint64_t kTokenTag = 0x5A52ull << 48;

}  // namespace

std::uint64_t ZrDeviceRegistry::reserveToken() {
  std::lock_guard lock(mutex_);
  // The pre-increment makes the first serial 1, so a token always carries a nonzero serial under
  // the tag; each call raises the serial by one.
  return kTokenTag | ++lastSerial_;
}

void ZrDeviceRegistry::add(std::uint64_t token, std::shared_ptr<ZrMIDIDevice> device) {
  std::lock_guard lock(mutex_);
  entries_.emplace_back(token, std::move(device));
}

std::shared_ptr<ZrMIDIDevice> ZrDeviceRegistry::find(std::uint64_t token) const {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(entries_.begin(), entries_.end(), [token](const auto& e) { return e.first == token; });
  return it == entries_.end() ? nullptr : it->second;
}

std::shared_ptr<ZrMIDIDevice> ZrDeviceRegistry::remove(std::uint64_t token) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(entries_.begin(), entries_.end(), [token](const auto& e) { return e.first == token; });
  if (it == entries_.end()) return nullptr;
  // The pointer is moved out before the erase, so the caller receives the registry's own reference
  // rather than a copy of it.
  auto device = std::move(it->second);
  entries_.erase(it);
  return device;
}

std::vector<std::shared_ptr<ZrMIDIDevice>> ZrDeviceRegistry::removeAll() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<ZrMIDIDevice>> devices;
  for (auto& e : entries_) devices.push_back(std::move(e.second));
  entries_.clear();
  return devices;
}

std::vector<std::shared_ptr<ZrMIDIDevice>> ZrDeviceRegistry::devices() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<ZrMIDIDevice>> devices;
  for (const auto& e : entries_) devices.push_back(e.second);
  return devices;
}

}  // namespace zr
