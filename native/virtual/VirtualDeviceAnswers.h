#pragma once
// What the virtual device answers, in one table: for every message it
// understands (and every action on the device itself) the change it makes
// and the replies and pushes it sends, in sending order.
//
// Each answer is marked `Stated` when the device is known to send it (the
// reply a load request waits for, the push a command is known to cause) or
// `Ours` when nobody has told us what the device sends and the virtual
// device makes a choice. A trace from a real device corrects `Ours` rows
// here, and only here.
//
// Rules that hold for every row:
// - A message no row names changes nothing and gets no answer.
// - A message whose fields are short, or whose indices fall outside the
//   preset's or the settings' lists, changes nothing and gets no answer
//   (Ours): a device that cannot apply a write does not confirm it.
// - `Echo` sends the message back at its own address with its body as
//   received, which is also the layout the host reads for that sub-command
//   or type code. An action on the device is handled as the message that
//   carries it (a turned parameter as 0x10000001 {0x01050001, slot,
//   parameter, value}, the overload as 0x11000001 {0x700, value}), so its
//   `Echo` is the push that reports it.
// - What the device holds is ours as well: the factory bank, user slot
//   names and settings a factory reset restores (VirtualFactoryBank,
//   VirtualDeviceState), and the values a module placed by a chain change
//   or an algorithm change starts with: its catalogue defaults
//   (VirtualModuleDefaults), as a unit places a module.
// - In update mode the device is its boot code: only `Boot` rows apply, to
//   every message whatever its kind, and the boot code's old update
//   protocol (VirtualOldUpdateResponder) sees every frame besides.
//
// Thread safety: immutable data; callable from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zr::virt {

enum class Trigger : std::uint8_t {
  Request,  // a message of kind 0x11
  Write,    // a message of kind 0x12
  Device,   // an action on the device itself; `address` is 0, `code` the DeviceAction
  Boot,     // any message while the device is in update mode
};

enum class DeviceAction : std::uint32_t { Select = 1, Turn, Overload, FactoryReset };

// What the device changes.
enum class Change {
  None,
  Select,            // another preset becomes current; unsaved edits are dropped
  Save,              // the current preset, renamed, stored at a position, which becomes current
  Move,              // a preset moves to another position; the current one stays current
  Delete,            // the preset becomes a factory preset named "Korvane II PRO"
  Copy,              // first index's preset copied over the second's (its list number kept)
  Import,            // a block list stored at an index
  Rename,
  Style,
  QuickKnobSlot,
  QuickKnobParam,
  FootswitchTap,
  FootswitchHold,
  FootswitchPair,
  FootswitchReset,   // the footswitch entries go back to the factory preset's
  Chain,             // insert, remove, move or replace a module
  Algorithm,         // another algorithm in a slot
  Paste,             // insert or replace a module with given parameter values
  Parameter,
  SlotSwitch,
  Volume,
  Tempo,
  ExpressionTarget,
  ExpressionMin,
  ExpressionMax,
  CtrlSwitch,
  Setting,           // a global setting or drum value by type code
  EqSwitch,
  EqValue,
  IrName,
  CloneName,
  IrUpload,          // a user IR record {slot, 0, checksum, name of 20, 4096 bytes}: name and block stored
  CloneUpload,       // a user clone record {slot, 0, checksum, name of 20, 8840 bytes}: the same
  Turn,              // a parameter turned on the device
  Overload,
  FactoryReset,
  UpdateMode,        // the device restarts as its boot code, with new ports (VirtualDeviceServer
                     // re-plugs it), until the update's jump restarts it in normal mode
};

enum class Answer {
  Echo,                // the message at its own address, body as received
  Selected,            // 0x10000001 {0x010A0001, current index}
  SelectedIfReplaced,  // the same, only when the current preset was replaced or moved to another index
  EditedIfChanged,     // 0x11000001 {0x800, edited flag}, only when the flag changed
  Edited,              // 0x11000001 {0x800, edited flag}
  PresetList,          // 0x10000001 {0x010A0000, 240 numbers, 240 names of 17, 240 styles of 10}
  PresetData,          // 0x10000000 {index, block list}
  ExportData,          // 0x10000002 {index, block list}
  OperateAck,          // 0x17000000 {the message's address}
  SavedName,           // 0x10000001 {0x01010001, position, name}
  SavedStyle,          // 0x10000001 {0x01010004, position, style}
  ChainBlock,          // 0x10000001 {0x01040000, the chain block of the current preset}
  SlotStates,          // 0x10000001 {0x01050007, one signed byte per slot}
  FootswitchBlock,     // 0x10000001 {0x01030004, the footswitch block}
  Setting,             // 0x11000001 {type code, value}
  DisplayModes,        // 0x11000001 {0x1300, mode 0, mode 1}
  GlobalData,          // 0x11000000, 51 bytes
  DrumData,            // 0x13000000, 10 bytes
  IrNames,             // 0x14000000, 500 bytes
  CloneNames,          // 0x18000000, 250 bytes
  EqValues,            // 0x16000000, 31 floats
  EqSwitch,            // 0x16000001 {0x16000001, switch}
  IrWritten,           // 0x14000003 {slot}
  CloneWritten,        // 0x18000003 {slot}
  ResetStarted,        // 0x05000007 {0}
  ResetDone,           // 0x05000007 {100}
  Handshake,           // 0x12000000 as a direct frame without payload (handshakeAnswer)
};

enum class Origin : std::uint8_t { Stated, Ours };

struct AnswerStep {
  Answer answer;
  Origin origin;
};

struct AnswerRule {
  Trigger trigger;
  std::uint32_t address;
  std::optional<std::uint32_t> code;  // int32 at the body's start; any when empty
  Change change;
  std::vector<AnswerStep> answers;
};

// Every row, most specific first.
std::span<const AnswerRule> answerTable();

// The first row for a message (`code`: the int32 at its body's start, when
// the body has one); null when none names it.
const AnswerRule* findAnswerRule(Trigger trigger, std::uint32_t address, std::optional<std::uint32_t> code);

}  // namespace zr::virt
