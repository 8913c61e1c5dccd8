#include "virtual/VirtualDeviceAnswers.h"

#include "virtual/VirtualDeviceProtocol.h"
#include "virtual/VirtualAddresses.h"

namespace zr::virt {

namespace {

constexpr AnswerStep stated(Answer a) { return {a, Origin::Stated}; }
constexpr AnswerStep ours(Answer a) { return {a, Origin::Ours}; }

constexpr auto kRequest = Trigger::Request;
constexpr auto kWrite = Trigger::Write;
constexpr auto kDevice = Trigger::Device;
constexpr auto kBoot = Trigger::Boot;


constexpr std::uint32_t action(DeviceAction a) { return static_cast<std::uint32_t>(a); }

using A = Answer;
using C = Change;

// Edits of the current preset confirm with their own sub-command, then tell
// the host the preset now differs from the stored one.
std::vector<AnswerStep> presetEdit() { return {stated(A::Echo), ours(A::EditedIfChanged)}; }

const std::vector<AnswerRule>& rules() {
  static const std::vector<AnswerRule> table = {
      // ---- loads and exports ------------------------------------------------
      {kRequest, kPresetSingle, 0x010A0000, C::None, {stated(A::PresetList)}},
      {kRequest, kPresetSingle, 0x010A0001, C::None, {stated(A::Selected)}},
      {kRequest, kPresetData, {}, C::None, {stated(A::PresetData)}},
      {kRequest, kPresetExport, {}, C::None, {stated(A::ExportData)}},
      {kRequest, kGlobalSingle, 0x800, C::None, {stated(A::Edited)}},
      // A request for any other type code: its value, as a push would carry it.
      {kRequest, kGlobalSingle, 0x1300, C::None, {ours(A::DisplayModes)}},
      {kRequest, kGlobalSingle, 0x1301, C::None, {ours(A::DisplayModes)}},
      {kRequest, kGlobalSingle, {}, C::None, {ours(A::Setting)}},
      {kRequest, kGlobalData, {}, C::None, {stated(A::GlobalData)}},
      {kRequest, 0x13000000, {}, C::None, {stated(A::DrumData)}},
      {kRequest, 0x14000000, {}, C::None, {stated(A::IrNames)}},
      {kRequest, 0x18000000, {}, C::None, {stated(A::CloneNames)}},
      {kRequest, 0x16000000, {}, C::None, {stated(A::EqValues)}},
      {kRequest, 0x16000001, {}, C::None, {stated(A::EqSwitch)}},

      // ---- the preset list ------------------------------------------------------
      // Selecting drops unsaved edits, so the flag's push comes before the
      // selection that makes the host read the new preset.
      {kWrite, kPresetSingle, 0x010A0001, C::Select, {ours(A::EditedIfChanged), stated(A::Selected)}},
      {kWrite, 0x05000001, {}, C::Save,
       {ours(A::SavedName), ours(A::SavedStyle), ours(A::EditedIfChanged), ours(A::SelectedIfReplaced)}},
      {kWrite, 0x05000003, {}, C::Move, {stated(A::Echo)}},
      {kWrite, 0x05000005, {}, C::Delete,
       {stated(A::OperateAck), ours(A::EditedIfChanged), ours(A::SelectedIfReplaced)}},
      {kWrite, 0x05000006, {}, C::Copy, {ours(A::Echo), ours(A::EditedIfChanged), ours(A::SelectedIfReplaced)}},
      {kWrite, kPresetExport, {}, C::Import,
       {stated(A::OperateAck), ours(A::EditedIfChanged), ours(A::SelectedIfReplaced)}},
      {kWrite, kPresetSingle, 0x01010001, C::Rename, {stated(A::Echo)}},
      {kWrite, kPresetSingle, 0x01010004, C::Style, {stated(A::Echo)}},

      // ---- the current preset --------------------------------------------------
      {kWrite, kPresetSingle, 0x01020001, C::QuickKnobSlot, presetEdit()},
      {kWrite, kPresetSingle, 0x01020002, C::QuickKnobParam, presetEdit()},
      {kWrite, kPresetSingle, 0x01030001, C::FootswitchTap, presetEdit()},
      {kWrite, kPresetSingle, 0x01030002, C::FootswitchHold, presetEdit()},
      {kWrite, kPresetSingle, 0x01030003, C::FootswitchPair, presetEdit()},
      {kWrite, kPresetSingle, 0x01030004, C::FootswitchReset,
       {stated(A::FootswitchBlock), ours(A::EditedIfChanged)}},
      // The chain block comes first so that the host knows the new slot
      // before the sub-command's own push (a paste waits for 0x01040003).
      {kWrite, kPresetSingle, 0x01040001, C::Chain,
       {stated(A::ChainBlock), ours(A::SlotStates), ours(A::Echo), ours(A::EditedIfChanged)}},
      {kWrite, kPresetSingle, 0x01040002, C::Algorithm,
       {ours(A::ChainBlock), ours(A::Echo), ours(A::EditedIfChanged)}},
      {kWrite, kPresetSingle, 0x01040003, C::Paste,
       {stated(A::ChainBlock), ours(A::SlotStates), stated(A::Echo), ours(A::EditedIfChanged)}},
      {kWrite, kPresetSingle, 0x01050001, C::Parameter, presetEdit()},
      {kWrite, kPresetSingle, 0x01050002, C::SlotSwitch, presetEdit()},
      {kWrite, kPresetSingle, 0x01050003, C::Volume, presetEdit()},
      {kWrite, kPresetSingle, 0x01050004, C::Tempo, presetEdit()},
      {kWrite, kPresetSingle, 0x01070002, C::ExpressionTarget, presetEdit()},
      {kWrite, kPresetSingle, 0x01070003, C::ExpressionMin, presetEdit()},
      {kWrite, kPresetSingle, 0x01070004, C::ExpressionMax, presetEdit()},
      {kWrite, kPresetSingle, 0x01080001, C::CtrlSwitch, presetEdit()},

      // ---- global settings, drum, EQ, user slots ------------------------------
      // The overload and edited states are the device's own, not settings.
      {kWrite, kGlobalSingle, 0x700, C::None, {}},
      {kWrite, kGlobalSingle, 0x800, C::None, {}},
      // The display modes travel as one list.
      {kWrite, kGlobalSingle, 0x1300, C::Setting, {ours(A::DisplayModes)}},
      {kWrite, kGlobalSingle, 0x1301, C::Setting, {ours(A::DisplayModes)}},
      {kWrite, kGlobalSingle, {}, C::Setting, {stated(A::Setting)}},
      {kWrite, 0x16000001, {}, C::EqSwitch, {ours(A::EqSwitch)}},
      {kWrite, 0x16000002, {}, C::EqValue, {ours(A::Echo)}},
      {kWrite, 0x14000002, {}, C::IrName, {ours(A::Echo)}},
      {kWrite, 0x18000002, {}, C::CloneName, {ours(A::Echo)}},
      // The confirmation is the device's; what it carries is ours (the host
      // does not read it).
      {kWrite, 0x14000001, {}, C::IrUpload, {ours(A::IrWritten)}},
      {kWrite, 0x18000001, {}, C::CloneUpload, {ours(A::CloneWritten)}},

      // ---- firmware update ---------------------------------------------------------
      // The device leaves at once for its boot code and says nothing before it
      // goes (Ours: the row has no answer to mark); the boot code answers the
      // handshake, which tells the host it meets a device in update mode.
      {kWrite, 0x0500000E, {}, C::UpdateMode, {}},
      {kBoot, kHandshakeRequest, {}, C::None, {stated(A::Handshake)}},

      // ---- on the device itself --------------------------------------------------
      {kDevice, 0, action(DeviceAction::Select), C::Select, {ours(A::EditedIfChanged), stated(A::Selected)}},
      {kDevice, 0, action(DeviceAction::Turn), C::Turn, {ours(A::Echo), ours(A::EditedIfChanged)}},
      {kDevice, 0, action(DeviceAction::Overload), C::Overload, {stated(A::Echo)}},
      {kDevice, 0, action(DeviceAction::FactoryReset), C::FactoryReset,
       {stated(A::ResetStarted), stated(A::ResetDone)}},
  };
  return table;
}

}  // namespace

std::span<const AnswerRule> answerTable() { return rules(); }

const AnswerRule* findAnswerRule(Trigger trigger, std::uint32_t address, std::optional<std::uint32_t> code) {
  for (const AnswerRule& rule : rules()) {
    if (rule.trigger != trigger || rule.address != address) continue;
    if (rule.code && rule.code != code) continue;
    return &rule;
  }
  return nullptr;
}

}  // namespace zr::virt
