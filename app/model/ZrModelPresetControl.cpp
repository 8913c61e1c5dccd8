/*
 * Holds the instance's current preset, with its dimensions and its local chain and parameter reads
 * and edits, and tracks the device's working copy. Every list read goes through elementOf, so a
 * missing list or an out-of-range index reads as nothing instead of indexing past the list. Slot
 * parameters sit in one flat list at slotId * F + parameterId, with F and the slot count taken
 * from presetDimensions_. When a preset becomes current, its dimensions are adopted and then
 * reapplyTempoSync hands every linked switch to the catalogue through searchSync. Device waits and
 * reply parsing are passed on to the instance's singletons.
 */
#include "model/ZrModelPresetControl.h"

#include <QDebug>

#include "model/ZrChainSelection.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrReplyParser.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

// Element `index` of an optional list, when both are there.
template <class T>
std::optional<T> elementOf(const std::optional<std::vector<T>>& list, int index) {
  // No list, a negative index or one at or past the end gives nothing; with 12 elements, index 12
  // gives nullopt.
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return std::nullopt;
  return (*list)[static_cast<std::size_t>(index)];
}

}  // namespace

ZrModelPresetControl::ZrModelPresetControl(zr::Instance& instance)
    : instance_(instance), sync_(std::make_unique<ZrPresetListSync>(instance, *this)) {}

ZrModelPresetControl::~ZrModelPresetControl() = default;

void ZrModelPresetControl::setCurrentPreset(std::shared_ptr<ZrModelPreset> preset, int index) {
  // The new preset takes the edited flag of the one it replaces, and with no current preset it
  // keeps its own flag; `preset` is dereferenced, so it must not be null.
  if (currentPreset) preset->edited = currentPreset->edited;
  currentPresetIndex = index;
  // The dimensions must be adopted before reapplyTempoSync, whose slot loop and parameterValue
  // bounds use presetSlotCount and presetParamCount.
  presetDimensions_ = preset->dimensions;
  currentPreset = std::move(preset);
  reapplyTempoSync();
}

void ZrModelPresetControl::devicePlays(int row) {
  const int number = pickAt(row).number;
  // A report of the same preset keeps the serial, so the device still holds the same working copy.
  if (number == workingCopy_.number) return;
  workingCopy_.number = number;
  ++workingCopy_.serial;
}

void ZrModelPresetControl::deviceEdited(bool edited) {
  // Edits stored or dropped: any edits from now on are another copy's.
  if (workingCopy_.edited && !edited) ++workingCopy_.serial;
  workingCopy_.edited = edited;
}

void ZrModelPresetControl::reapplyTempoSync() {
  const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  // Positions are walked by the adopted slot count, and empty positions (slot id -1) are skipped.
  for (int position = 0; position < presetDimensions_.presetSlotCount; ++position) {
    const int slotId = slotIdAt(position);
    if (slotId < 0) continue;
    const SlotAlgorithm slot = slotAlgorithm(slotId);
    const auto algorithm = catalogue.getAlgorithm(slot.module, slot.fxid);
    if (!algorithm) continue;
    for (const auto& knob : algorithm->knobList) {
      // Only switch knobs with a sync link count; a value the preset does not hold goes as -1.0,
      // which searchSync treats as off, since only 1.0 is on.
      if (!knob->isSwitch() || knob->Sync < 0) continue;
      searchSync(slotId, knob->ID, parameterValue(slotId, knob->ID).value_or(-1.0), false);
    }
  }
}

zr::Future<ZrMessageNoticeEvent> ZrModelPresetControl::waitForResult(int64_t cmd, qint64 timeoutMs) {
  return instance_.singletons().get<ZrDeviceWaits>().waitForResult(cmd, timeoutMs);
}

void ZrModelPresetControl::analysisData(uint32_t address, const std::vector<uint8_t>& data) {
  instance_.singletons().get<ZrReplyParser>().analysisData(address, data);
}

// ---- the current preset ---------------------------------------------------------------

