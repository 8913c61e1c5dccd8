/*
 * Holds the single drum device behind one mutex. createOnce builds it, fills its source and opens
 * its output, and withPlayer lends it to callers. ScopedOutputs lets tests swap the output factory
 * and discard the device.
 */
#include "audio/drum/DrumPlayerSlot.h"

#include "audio/drum/JuceDrumOutput.h"
#include "link/ZrLibraryRuntime.h"

namespace zr {

DrumPlayerSlot& DrumPlayerSlot::instance() {
  static DrumPlayerSlot slot;
  return slot;
}

DrumPlayerSlot::DrumPlayerSlot() {
  // The runtime owns the message thread that closes the device at unload:
  // made first, it is destroyed after the slot.
  ZrLibraryRuntime::instance();
}

DrumPlayerSlot::~DrumPlayerSlot() = default;

bool DrumPlayerSlot::createOnce(const std::function<void(ZrDrumSource&)>& loadKit) {
  std::lock_guard lock(mutex_);
  // A later init finds the device and returns without calling loadKit.
  if (drumdevice_ != nullptr) return false;
  drumdevice_ = std::make_unique<ZrDrumDevice>(makeOutput());
  // The kit is loaded before the output opens, so playback begins with a filled source.
  loadKit(drumdevice_->source());
  drumdevice_->open();
  return true;
}

bool DrumPlayerSlot::withPlayer(const std::function<void(ZrDrumDevice&)>& use) {
  std::lock_guard lock(mutex_);
  if (drumdevice_ == nullptr) return false;
  use(*drumdevice_);
  return true;
}

std::unique_ptr<DrumAudioOutput> DrumPlayerSlot::makeOutput() {
  // Called under the slot's lock, so a factory set by ScopedOutputs cannot change midway.
  if (outputOverride_) return outputOverride_();
  return std::make_unique<JuceDrumOutput>(ZrLibraryRuntime::instance().scheduler());
}

DrumPlayerSlot::ScopedOutputs::ScopedOutputs(OutputFactory factory) {
  auto& slot = instance();
  std::lock_guard lock(slot.mutex_);
  slot.outputOverride_ = std::move(factory);
}

DrumPlayerSlot::ScopedOutputs::~ScopedOutputs() {
  auto& slot = instance();
  std::unique_ptr<ZrDrumDevice> player;
  {
    std::lock_guard lock(slot.mutex_);
    // Moved out under the lock and destroyed when the destructor ends, after the lock is released,
    // so closing the device does not hold the slot's lock.
    player = std::move(slot.drumdevice_);
    slot.outputOverride_ = nullptr;
  }
}

}  // namespace zr
