// The JSON form of a preset's assignment parts (quick knobs, footswitches,
// expression pedal, CTRL, signal chain) and the dimensions they are laid out
// with, as the Preset Settings window receives it.

#include "model/ZrModelPreset.h"

#include <string>

#include "model/ZrRecordFormImpl.h"

using zr::json::Json;

namespace {

// The dimensions' keys; each value is a header byte.
struct DimensionKey {
  // The member name used on both sides: dimensionsMap writes it and dimensionsFrom requires it, so
  // changing it changes the JSON form in both directions.
  const char* key;
  // Pointer to the int field of ZrPresetDimensions that holds this key's value, applied with .* to
  // a dimensions value.
  int ZrPresetDimensions::*member;
};
// One entry per dimension, walked in this order by both functions below. A dimension left out of
// this table is neither written nor read, and on read it keeps its default.
constexpr DimensionKey kDimensionKeys[] = {
    {"presetFsCount", &ZrPresetDimensions::presetFsCount},
    {"presetFsABCount", &ZrPresetDimensions::presetFsABCount},
    {"presetSlotCount", &ZrPresetDimensions::presetSlotCount},
    {"presetCtrlCount", &ZrPresetDimensions::presetCtrlCount},
    {"presetSceneCount", &ZrPresetDimensions::presetSceneCount},
    {"presetParamCount", &ZrPresetDimensions::presetParamCount},
};

// With the defaults, the map holds presetFsCount 7, presetFsABCount 3, presetSlotCount 12,
// presetCtrlCount 5, presetSceneCount 1 and presetParamCount 16.
Json dimensionsMap(const ZrPresetDimensions& dimensions) {
  Json map = Json::object();
  for (const DimensionKey& d : kDimensionKeys) map[d.key] = dimensions.*d.member;
  return map;
}

// Starts from the defaults and overwrites each dimension in table order. The first key whose value
// fails to read, or falls outside 0 to 255, ends the read with an exception, and later keys are
// not looked at.
ZrPresetDimensions dimensionsFrom(const Json& map) {
  ZrPresetDimensions dimensions;
  for (const DimensionKey& d : kDimensionKeys) {
    const int value = zr::json::intOf(zr::json::member(map, d.key), d.key);
    // Each dimension has to fit the header byte it comes from: 255 passes, while 256 or -1 throws
    // with a message naming the key.
    if (value < 0 || value > 0xFF) throw ZrJsonFormError("\"" + std::string(d.key) + "\" is not a header byte");
    dimensions.*d.member = value;
  }
  return dimensions;
}

}  // namespace

// Name and member pairs for the quick knob record; the explicit instantiation of ZrRecordForm
// further down is compiled against this list.
template <>
const std::vector<ZrRecordField<ZrModelPresetQKnob>>& zrRecordFields<ZrModelPresetQKnob>() {
  using R = ZrModelPresetQKnob;
  // A function-local static, built once on the first call; the returned reference stays valid for
  // the rest of the program.
  static const std::vector<ZrRecordField<R>> fields{
      {"quickAccessKnobTargetObject", &R::quickAccessKnobTargetObject},
      {"quickAccessKnobTargetAlgorParam", &R::quickAccessKnobTargetAlgorParam}};
  return fields;
}

template <>
const std::vector<ZrRecordField<ZrModelPresetFS>>& zrRecordFields<ZrModelPresetFS>() {
  using R = ZrModelPresetFS;
  static const std::vector<ZrRecordField<R>> fields{
      {"stompFSClick", &R::stompFSClick}, {"stompFSHold", &R::stompFSHold}, {"stompFSABClick", &R::stompFSABClick}};
  return fields;
}