int ZrModelPresetControl::slotIdAt(int position) const {
  if (!currentPreset) return -1;
  // -1 when there is no preset, no sequence list or no element at `position`.
  return elementOf(currentPreset->slot.effectSlotSequence, position).value_or(-1);
}

int ZrModelPresetControl::getModuleIdWithIndex(int position) const {
  const int slotId = slotIdAt(position);
  qInfo() << "getModelId--SlotId:" << slotId;
  if (slotId < 0) return -1;
  // The module list is indexed by slot id, not by chain position.
  return elementOf(currentPreset->slot.effectSlotModule, slotId).value_or(-1);
}

int ZrModelPresetControl::getAlgroNumberWithIndex(int position) const {
  if (!currentPreset || !currentPreset->slot.effectSlotSequence) return -1;
  const std::optional<int> slotId = elementOf(currentPreset->slot.effectSlotSequence, position);
  qInfo() << "getModelId--SlotId:" << slotId.value_or(-1);
  if (!slotId) return -1;
  // An empty position (negative slot id) gives 0 here, while a missing position or list gives -1.
  if (*slotId < 0) return 0;
  return elementOf(currentPreset->slot.effectSlotAlgro, *slotId).value_or(-1);
}

bool ZrModelPresetControl::getModuleSwitchWithIndex(int position) const {
  const int slotId = slotIdAt(position);
  // Only a stored 1 reads as on; a missing element, 0 or -1 reads as off.
  const int state = slotId < 0 ? -1 : elementOf(currentPreset->slot.effectSlotState, slotId).value_or(-1);
  qInfo() << "getModelSwitch:" << state;
  return state == 1;
}

int ZrModelPresetControl::getSlotIndexWithId(int slotId) const {
  if (!currentPreset || slotId < 0 || !currentPreset->slot.effectSlotSequence) return -1;
  const std::vector<int>& sequence = *currentPreset->slot.effectSlotSequence;
  // The first position holding the slot id wins.
  for (std::size_t p = 0; p < sequence.size(); ++p) {
    if (sequence[p] == slotId) return static_cast<int>(p);
  }
  return -1;
}

std::optional<double> ZrModelPresetControl::parameterValue(int slotId, int parameterId) const {
  const int f = presetDimensions_.presetParamCount;
  if (!currentPreset || slotId < 0 || slotId >= presetDimensions_.presetSlotCount || parameterId < 0 ||
      parameterId >= f) {
    return std::nullopt;
  }
  // The flat index for slot 2, F = 16, parameter 3 is 2 * 16 + 3 = 35.
  return elementOf(currentPreset->scene.paramValues, slotId * f + parameterId);
}

bool ZrModelPresetControl::setParameterValue(int slotId, int parameterId, double value) {
  // The read checks the preset, both bounds and the element's presence, so the write below cannot
  // land outside the list.
  if (!parameterValue(slotId, parameterId)) return false;
  (*currentPreset->scene.paramValues)[static_cast<std::size_t>(slotId * presetDimensions_.presetParamCount +
                                                               parameterId)] = value;
  return true;
}

std::optional<std::vector<double>> ZrModelPresetControl::getAlgParams(int slotId) const {
  const int f = presetDimensions_.presetParamCount;
  // Checking the slot's last parameter (index slotId * f + f - 1) proves the whole run is present;
  // for slot 1 and F = 16, elements 16 to 31 are copied. With F = 0 the check fails.
  if (!parameterValue(slotId, f - 1)) return std::nullopt;
  const auto first = currentPreset->scene.paramValues->begin() + slotId * f;
  return std::vector<double>(first, first + f);
}

ZrModelPresetControl::SlotAlgorithm ZrModelPresetControl::slotAlgorithm(int slotId) const {
  // Slot -1 gives module -1 and fxid 0, while a missing preset gives -1 and -1.
  if (slotId == -1) return {-1, 0};
  if (!currentPreset) return {};
  return {elementOf(currentPreset->slot.effectSlotModule, slotId).value_or(-1),
          elementOf(currentPreset->slot.effectSlotAlgro, slotId).value_or(-1)};
}

