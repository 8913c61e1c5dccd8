// The JSON form of a preset's assignment parts (quick knobs, footswitches,
// expression pedal, CTRL, signal chain), as the Preset Settings window
// receives it.

#include "model/ZrJsonForm.h"
#include "model/ZrModelPreset.h"

using zr::json::Json;
using zr::json::nullableDoubleList;
using zr::json::nullableIntList;
using zr::json::optionalInt;
using zr::json::orNull;

Json ZrModelPresetQKnob::toMap() const {
  return Json{{"quickAccessKnobTargetObject", orNull(quickAccessKnobTargetObject)},
              {"quickAccessKnobTargetAlgorParam", orNull(quickAccessKnobTargetAlgorParam)}};
}

ZrModelPresetQKnob ZrModelPresetQKnob::fromMap(const Json& map) {
  return {nullableIntList(map, "quickAccessKnobTargetObject"), nullableIntList(map, "quickAccessKnobTargetAlgorParam")};
}

Json ZrModelPresetFS::toMap() const {
  return Json{{"stompFSClick", orNull(stompFSClick)},
              {"stompFSHold", orNull(stompFSHold)},
              {"stompFSABClick", orNull(stompFSABClick)}};
}

ZrModelPresetFS ZrModelPresetFS::fromMap(const Json& map) {
  return {nullableIntList(map, "stompFSClick"), nullableIntList(map, "stompFSHold"),
          nullableIntList(map, "stompFSABClick")};
}

Json ZrModelPresetExp::toMap() const {
  return Json{{"expABMode", orNull(expABMode)},
              {"expTargetAlgorObjectList", orNull(expTargetAlgorObjectList)},
              {"expTargetAlgorEffectNum", orNull(expTargetAlgorEffectNum)},
              {"expTargetAlgorMin", orNull(expTargetAlgorMin)},
              {"expTargetAlgorMax", orNull(expTargetAlgorMax)}};
}

ZrModelPresetExp ZrModelPresetExp::fromMap(const Json& map) {
  return {optionalInt(map, "expABMode"), nullableIntList(map, "expTargetAlgorObjectList"),
          nullableIntList(map, "expTargetAlgorEffectNum"), nullableDoubleList(map, "expTargetAlgorMin"),
          nullableDoubleList(map, "expTargetAlgorMax")};
}

Json ZrModelPresetCtrl::toMap() const {
  return Json{{"ctrlLED", orNull(ctrlLED)}, {"ctrlTargetSlot", orNull(ctrlTargetSlot)}};
}

ZrModelPresetCtrl ZrModelPresetCtrl::fromMap(const Json& map) {
  return {nullableIntList(map, "ctrlLED"), nullableIntList(map, "ctrlTargetSlot")};
}

Json ZrModelPresetSlot::toMap() const {
  return Json{{"effectSlotSequence", orNull(effectSlotSequence)},
              {"effectSlotModule", orNull(effectSlotModule)},
              {"effectSlotAlgro", orNull(effectSlotAlgro)},
              {"effectSlotState", orNull(effectSlotState)},
              {"effectAddedSlotId", orNull(effectAddedSlotId)}};
}

ZrModelPresetSlot ZrModelPresetSlot::fromMap(const Json& map) {
  return {nullableIntList(map, "effectSlotSequence"), nullableIntList(map, "effectSlotModule"),
          nullableIntList(map, "effectSlotAlgro"), nullableIntList(map, "effectSlotState"),
          optionalInt(map, "effectAddedSlotId")};
}

std::string ZrModelPresetQKnob::toJson() const { return toMap().dump(); }
std::string ZrModelPresetFS::toJson() const { return toMap().dump(); }
std::string ZrModelPresetExp::toJson() const { return toMap().dump(); }
std::string ZrModelPresetCtrl::toJson() const { return toMap().dump(); }
std::string ZrModelPresetSlot::toJson() const { return toMap().dump(); }

Json ZrModelPreset::toMap() const {
  return Json{{"qKnob", qKnob.toMap()},
              {"fs", fs.toMap()},
              {"exp", exp.toMap()},
              {"ctrl", ctrl.toMap()},
              {"slot", slot.toMap()}};
}

std::string ZrModelPreset::toJson() const { return toMap().dump(); }

ZrModelPreset ZrModelPreset::fromJson(std::string_view text) {
  return fromMap(zr::json::parseObject(text, "the preset form"));
}

ZrModelPreset ZrModelPreset::fromMap(const Json& map) {
  using zr::json::member;
  // Each part is read in this order; the first fault ends the read.
  ZrModelPresetQKnob qKnob = ZrModelPresetQKnob::fromMap(member(map, "qKnob"));
  ZrModelPresetFS fs = ZrModelPresetFS::fromMap(member(map, "fs"));
  ZrModelPresetExp exp = ZrModelPresetExp::fromMap(member(map, "exp"));
  ZrModelPresetCtrl ctrl = ZrModelPresetCtrl::fromMap(member(map, "ctrl"));
  ZrModelPresetSlot slot = ZrModelPresetSlot::fromMap(member(map, "slot"));
  return decodefunc(std::move(qKnob), std::move(fs), std::move(exp), std::move(ctrl), std::move(slot));
}

ZrModelPreset ZrModelPreset::decodefunc(ZrModelPresetQKnob qKnob, ZrModelPresetFS fs, ZrModelPresetExp exp,
                                        ZrModelPresetCtrl ctrl, ZrModelPresetSlot slot) {
  ZrModelPreset preset;
  preset.qKnob = std::move(qKnob);
  preset.fs = std::move(fs);
  preset.exp = std::move(exp);
  preset.ctrl = std::move(ctrl);
  preset.slot = std::move(slot);
  return preset;
}
