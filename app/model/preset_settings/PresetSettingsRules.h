#pragma once
// What the Preset Settings window's tabs (knobs, expression pedal,
// footswitches, CTRL) show, decided from the preset's parts and the window's
// catalogue. The widgets only lay these out and send what the user picks.
//
// The chain module list: one entry per chain position whose slot's module
// the namer knows, in chain order, each with its name, slot and position. A
// position without a slot (-1, a missing sequence entry or no sequence at
// all) is empty: it gives no entry and never stands for slot 0.
//
// Choice boxes hold rows, not texts: two modules of one type are two rows,
// and picking the second picks the second. A shown position past its
// choices shows the "None" text; nothing reads outside a list.
//
// Threads: pure functions; the catalogue is read on its instance's thread.

#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/ZrAlgorithmModel.h"
#include "model/ZrModelPreset.h"

class ZrModelManagerCenter;

namespace preset_settings {

// Knobs and pedals per target list, CTRL switches.
inline constexpr int kKnobCount = 3;
inline constexpr int kExpTargets = 3;
inline constexpr int kCtrlSwitches = 5;
// The range of a target without a parameter.
inline constexpr double kDefaultMin = 0.0;
inline constexpr double kDefaultMax = 100.0;

// Element i of a list; none when the list is absent or short.
template <class T>
std::optional<T> element(const std::optional<std::vector<T>>& list, int i) {
  if (!list || i < 0 || static_cast<std::size_t>(i) >= list->size()) return std::nullopt;
  return (*list)[static_cast<std::size_t>(i)];
}

// The name of module category m, or none.
using ModuleNamer = std::function<std::optional<QString>(int module)>;
// By the catalogue's category with that index.
ModuleNamer catalogueNames(const ZrModelManagerCenter& catalogue);
// The fixed names used before the catalogue is in, for 0 <= m < moduleCount.
ModuleNamer fixedNames(int moduleCount);
const QStringList& fixedModuleNames();

struct ChainEntry {
  QString name;
  int slot = -1;
  int position = -1;
  bool operator==(const ChainEntry&) const = default;
};

// The slot at chain position p, -1 for an empty position.
int slotAt(const ZrModelPresetSlot& slot, int position);
// The module category of slot s, -1 when there is none.
int moduleOfSlot(const ZrModelPresetSlot& slot, int slotId);
std::vector<ChainEntry> chainModuleList(const ZrModelPresetSlot& slot, int slotCount, const ModuleNamer& nameOf);

// The effect in slot s: the catalogue's algorithm of the slot's module and
// algorithm id (0 when the preset holds no ids); none for a slot outside
// 0 to slotCount - 1.
struct SlotEffect {
  int module = -1;
  int fxid = -1;
  std::shared_ptr<ZrAlgorithmModel> algorithm;
};
SlotEffect slotEffect(const ZrModelManagerCenter& catalogue, const ZrModelPresetSlot& slot, int slotCount, int slotId);

// The translated texts the choices are made of.
struct Labels {
  QString none = QStringLiteral("None");
  QString bpm = QStringLiteral("BPM");
  QString presetVol = QStringLiteral("Preset Vol");
};

// A parameter box: its names and the position shown; `shownText` is the
// name at that position, or "None" when it lies past the names.
struct ParameterChoices {
  QStringList names;
  int shown = 0;
  QString shownText;
};

// ---- quick knobs --------------------------------------------------------------------
struct KnobChoice {
  QString name;
  int value = -1;
  bool operator==(const KnobChoice&) const = default;
};

struct KnobColumn {
  int target = -1;     // T
  int parameter = -1;  // P
  // "None" -1, the chain's modules with their slots, "BPM" S, "Preset Vol" S + 1.
  std::vector<KnobChoice> targets;
  // The row whose value is T; 0 ("None") when no row carries it.
  int shownTarget = 0;
  ParameterChoices parameters;
  QString effectName;  // empty: none
  SlotEffect effect;
};
KnobColumn knobColumn(const ZrModelManagerCenter& catalogue, const ZrModelPresetQKnob& qKnob,
                      const ZrModelPresetSlot& slot, int slotCount, int knob, const Labels& labels);

// ---- expression pedal -----------------------------------------------------------------
struct ExpColumn {
  int entry = 0;        // e x 3 + t
  int target = -1;      // O
  int parameter = -1;   // N
  int chainPosition = -1;  // q
  // Row 0 is "None"; row r > 0 is modules[r - 1].
  std::vector<ChainEntry> modules;
  // The row of the module at q; 0 when q is -1 or no row is at q.
  int shownModule = 0;
  ParameterChoices parameters;
  QString effectName;  // empty: none
  SlotEffect effect;
  double lo = kDefaultMin;
  double hi = kDefaultMax;
  double shownMin = kDefaultMin;
  double shownMax = kDefaultMax;
  // The parameter's value-display key; empty without a parameter.
  QString codeing;
  bool showsLimits = false;
};
ExpColumn expColumn(const ZrModelManagerCenter& catalogue, const ZrModelPresetExp& exp, const ZrModelPresetSlot& slot,
                    int slotCount, int pedal, int target, const Labels& labels);

// ---- footswitches -----------------------------------------------------------------------
// The functions every box offers, in order ("Preset-" and "Preset+" are
// shown when the device holds them, never offered).
const QStringList& offeredFsFunctions();
// The dot's fill; none for a function drawn as a ring ("Preset-",
// "Preset+", "error").
std::optional<quint32> fsDotColour(const QString& functionName);

// ---- CTRL ---------------------------------------------------------------------------------
// Whether switch c toggles slot s: entry c x S + s is 1; a short list reads no.
bool ctrlAssigned(const ZrModelPresetCtrl& ctrl, int slotCount, int ctrlSwitch, int slotId);

struct CtrlTile {
  ChainEntry entry;
  bool assigned = false;
  // Whether the module at the entry's own chain position is switched on.
  bool on = false;
  // "assets/image/effect_chain/chain_img_<name>_<on|off>.png".
  QString image;
};
std::vector<CtrlTile> ctrlTiles(const ZrModelPresetCtrl& ctrl, const ZrModelPresetSlot& slot, int slotCount,
                                int ctrlSwitch, const ModuleNamer& nameOf);
QString chainImage(const QString& moduleName, bool on);

}  // namespace preset_settings
