#include "model/ZrModelPresetControl.h"

void ZrModelPresetControl::setCurrentPreset(std::shared_ptr<ZrModelPreset> preset, int index) {
  if (currentPreset) preset->edited = currentPreset->edited;
  currentPresetIndex = index;
  presetDimensions_ = preset->dimensions;
  currentPreset = std::move(preset);
}
