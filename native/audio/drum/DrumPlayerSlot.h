#pragma once
// The process's one drum player (`drumdevice`): made by the first init
// export, kept until the library unloads (its device is closed then). Later
// inits change nothing.
//
// Thread safety: every member may be called from any thread but the audio
// thread; calls are serialised with each other by the slot's lock, and the
// player's own operations add the audio callback's lock.

#include <functional>
#include <memory>
#include <mutex>

#include "audio/drum/DrumAudioOutput.h"
#include "audio/drum/ZrDrumDevice.h"

namespace zr {

class DrumPlayerSlot {
public:
  using OutputFactory = std::function<std::unique_ptr<DrumAudioOutput>()>;

  static DrumPlayerSlot& instance();

  // Makes the player when there is none: `loadKit` fills its source, then
  // its output opens. False, with nothing done, when a player exists.
  bool createOnce(const std::function<void(ZrDrumSource&)>& loadKit);

  // Runs `use` with the player; false without one.
  bool withPlayer(const std::function<void(ZrDrumDevice&)>& use);

  // For tests: players made while it lives get the factory's outputs instead
  // of the audio device, and the player made meanwhile is destroyed at its
  // end, so that the next test starts without one.
  class ScopedOutputs {
  public:
    explicit ScopedOutputs(OutputFactory factory);
    ~ScopedOutputs();
    ScopedOutputs(const ScopedOutputs&) = delete;
    ScopedOutputs& operator=(const ScopedOutputs&) = delete;
  };

  DrumPlayerSlot(const DrumPlayerSlot&) = delete;
  DrumPlayerSlot& operator=(const DrumPlayerSlot&) = delete;

private:
  DrumPlayerSlot();
  ~DrumPlayerSlot();

  std::unique_ptr<DrumAudioOutput> makeOutput();

  std::mutex mutex_;
  OutputFactory outputOverride_;
  std::unique_ptr<ZrDrumDevice> drumdevice_;
};

}  // namespace zr
