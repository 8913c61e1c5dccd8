#pragma once
// The preset controller of one instance: the device's preset list, the
// preset loaded as current and its index, the preset copied for pasting and
// the last overload value. Reached as `sharedInstance`
// (`instance.singletons().get<ZrModelPresetControl>()`), dropped on
// disconnect by cleanCache and built fresh at the next use.
//
// The instance addresses slots and parameters (s * F + k) with the
// dimensions of its current preset, adopted when a preset becomes current;
// until then, and in settings windows whose preset came as JSON, they are
// the defaults (12 slots, 16 parameters).
//
// Threads: GUI thread of the owning instance only.

#include <memory>
#include <vector>

#include "model/ZrModelPreset.h"
#include "model/ZrPresetDimensions.h"
#include "model/ZrPresetListModel.h"
#include "runtime/TimerService.h"

class ZrModelPresetControl {
 public:
  ZrModelPresetControl() = default;
  ZrModelPresetControl(const ZrModelPresetControl&) = delete;
  ZrModelPresetControl& operator=(const ZrModelPresetControl&) = delete;

  // Makes `preset` (not null) current at `index`: it takes the edited flag of the
  // preset it replaces (when there is one), and the instance adopts its
  // dimensions.
  void setCurrentPreset(std::shared_ptr<ZrModelPreset> preset, int index);

  // The dimensions slots and parameters are addressed with.
  const ZrPresetDimensions& presetDimensions() const { return presetDimensions_; }

  int currentPresetIndex = 0;
  int copyPresetIndex = -1;  // -1: nothing copied
  int overloadState = 0;     // last value of the device's overload push
  std::shared_ptr<ZrModelPreset> currentPreset;
  std::vector<ZrPresetListModel> presetList;
  // The pending coalesced preset read.
  zr::Timer requestTimer;

 private:
  ZrPresetDimensions presetDimensions_;
};