bool ZrModelPresetControl::setCurretAlgID(int slotId, int algId) {
  if (!currentPreset || slotId < 0 || slotId >= presetDimensions_.presetSlotCount) return false;
  auto& algorithms = currentPreset->slot.effectSlotAlgro;
  // The slot count alone does not prove the algorithm list is that long, so its own size is
  // checked as well.
  if (!algorithms || slotId >= static_cast<int>(algorithms->size())) return false;
  (*algorithms)[static_cast<std::size_t>(slotId)] = algId;
  // Once the slot holds the new algorithm, its parameters are reset to that algorithm's knob
  // defaults.
  setDefaultParamWithAlgID(slotId, algId);
  return true;
}

void ZrModelPresetControl::setDefaultParamWithAlgID(int slotId, int algId) {
  if (!currentPreset || slotId < 0 || slotId >= presetDimensions_.presetSlotCount) return;
  const std::optional<int> module = elementOf(currentPreset->slot.effectSlotModule, slotId);
  if (!module) return;
  const auto algorithm = instance_.singletons().get<ZrModelManagerCenter>().getAlgorithm(*module, algId);
  if (!algorithm) return;
  // Knobs whose ID falls outside the preset's parameters are skipped by setParameterValue.
  for (const auto& knob : algorithm->knobList) setParameterValue(slotId, knob->ID, knob->defaultValue);
}

void ZrModelPresetControl::setSelectAlgor(int slotId, int module, int algId) {
  if (slotId < 0 || slotId >= presetDimensions_.presetSlotCount) return;
  ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  // The catalogue's sync links are reset for the newly chosen algorithm before the slot takes it.
  catalogue.resetSyncLinks(catalogue.getAlgorithm(module, algId));
  setCurretAlgID(slotId, algId);
}

std::optional<int> ZrModelPresetControl::selectedSlotId() const {
  const std::optional<int> position = instance_.singletons().get<ZrChainSelection>().selectedPosition();
  if (!position) {
    qCWarning(zrLog) << "No chain editor: the selected module is not known";
    return std::nullopt;
  }
  // An empty selected position still gives a value (-1), and a later setParameterValue rejects it.
  return slotIdAt(*position);
}

void ZrModelPresetControl::algKnobChangeSyncValue(int paraIndex, double value) {
  if (!currentPreset) return;
  // Only the local preset changes; nothing is sent to the device.
  if (const std::optional<int> slotId = selectedSlotId()) algKnobChangeSyncValueWithSlotID(*slotId, paraIndex, value);
}

void ZrModelPresetControl::algKnobChangeSyncValueWithSlotID(int slotId, int paraIndex, double value) {
  setParameterValue(slotId, paraIndex, value);
}

void ZrModelPresetControl::searchSync(int slotId, int paraIndex, double value, bool fromDevice) {
  const SlotAlgorithm slot = slotAlgorithm(slotId);
  ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  const auto algorithm = catalogue.getAlgorithm(slot.module, slot.fxid);
  if (!algorithm) return;
  const auto knob = algorithm->getKnobModelWithId(paraIndex);
  // Only switch knobs with a sync link go on to the catalogue; the switch counts as on only when
  // the value is exactly 1.0.
  if (!knob || !knob->isSwitch() || knob->Sync < 0) return;
  catalogue.machineChangeSyncModelWithSyncIndex(slotId, paraIndex, value == 1.0, fromDevice);
}

QString ZrModelPresetControl::getPresetNameWithPresetNumber(int index) const {
  // A row that is not listed gives an empty name, so the result is the number and the blank.
  const QString name = hasRow(index) ? presetList[static_cast<std::size_t>(index)].name : QString();
  return getPresetNumberWithIndex(index) + QStringLiteral(" ") + strPathToUrlPath(name);
}
