/*
 * Works out what the Preset Settings tabs show from a preset's slot, knob, pedal and CTRL lists.
 * chainModuleList underlies most of it: it walks chain positions, maps each one to its slot and
 * that slot's module, and keeps the modules the namer knows. knobColumn, expColumn and ctrlTiles
 * build their rows from that list. slotEffect turns a slot into the catalogue's algorithm, whose
 * knob list feeds the parameter box and the pedal's limits. Every list is read through element, so
 * a missing or short list gives none rather than a read outside it.
 */
#include "model/preset_settings/PresetSettingsRules.h"

#include <QRegularExpression>

#include <algorithm>

#include "common/style/zr_functions.h"
#include "model/ZrModelManagerCenter.h"

namespace preset_settings {

namespace {

// An effect with no algorithm, or one with no knobs, offers only "None"; a shown position outside
// the names (for example 4 with three knobs, or -1) is kept as it is but shows "None".
ParameterChoices parameterChoices(const SlotEffect& effect, int position, const Labels& labels) {
  ParameterChoices choices;
  if (effect.algorithm && !effect.algorithm->knobList.empty()) {
    for (const auto& knob : effect.algorithm->knobList) choices.names << knob->name;
  } else {
    choices.names << labels.none;
  }
  choices.shown = position;
  choices.shownText = position >= 0 && position < choices.names.size() ? choices.names[position] : labels.none;
  return choices;
}

bool isSlot(int slotId, int slotCount) { return slotId >= 0 && slotId < slotCount; }

}  // namespace

ModuleNamer catalogueNames(const ZrModelManagerCenter& catalogue) {
  // The namer holds a reference to the catalogue, so the catalogue must outlive every copy of it.
  return [&catalogue](int module) -> std::optional<QString> {
    if (const auto category = catalogue.categoryWithIndex(module)) return category->name;
    return std::nullopt;
  };
}

// Entry m is the name of module category m.
const QStringList& fixedModuleNames() {
  static const QStringList names{
      QStringLiteral("DYN"), QStringLiteral("FREQ"),    QStringLiteral("WAH"),    QStringLiteral("DRV"),
      QStringLiteral("AMP"), QStringLiteral("CAB"),     QStringLiteral("IR"),     QStringLiteral("EQ"),
      QStringLiteral("MOD"), QStringLiteral("DLY"),     QStringLiteral("RVB"),    QStringLiteral("CLONE"),
      QStringLiteral("FX LOOP"), QStringLiteral("FX SND"), QStringLiteral("FX RTN"), QStringLiteral("VOL")};
  return names;
}

ModuleNamer fixedNames(int moduleCount) {
  return [moduleCount](int module) -> std::optional<QString> {
    // A module is named only when it is below both moduleCount and the table's size, so a
    // moduleCount above 16 still reads nothing past the table.
    if (module < 0 || module >= moduleCount || module >= fixedModuleNames().size()) return std::nullopt;
    return fixedModuleNames()[module];
  };
}

// A position past the sequence's end, or no sequence at all, gives -1, the same as an empty
// position stored in the list.
int slotAt(const ZrModelPresetSlot& slot, int position) { return element(slot.effectSlotSequence, position).value_or(-1); }

int moduleOfSlot(const ZrModelPresetSlot& slot, int slotId) {
  if (slotId < 0) return -1;
  return element(slot.effectSlotModule, slotId).value_or(-1);
}

std::vector<ChainEntry> chainModuleList(const ZrModelPresetSlot& slot, int slotCount, const ModuleNamer& nameOf) {
  std::vector<ChainEntry> entries;
  // Empty positions, slots without a module and modules the namer does not know are skipped, so
  // there can be fewer entries than slotCount; for example, sequence {2, -1, 0} gives entries for
  // slot 2 at position 0 and slot 0 at position 2.
  for (int p = 0; p < slotCount; ++p) {
    const int s = slotAt(slot, p);
    if (s < 0) continue;
    const int m = moduleOfSlot(slot, s);
    if (m < 0) continue;
    if (std::optional<QString> name = nameOf(m)) entries.push_back({std::move(*name), s, p});
  }
  return entries;
}

SlotEffect slotEffect(const ZrModelManagerCenter& catalogue, const ZrModelPresetSlot& slot, int slotCount,
                      int slotId) {
  SlotEffect effect;
  // A slot id outside 0 to slotCount - 1, such as -1 for no target, returns the defaults: module
  // and fxid -1 and no algorithm.
  if (!isSlot(slotId, slotCount)) return effect;
  effect.module = moduleOfSlot(slot, slotId);
  // A preset without algorithm ids reads 0; a short list has no id to read.
  effect.fxid = slot.effectSlotAlgro ? element(slot.effectSlotAlgro, slotId).value_or(-1) : 0;
  if (effect.module >= 0) effect.algorithm = catalogue.getAlgorithm(effect.module, effect.fxid);
  return effect;
}

KnobColumn knobColumn(const ZrModelManagerCenter& catalogue, const ZrModelPresetQKnob& qKnob,
                      const ZrModelPresetSlot& slot, int slotCount, int knob, const Labels& labels) {
  KnobColumn column;
  // Knob k's target and parameter are entry k of the two quick-access lists, or -1 when a list is
  // short.
  column.target = element(qKnob.quickAccessKnobTargetObject, knob).value_or(-1);
  column.parameter = element(qKnob.quickAccessKnobTargetAlgorParam, knob).value_or(-1);
  column.targets.push_back({labels.none, -1});
  for (const ChainEntry& entry : chainModuleList(slot, slotCount, catalogueNames(catalogue))) {
    column.targets.push_back({entry.name, entry.slot});
  }
  // BPM and Preset Vol carry the values just past the slot range, so they never match a slot; with
  // 12 slots they carry 12 and 13.
  column.targets.push_back({labels.bpm, slotCount});
  column.targets.push_back({labels.presetVol, slotCount + 1});
  const auto shown = std::find_if(column.targets.begin(), column.targets.end(),
                                  [&](const KnobChoice& choice) { return choice.value == column.target; });
  // A target that no row carries, such as a slot whose module is not in the chain, shows row 0,
  // "None".
  column.shownTarget = shown == column.targets.end() ? 0 : static_cast<int>(shown - column.targets.begin());
  // For BPM or Preset Vol the target lies outside the slot range, so no algorithm is found and the
  // parameter box offers only "None".
  column.effect = slotEffect(catalogue, slot, slotCount, column.target);
  if (column.effect.algorithm) column.effectName = column.effect.algorithm->name;
  // A parameter of -1 shows position 0.
  column.parameters = parameterChoices(column.effect, column.parameter == -1 ? 0 : column.parameter, labels);
  return column;
}

ExpColumn expColumn(const ZrModelManagerCenter& catalogue, const ZrModelPresetExp& exp, const ZrModelPresetSlot& slot,
                    int slotCount, int pedal, int target, const Labels& labels) {
  ExpColumn column;
  // Each pedal owns kExpTargets consecutive entries in the flat lists: pedal 1, target 2 reads
  // entry 1 x 3 + 2 = 5.
  column.entry = pedal * kExpTargets + target;
  column.target = element(exp.expTargetAlgorObjectList, column.entry).value_or(-1);
  column.parameter = element(exp.expTargetAlgorEffectNum, column.entry).value_or(-1);
  column.modules = chainModuleList(slot, slotCount, catalogueNames(catalogue));
  if (column.target >= 0 && slot.effectSlotSequence) {
    const std::vector<int>& sequence = *slot.effectSlotSequence;
    // The chain position is the first place in the sequence that holds the target slot; a slot
    // that is not in the sequence leaves it at -1, which hides the limits.
    const auto found = std::find(sequence.begin(), sequence.end(), column.target);
    if (found != sequence.end()) column.chainPosition = static_cast<int>(found - sequence.begin());
  }
  const auto row = std::find_if(column.modules.begin(), column.modules.end(), [&](const ChainEntry& entry) {
    return column.chainPosition >= 0 && entry.position == column.chainPosition;
  });
  // Row 0 of the box is "None", so the module's index is shifted by one: modules[2] shows as row
  // 3.
  column.shownModule = row == column.modules.end() ? 0 : static_cast<int>(row - column.modules.begin()) + 1;
  column.showsLimits = column.chainPosition != -1;

  column.effect = slotEffect(catalogue, slot, slotCount, column.target);
  if (column.effect.algorithm) column.effectName = column.effect.algorithm->name;
  // When there is no parameter, the target is outside the slot range or the slot has no module,
  // the box shows position 0.
  const bool noParameter =
      column.parameter == -1 || !isSlot(column.target, slotCount) || moduleOfSlot(slot, column.target) == -1;
  column.parameters = parameterChoices(column.effect, noParameter ? 0 : column.parameter, labels);

  // The range is taken from the parameter's knob only when the parameter indexes the algorithm's
  // knob list; otherwise it stays 0 to 100.
  if (column.effect.algorithm && column.parameter >= 0 &&
      static_cast<std::size_t>(column.parameter) < column.effect.algorithm->knobList.size()) {
    const ZrKnobModel& knob = *column.effect.algorithm->knobList[static_cast<std::size_t>(column.parameter)];
    column.lo = knob.min;
    column.hi = knob.max;
    column.codeing = knob.codeing;
  }
  // A stored limit outside the range (or none stored) shows at the range's
  // own end.
  const auto inRange = [&](std::optional<double> value) { return value && *value >= column.lo && *value <= column.hi; };
  const std::optional<double> storedMax = element(exp.expTargetAlgorMax, column.entry);
  const std::optional<double> storedMin = element(exp.expTargetAlgorMin, column.entry);
  // On a knob ranging 0 to 10, a stored max of 15 shows as 10 and a stored min of 3 shows as 3.
  column.shownMax = inRange(storedMax) ? *storedMax : column.hi;
  column.shownMin = inRange(storedMin) ? *storedMin : column.lo;
  return column;
}

const QStringList& offeredFsFunctions() {
  static const QStringList names{QStringLiteral("None"),         QStringLiteral("CTRL 1"),
                                 QStringLiteral("CTRL 2"),       QStringLiteral("CTRL 3"),
                                 QStringLiteral("CTRL 4"),       QStringLiteral("TapTempo"),
                                 QStringLiteral("LOOPER"),       QStringLiteral("DRUM ON/OFF"),
                                 QStringLiteral("Drum Preset-"), QStringLiteral("Drum Preset+"),
                                 QStringLiteral("TUNER"),        QStringLiteral("Exp 1 A/B")};
  return names;
}

std::optional<quint32> fsDotColour(const QString& functionName) {
  static const std::vector<std::pair<QStringList, quint32>> colours{
      {{QStringLiteral("None")}, 0xFF2B2C2E},
      {{QStringLiteral("CTRL 1"), QStringLiteral("CTRL 2"), QStringLiteral("CTRL 3"), QStringLiteral("CTRL 4")},
       0xFF1E65C5},
      {{QStringLiteral("TapTempo")}, 0xFFFFC44C},
      {{QStringLiteral("LOOPER"), QStringLiteral("TUNER"), QStringLiteral("Exp 1 A/B")}, 0xFF79FF4C},
      {{QStringLiteral("DRUM ON/OFF"), QStringLiteral("Drum Preset-"), QStringLiteral("Drum Preset+")}, 0xFFFF3E4D},
  };
  for (const auto& [names, colour] : colours) {
    // Groups are searched in order and the first one holding the name gives the colour; a name in
    // no group returns none.
    if (names.contains(functionName)) return colour;
  }
  return std::nullopt;
}

bool ctrlAssigned(const ZrModelPresetCtrl& ctrl, int slotCount, int ctrlSwitch, int slotId) {
  // A negative switch, or a slot outside 0 to slotCount - 1, is never assigned.
  if (slotId < 0 || slotId >= slotCount || ctrlSwitch < 0) return false;
  // The list is flat with slotCount entries per switch: with 12 slots, switch 2 and slot 5 read
  // entry 2 x 12 + 5 = 29.
  return element(ctrl.ctrlTargetSlot, ctrlSwitch * slotCount + slotId).value_or(0) == 1;
}

QString chainImage(const QString& moduleName, bool on) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  // The key is the name lowercased with all whitespace removed, so "FX LOOP" becomes "fxloop".
  QString key = moduleName.toLower();
  key.remove(blanks);
  return QStringLiteral("assets/image/effect_chain/chain_img_%1_%2.png").arg(key, on ? QStringLiteral("on") : QStringLiteral("off"));
}

std::vector<CtrlTile> ctrlTiles(const ZrModelPresetCtrl& ctrl, const ZrModelPresetSlot& slot, int slotCount,
                                int ctrlSwitch, const ModuleNamer& nameOf) {
  std::vector<CtrlTile> tiles;
  // Entries are moved out of the temporary list into their tiles.
  for (ChainEntry& entry : chainModuleList(slot, slotCount, nameOf)) {
    CtrlTile tile;
    tile.assigned = ctrlAssigned(ctrl, slotCount, ctrlSwitch, entry.slot);
    // The on state is read at the entry's slot; a short or missing state list reads as off.
    tile.on = element(slot.effectSlotState, entry.slot).value_or(0) == 1;
    tile.image = chainImage(entry.name, tile.on);
    tile.entry = std::move(entry);
    tiles.push_back(std::move(tile));
  }
  return tiles;
}

}  // namespace preset_settings