template <>
const std::vector<ZrRecordField<ZrModelPresetExp>>& zrRecordFields<ZrModelPresetExp>() {
  using R = ZrModelPresetExp;
  static const std::vector<ZrRecordField<R>> fields{{"expABMode", &R::expABMode},
                                                    {"expTargetAlgorObjectList", &R::expTargetAlgorObjectList},
                                                    {"expTargetAlgorEffectNum", &R::expTargetAlgorEffectNum},
                                                    {"expTargetAlgorMin", &R::expTargetAlgorMin},
                                                    {"expTargetAlgorMax", &R::expTargetAlgorMax}};
  return fields;
}

template <>
const std::vector<ZrRecordField<ZrModelPresetCtrl>>& zrRecordFields<ZrModelPresetCtrl>() {
  using R = ZrModelPresetCtrl;
  static const std::vector<ZrRecordField<R>> fields{{"ctrlLED", &R::ctrlLED}, {"ctrlTargetSlot", &R::ctrlTargetSlot}};
  return fields;
}

template <>
const std::vector<ZrRecordField<ZrModelPresetSlot>>& zrRecordFields<ZrModelPresetSlot>() {
  using R = ZrModelPresetSlot;
  static const std::vector<ZrRecordField<R>> fields{{"effectSlotSequence", &R::effectSlotSequence},
                                                    {"effectSlotModule", &R::effectSlotModule},
                                                    {"effectSlotAlgro", &R::effectSlotAlgro},
                                                    {"effectSlotState", &R::effectSlotState},
                                                    {"effectAddedSlotId", &R::effectAddedSlotId}};
  return fields;
}

// These instantiations come after every specialization above, which the language requires for the
// specialized lists to be the ones used when ZrRecordForm's members are compiled here.
template struct ZrRecordForm<ZrModelPresetQKnob>;
template struct ZrRecordForm<ZrModelPresetFS>;
template struct ZrRecordForm<ZrModelPresetExp>;
template struct ZrRecordForm<ZrModelPresetCtrl>;
template struct ZrRecordForm<ZrModelPresetSlot>;

Json ZrModelPreset::toMap() const {
  return Json{{"qKnob", qKnob.toMap()},
              {"fs", fs.toMap()},
              {"exp", exp.toMap()},
              {"ctrl", ctrl.toMap()},
              {"slot", slot.toMap()},
              {"dimensions", dimensionsMap(dimensions)}};
}

std::string ZrModelPreset::toJson() const { return toMap().dump(); }

ZrModelPreset ZrModelPreset::fromJson(std::string_view text) {
  return fromMap(zr::json::parseObject(text, "the preset form"));
}

// The five parts go into locals first, so a fault in any of them throws before a preset exists.
// The dimensions, being optional, are applied last.
ZrModelPreset ZrModelPreset::fromMap(const Json& map) {
  using zr::json::member;
  // Each part is read in this order; the first fault ends the read.
  ZrModelPresetQKnob qKnob = ZrModelPresetQKnob::fromMap(member(map, "qKnob"));
  ZrModelPresetFS fs = ZrModelPresetFS::fromMap(member(map, "fs"));
  ZrModelPresetExp exp = ZrModelPresetExp::fromMap(member(map, "exp"));
  ZrModelPresetCtrl ctrl = ZrModelPresetCtrl::fromMap(member(map, "ctrl"));
  ZrModelPresetSlot slot = ZrModelPresetSlot::fromMap(member(map, "slot"));
  // A form written without the dimensions is read with the defaults.
  const Json* dimensions = zr::json::memberOrNull(map, "dimensions");
  ZrModelPreset preset =
      decodefunc(std::move(qKnob), std::move(fs), std::move(exp), std::move(ctrl), std::move(slot));
  // dimensionsFrom can still throw here, so a form whose parts all read still fails as a whole
  // when a dimension is out of range.
  if (dimensions != nullptr) preset.dimensions = dimensionsFrom(*dimensions);
  return preset;
}

// Moves each part into a default-constructed preset. The dimensions keep whatever that constructor
// gives, and fromMap replaces them only when the map carries them.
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
