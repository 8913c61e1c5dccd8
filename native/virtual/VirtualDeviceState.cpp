/*
 * Simulates the device's side of the host protocol. handle() sorts an incoming message into a
 * trigger, finds an answer rule by trigger, address and the body's leading code, and hands it to
 * run(), which applies the rule's change and then builds each reply. Device-side actions (select,
 * turn, overload, factory reset) take the same path through act(), which wraps them as write
 * messages flagged as coming from the device. State is a list of stored presets plus working_, a
 * copy of the current one that collects unsaved edits, along with the edited flag, a settings map,
 * EQ values, and IR and clone names and blocks. A change that fails its checks yields no replies
 * at all.
 */
#include "virtual/VirtualDeviceState.h"

#include <algorithm>

#include "virtual/VirtualAddresses.h"
#include "virtual/VirtualFactoryBank.h"
#include "virtual/VirtualModuleDefaults.h"

namespace zr::virt {

namespace {

// Message types that handle() accepts outside update mode; any other type gets no answer.
constexpr std::uint8_t kRequestKind = 0x11;
constexpr std::uint8_t kWriteKind = 0x12;

constexpr std::uint32_t kDrumData = 0x13000000;
constexpr std::uint32_t kIrList = 0x14000000;
constexpr std::uint32_t kIrWritten = 0x14000003;
constexpr std::uint32_t kCloneWritten = 0x18000003;
// An upload record: slot, a zero word, checksum, then the name field.
constexpr std::size_t kUploadNameField = 20;
// Block bytes an upload record carries after its 32-byte head; applyUpload refuses a record of any
// other length.
constexpr std::size_t kIrBlockSize = 4096;
constexpr std::size_t kCloneBlockSize = 8840;
constexpr std::uint32_t kEqValues = 0x16000000;
constexpr std::uint32_t kEqSwitch = 0x16000001;
constexpr std::uint32_t kOperateAck = 0x17000000;
constexpr std::uint32_t kCloneList = 0x18000000;
constexpr std::uint32_t kFactoryResetProgress = 0x05000007;

// Sub-codes that lead a body sent to or from kPresetSingle, naming which preset field it carries.
constexpr std::uint32_t kListSub = 0x010A0000;
constexpr std::uint32_t kSelectSub = 0x010A0001;
constexpr std::uint32_t kRenameSub = 0x01010001;
constexpr std::uint32_t kStyleSub = 0x01010004;
constexpr std::uint32_t kFootswitchSub = 0x01030004;
constexpr std::uint32_t kChainSub = 0x01040000;
constexpr std::uint32_t kParameterSub = 0x01050001;
constexpr std::uint32_t kStatesSub = 0x01050007;
constexpr std::uint32_t kOverloadCode = 0x700;
constexpr std::uint32_t kDisplayModeCode = 0x1300;

constexpr std::size_t kUserNameField = 16;   // what a rename carries
// Quick knobs and expression entries both index from 0 to 2; expression edits use a 3 by 3 grid of
// index and target.
constexpr int kQuickKnobs = 3;
constexpr int kExpressionTargets = 3;

// Where each type code sits in the global settings reply, and its width.
struct SettingPlace {
  std::uint32_t code;
  std::size_t offset;
  int width;
};
constexpr SettingPlace kSettingPlaces[] = {
    {0x100, 0, 2},   {0x200, 2, 1},   {0x300, 3, 1},   {0x400, 4, 1},   {0x500, 5, 1},   {0x600, 6, 1},
    {0x1100, 7, 1},  {0x1200, 8, 1},  {0x1300, 9, 1},  {0x1301, 10, 1}, {0x1400, 11, 1}, {0x1500, 12, 2},
    {0x2100, 14, 1}, {0x2200, 15, 1}, {0x2300, 16, 1}, {0x2301, 17, 1}, {0x3100, 18, 1}, {0x3200, 19, 1},
    {0x3300, 20, 1}, {0x3400, 21, 1}, {0x3401, 22, 1}, {0x4100, 23, 1}, {0x4101, 24, 1}, {0x4200, 25, 1},
    {0x4201, 26, 1}, {0x4202, 27, 1}, {0x4203, 28, 1}, {0x4204, 29, 1}, {0x4205, 30, 1}, {0x4206, 31, 1},
    {0x4207, 32, 1}, {0x5100, 33, 1}, {0x5101, 34, 1}, {0x5200, 35, 1}, {0x6100, 36, 2}, {0x6101, 38, 2},
    {0x6102, 40, 2}, {0x6103, 42, 2}, {0x6200, 44, 1}, {0x6300, 45, 1}, {0x6400, 46, 1}, {0x2400, 47, 1},
    {0x2600, 48, 2}, {0x2500, 50, 1},
};
// Covers the last place in kSettingPlaces: offset 50, width 1, ending at byte 51.
constexpr std::size_t kGlobalDataLength = 51;

// Drum values by type code; 0x8200 carries the style in its low and the
// genre in its high 16 bits.
constexpr std::uint32_t kDrumState = 0x8100;
constexpr std::uint32_t kDrumStyleGenre = 0x8200;
constexpr std::uint32_t kDrumStyle = 0x8300;
constexpr std::uint32_t kDrumTempo = 0x8400;
constexpr std::uint32_t kDrumSync = 0x8500;
constexpr std::uint32_t kDrumVolume = 0x8600;

// By parameter index: low cut 0-2, band 1 7-10, band 2 11-14, band 3 15-18,
// band 4 19-22, high cut 27-29, volume 30 (0 to 100; a unit ships audible,
// at the middle); 3-6 and 23-26 hold nothing.
constexpr float kFactoryEq[VirtualDeviceState::kEqValueCount] = {
    1.0F, 20.0F,   0.7F, 0.0F, 0.0F,    0.0F, 0.0F, 1.0F, 100.0F, 0.7F, 0.0F,    1.0F, 500.0F, 0.7F, 0.0F, 1.0F,
    1600.0F, 0.7F, 0.0F, 1.0F, 5000.0F, 0.7F, 0.0F, 0.0F, 0.0F,   0.0F, 0.0F,    1.0F, 20000.0F, 0.7F, 50.0F};

// Global settings a unit ships with; every other type code starts at 0.
// Version 1, master volume 50, the cabinet matched to the amp, a guitar at
// the input (E.GT), the aux input at half level, global tempo 120.
const std::map<std::uint32_t, std::int32_t> kFactorySettings = {
    {0x100, 1}, {0x300, 50}, {0x500, 1}, {0x2200, 1}, {0x2400, 50}, {0x2600, 120}, {kDrumTempo, 120}, {kDrumVolume, 80}};

// Reads a message's fields in order; any read past the end clears ok.
class Fields {
public:
  explicit Fields(std::span<const std::uint8_t> bytes, std::size_t start = 0) : bytes_(bytes), at_(start) {}
  bool ok() const { return ok_; }
  std::int32_t int32() {
    if (!take(4)) return 0;
    return readLe32(bytes_, at_ - 4);
  }
  int signed8() {
    if (!take(1)) return 0;
    return static_cast<std::int8_t>(bytes_[at_ - 1]);
  }
  float float32() {
    if (!take(4)) return 0;
    return readFloat(bytes_, at_ - 4);
  }
  // Past the end this is an empty span rather than an out-of-range subspan, so reading a name or
  // trailing values after a failed read yields nothing.
  std::span<const std::uint8_t> rest() const { return at_ <= bytes_.size() ? bytes_.subspan(at_) : decltype(bytes_){}; }

private:
  // Once a read fails, every later read fails as well and returns 0, so callers check ok() once
  // after all their reads. The std::min keeps the subtraction from wrapping when the start lies
  // beyond the body.
  bool take(std::size_t n) {
    if (!ok_ || bytes_.size() - std::min(at_, bytes_.size()) < n) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Half-open check, [0, count); a count of 0 or less accepts nothing.
bool inRange(int value, int count) { return value >= 0 && value < count; }

Reply makeReply(std::uint32_t address, Bytes body) {
  Reply reply;
  reply.address = address;
  reply.body = std::move(body);
  return reply;
}

// Little-endian 4-byte code followed by each value as a 4-byte word; with no values the body is
// just the code.
Bytes codeAnd(std::uint32_t code, std::initializer_list<std::int32_t> values) {
  Bytes body;
  appendLe(body, code, 4);
  for (const std::int32_t v : values) appendLe(body, v, 4);
  return body;
}

Bytes nameField(const std::string& name) { return textField(name, VirtualDeviceState::kSlotNameLength); }

}  // namespace

// working_ starts as factory bank preset 0 so it holds a preset before factoryReset() runs through
// the device's answer rules.
VirtualDeviceState::VirtualDeviceState() : working_(factoryBankPreset(0)) { factoryReset(); }

// ---- messages ------------------------------------------------------------------

std::vector<Reply> VirtualDeviceState::handle(const DeviceMessage& message) {
  // In update mode every message counts as Boot, whatever its type.
  Trigger trigger;
  if (updateMode_) {
    trigger = Trigger::Boot;
  } else if (message.type == kRequestKind) {
    trigger = Trigger::Request;
  } else if (message.type == kWriteKind) {
    trigger = Trigger::Write;
  } else {
    return {};
  }
  std::optional<std::uint32_t> code;
  // The first word, when present, is the sub-code or type code that rules may match on; a shorter
  // body matches on address alone.
  if (message.body.size() >= 4) code = static_cast<std::uint32_t>(readLe32(message.body, 0));
  const AnswerRule* rule = findAnswerRule(trigger, message.address, code);
  // A rule that matches a message whose body could not be read still gets no answer.
  if (rule == nullptr || message.bodyUnreadable) return {};
  // The edited flag is captured before the change so that EditedIfChanged can compare it with the
  // flag afterwards.
  Context context{&message, edited_};
  context.code = code.value_or(0);
  return run(*rule, context);
}

std::vector<Reply> VirtualDeviceState::run(const AnswerRule& rule, Context& context) {
  // The change comes first: a refused change drops every answer, and answers read the state it
  // leaves behind.
  if (!apply(rule.change, context)) return {};
  std::vector<Reply> replies;
  for (const AnswerStep& step : rule.answers) {
    if (step.answer == Answer::Handshake) {
      replies.push_back(handshakeAnswer());
      continue;
    }
    std::uint32_t address = 0;
    Bytes body = answerBody(step.answer, context, address);
    // answerBody leaves the address at 0 for an answer it skips (a conditional one whose condition
    // fails, or a bad preset index), so that step is dropped.
    if (address != 0) replies.push_back(makeReply(address, std::move(body)));
  }
  return replies;
}

namespace {

DeviceMessage deviceMessage(std::uint32_t address, Bytes body) {
  DeviceMessage message;
  message.address = address;
  message.type = kWriteKind;
  message.body = std::move(body);
  return message;
}

}  // namespace

std::vector<Reply> VirtualDeviceState::act(DeviceAction action, std::uint32_t address, Bytes body) {
  const DeviceMessage message = deviceMessage(address, std::move(body));
  Context context{&message, edited_};
  // Marks the change as the device's own, so a device-side Select is not logged in writes_.
  context.byDevice = true;
  // Device rules are found by the action alone; the address is 0 and the action stands in the code
  // position.
  return run(*findAnswerRule(Trigger::Device, 0, static_cast<std::uint32_t>(action)), context);
}

std::vector<Reply> VirtualDeviceState::select(int index) {
  return act(DeviceAction::Select, kPresetSingle, codeAnd(kSelectSub, {index}));
}

std::vector<Reply> VirtualDeviceState::turn(int slot, int parameter, float value) {
  Bytes body = codeAnd(kParameterSub, {slot, parameter});
  // Same layout a host Parameter write uses: sub-code, slot, parameter, then the float value.
  appendFloat(body, value);
  return act(DeviceAction::Turn, kPresetSingle, std::move(body));
}

std::vector<Reply> VirtualDeviceState::overload(int value) {
  return act(DeviceAction::Overload, kGlobalSingle, codeAnd(kOverloadCode, {value}));
}

std::vector<Reply> VirtualDeviceState::factoryReset() { return act(DeviceAction::FactoryReset, kFactoryResetProgress, {}); }

// ---- changes -------------------------------------------------------------------

bool VirtualDeviceState::apply(Change change, Context& context) {
  const Bytes& body = context.message->body;
  switch (change) {
    case Change::None:
      return true;
    case Change::UpdateMode:
      updateMode_ = true;
      return true;
    case Change::FactoryReset:
      // Rebuilds the bank with each preset's number equal to its position, then reloads working_
      // from position 0, which discards edits and bumps workingCopy_.
      presets_.clear();
      for (int i = 0; i < kPresetCount; ++i) presets_.push_back({factoryBankPreset(i), i});
      replaceCurrent(0);
      overload_ = 0;
      settings_ = kFactorySettings;
      std::copy(std::begin(kFactoryEq), std::end(kFactoryEq), eq_.begin());
      eqSwitch_ = 0;
      irNames_.clear();
      // Names are stored as full list fields, so replies can concatenate them as they are.
      for (int slot = 0; slot < kIrSlots; ++slot) irNames_.push_back(nameField(factoryIrName(slot)));
      cloneNames_.clear();
      for (int slot = 0; slot < kCloneSlots; ++slot) cloneNames_.push_back(nameField(factoryCloneName(slot)));
      return true;
    case Change::Overload: {
      // Value follows the 4-byte code; a body with only the code fails the read.
      Fields f(body, 4);
      const std::int32_t value = f.int32();
      if (!f.ok()) return false;
      overload_ = value;
      return true;
    }
    case Change::Setting: {
      Fields f(body, 4);
      const std::int32_t value = f.int32();
      // applySetting refuses the overload and edited codes, so those cannot be written as plain
      // settings.
      return f.ok() && applySetting(context.code, value);
    }
    case Change::EqSwitch: {
      Fields f(body, 4);
      const std::int32_t value = f.int32();
      if (!f.ok()) return false;
      eqSwitch_ = value;
      return true;
    }
    case Change::EqValue: {
      // An EQ write carries no leading code: index, then a float; the index must lie in 0 to
      // kEqValueCount - 1.
      Fields f(body);
      const std::int32_t index = f.int32();
      const float value = f.float32();
      if (!f.ok() || !inRange(index, kEqValueCount)) return false;
      eq_[static_cast<std::size_t>(index)] = value;
      return true;
    }
    case Change::IrName:
    case Change::CloneName: {
      Fields f(body);
      const std::int32_t slot = f.int32();
      auto& names = change == Change::IrName ? irNames_ : cloneNames_;
      if (!f.ok() || !inRange(slot, static_cast<int>(names.size()))) return false;
      // Keeps at most kUserNameField bytes after the slot; a shorter name is padded with zeros up
      // to the list field's length.
      const auto name = f.rest().first(std::min(f.rest().size(), kUserNameField));
      Bytes field(name.begin(), name.end());
      field.resize(kSlotNameLength, 0);  // the list's field always ends in a zero byte
      names[static_cast<std::size_t>(slot)] = std::move(field);
      return true;
    }
    case Change::IrUpload:
    case Change::CloneUpload:
      return applyUpload(change, body, context);
    case Change::Select:
    case Change::Save:
    case Change::Move:
    case Change::Delete:
    case Change::Copy:
    case Change::Import:
    case Change::Rename:
    case Change::Style:
      return applyListChange(change, body, context);
    default:
      // Every other change is a preset edit; its 4-byte sub-code is skipped and the edited flag is
      // set only when the edit succeeds.
      if (body.size() < 4 || !applyPresetEdit(change, std::span(body).subspan(4))) return false;
      markEdited();
      return true;
  }
}

bool VirtualDeviceState::applyListChange(Change change, std::span<const std::uint8_t> body, Context& context) {
  // The sub-commands carry their code first; the list commands do not.
  const bool hasCode = change == Change::Select || change == Change::Rename || change == Change::Style;
  Fields f(body, hasCode ? 4 : 0);
  const std::int32_t first = f.int32();
  if (!f.ok() || !inRange(first, kPresetCount)) return false;
  const auto at = [this](int index) -> StoredPreset& { return presets_[static_cast<std::size_t>(index)]; };
  // Logs the write before it takes effect, so each entry holds the number at the position, the
  // current index, the working-copy count and the edited flag as they were. source is the copied
  // preset's number, or -1.
  const auto wrote = [&](int position, std::int32_t source = -1) {
    writes_.push_back(
        {change, position, at(position).number, current_, workingCopy_, source, at(current_).number, edited_});
  };
  // Later answers (SavedName, SavedStyle) read this position; Copy moves it to the target.
  context.position = first;
  switch (change) {
    case Change::Select:
      // A host select is logged; a select by the device itself is not. Either way working_ is
      // reloaded and edits are lost.
      if (!context.byDevice) wrote(first);
      replaceCurrent(first);
      return true;
    case Change::Save: {
      // The rest of the body is the new name, set on working_ before it is stored, so the stored
      // copy carries it together with the unsaved edits.
      if (f.rest().empty() || !working_.setNameField(f.rest())) return false;
      wrote(first);
      at(first).preset = working_;
      saves_.push_back({first, current_});
      // Saving to another position makes that position current without reloading: working_ already
      // equals what was stored there.
      if (first != current_) context.currentReplaced = true;
      current_ = first;
      edited_ = false;
      return true;
    }
    case Change::Move: {
      const std::int32_t to = f.int32();
      if (!f.ok() || !inRange(to, kPresetCount)) return false;
      // The preset moves together with its number; Move is not logged in writes_.
      StoredPreset moving = std::move(at(first));
      presets_.erase(presets_.begin() + first);
      presets_.insert(presets_.begin() + to, std::move(moving));
      // current_ follows the same preset. Moving 2 to 5 with current 4: after the erase, 4 shifts
      // to 3 and the insert at 5 leaves it there, so current becomes 3. Moving 5 to 2 with current
      // 3 gives 4.
      if (current_ == first) {
        current_ = to;
      } else if (first < current_ && current_ <= to) {
        --current_;
      } else if (to <= current_ && current_ < first) {
        ++current_;
      }
      return true;
    }
    case Change::Delete:
      wrote(first);
      // A deleted position keeps its number and holds a factory preset named kDeletedName; if it
      // was current, working_ reloads from it.
      at(first).preset = VirtualPreset::factory(kDeletedName);
      if (first == current_) {
        replaceCurrent(first);
        context.currentReplaced = true;
      }
      return true;
    case Change::Copy: {
      // The source comes first, the target second.
      const std::int32_t target = f.int32();
      if (!f.ok() || !inRange(target, kPresetCount)) return false;
      // The log records the source's number; the target keeps its own number and takes only the
      // preset.
      wrote(target, at(first).number);
      at(target).preset = at(first).preset;
      context.position = target;
      if (target == current_) {
        replaceCurrent(target);
        context.currentReplaced = true;
      }
      return true;
    }
    case Change::Import: {
      // The rest of the body must parse as a whole preset, or nothing changes.
      auto preset = VirtualPreset::fromBytes(f.rest());
      if (!preset) return false;
      wrote(first);
      at(first).preset = std::move(*preset);
      if (first == current_) {
        replaceCurrent(first);
        context.currentReplaced = true;
      }
      return true;
    }
    case Change::Rename:
    case Change::Style: {
      const auto field = f.rest();
      const auto set = [&](VirtualPreset& p) {
        return change == Change::Rename ? p.setNameField(field) : p.setStyleField(field);
      };
      if (field.empty() || !set(at(first).preset)) return false;
      wrote(first);
      // Applied to working_ as well so the current preset's pending edits survive and its name or
      // style matches the stored one.
      if (first == current_) set(working_);
      return true;
    }
    default:
      return false;
  }
}

bool VirtualDeviceState::applyPresetEdit(Change change, std::span<const std::uint8_t> fields) {
  // Scene block layout: sceneCount*slotCount*paramCount floats, then one state byte per scene and
  // slot, then a 2-byte volume per scene, then the tempos. With 1 scene, 8 slots and 16
  // parameters: values end at 512, volume sits at 520 and tempo at 522.
  const PresetDimensions d = working_.dimensions();
  const std::size_t paramValues = static_cast<std::size_t>(d.sceneCount * d.slotCount * d.paramCount);
  const std::size_t sceneStates = 4 * paramValues;
  const std::size_t volumeAt = sceneStates + static_cast<std::size_t>(d.sceneCount * d.slotCount);
  const std::size_t tempoAt = volumeAt + 2 * static_cast<std::size_t>(d.sceneCount);
  Fields f(fields);
  switch (change) {
    case Change::QuickKnobSlot:
    case Change::QuickKnobParam: {
      const int index = f.int32();
      const int value = f.int32();
      if (!f.ok() || !inRange(index, kQuickKnobs)) return false;
      // Knob block: three slot bytes, then three parameter bytes; knob 1's parameter lands at
      // offset 4.
      const int offset = change == Change::QuickKnobSlot ? index : kQuickKnobs + index;
      return working_.setSigned8(kKnobBlock, static_cast<std::size_t>(offset), value);
    }
    case Change::FootswitchTap:
    case Change::FootswitchHold:
    case Change::FootswitchPair: {
      const int index = f.int32();
      const int value = f.int32();
      const int count = change == Change::FootswitchPair ? d.fsPairCount : d.fsCount;
      // Footswitch block: fsCount tap entries, fsCount hold entries, then the pairs. With fsCount
      // 4, hold index 1 is byte 5 and pair 0 is byte 8.
      const int base = change == Change::FootswitchTap ? 0 : change == Change::FootswitchHold ? d.fsCount : 2 * d.fsCount;
      if (!f.ok() || !inRange(index, count)) return false;
      return working_.setSigned8(kFootswitchBlock, static_cast<std::size_t>(base + index), value);
    }
    case Change::FootswitchReset: {
      auto block = working_.payload(kFootswitchBlock);
      if (block.empty()) return false;
      std::fill(block.begin(), block.end(), 0);  // the factory preset's entries
      return true;
    }
    case Change::Chain:
    case Change::Paste: {
      const int oldPosition = f.signed8();
      const int newPosition = f.signed8();
      const int module = f.signed8();
      const std::int32_t algorithm = f.int32();
      if (!f.ok()) return false;
      if (change == Change::Chain) return applyChain(oldPosition, newPosition, module, algorithm, nullptr);
      std::vector<float> values;
      while (f.rest().size() >= 4) values.push_back(f.float32());
      if (oldPosition != -1 && oldPosition != newPosition) return false;  // a paste inserts or replaces
      return applyChain(oldPosition, newPosition, module, algorithm, &values);
    }
    case Change::Algorithm: {
      const int slot = f.signed8();
      const int module = f.signed8();
      const std::int32_t algorithm = f.int32();
      if (!f.ok() || !inRange(slot, d.slotCount)) return false;
      const auto s = static_cast<std::size_t>(slot);
      const auto C = static_cast<std::size_t>(d.slotCount);
      // Chain block layout: C order bytes, C module bytes from C, 4-byte algorithms from 2C,
      // switch bytes from 6C, and the last-added slot at 7C. A new algorithm also resets the
      // slot's parameter values.
      return working_.setSigned8(kChainBlock, C + s, module) &&
             working_.setInt32(kChainBlock, 2 * C + 4 * s, algorithm) &&
             setSlotValues(s, valuesFor(module, algorithm, d.paramCount));
    }
    case Change::Parameter:
    case Change::Turn: {
      const int slot = f.int32();
      const int parameter = f.int32();
      const float value = f.float32();
      if (!f.ok() || !inRange(slot, d.slotCount) || !inRange(parameter, d.paramCount)) return false;
      // Offset has no scene term, so parameters are written into the first scene's values.
      return working_.setFloat(kSceneBlock, 4 * static_cast<std::size_t>(slot * d.paramCount + parameter), value);
    }
    case Change::SlotSwitch: {
      const int slot = f.int32();
      const int value = f.int32();
      if (!f.ok() || !inRange(slot, d.slotCount)) return false;
      const auto s = static_cast<std::size_t>(slot);
      // Keeps the chain's switch byte and the first scene's state byte for the slot in step.
      return working_.setSigned8(kChainBlock, 6 * static_cast<std::size_t>(d.slotCount) + s, value) &&
             working_.setSigned8(kSceneBlock, sceneStates + s, value);
    }
    case Change::Volume:
    case Change::Tempo: {
      const int value = f.int32();
      return f.ok() && working_.setInt16(kSceneBlock, change == Change::Volume ? volumeAt : tempoAt, value);
    }
    case Change::ExpressionTarget:
    case Change::ExpressionMin:
    case Change::ExpressionMax: {
      const int index = f.int32();
      const int target = f.int32();
      if (!f.ok() || !inRange(index, kExpressionTargets) || !inRange(target, kExpressionTargets)) return false;
      const auto i = static_cast<std::size_t>(index * kExpressionTargets + target);
      // Expression block offsets: objects from 1, parameters from 10, 9 minimum floats from 19, 9
      // maximum floats from 55. Index 1, target 2 gives i = 5: object 6, parameter 15, minimum 39,
      // maximum 75.
      constexpr std::size_t kObjects = 1, kParams = 10, kMins = 19, kMaxes = 55;
      if (change == Change::ExpressionTarget) {
        const int slot = f.int32();
        const int parameter = f.int32();
        const float min = f.float32();
        const float max = f.float32();
        return f.ok() && working_.setSigned8(kExpressionBlock, kObjects + i, slot) &&
               working_.setSigned8(kExpressionBlock, kParams + i, parameter) &&
               working_.setFloat(kExpressionBlock, kMins + 4 * i, min) &&
               working_.setFloat(kExpressionBlock, kMaxes + 4 * i, max);
      }
      const float value = f.float32();
      return f.ok() && working_.setFloat(kExpressionBlock, (change == Change::ExpressionMin ? kMins : kMaxes) + 4 * i, value);
    }
    case Change::CtrlSwitch: {
      const int ctrl = f.int32();
      const int slot = f.int32();
      const int value = f.int32();
      if (!f.ok() || !inRange(ctrl, d.ctrlCount) || !inRange(slot, d.slotCount)) return false;
      // Block starts with ctrlCount bytes, then one byte per control and slot; control 1, slot 2
      // with 8 slots and 2 controls lands at 2 + 8 + 2 = 12.
      return working_.setSigned8(kCtrlBlock, static_cast<std::size_t>(d.ctrlCount + ctrl * d.slotCount + slot), value);
    }
    default:
      return false;
  }
}

// Positions hold slot ids from the front; the device keeps no gaps, so an
// insert past the last module appends.
bool VirtualDeviceState::applyChain(int oldPosition, int newPosition, int module, std::int32_t algorithm,
                                    const std::vector<float>* values) {
  const PresetDimensions d = working_.dimensions();
  const auto C = static_cast<std::size_t>(d.slotCount);
  const auto chain = working_.payload(kChainBlock);
  // The block must reach the last-added byte at 7C.
  if (C == 0 || chain.size() < 7 * C + 1) return false;
  std::vector<int> used;
  // Compacts the order bytes into the slot ids in use; bytes outside 0 to C-1, such as 0xFF, are
  // gaps and are skipped.
  for (std::size_t p = 0; p < C; ++p) {
    const int slot = static_cast<std::int8_t>(chain[p]);
    if (inRange(slot, d.slotCount)) used.push_back(slot);
  }
  const int count = static_cast<int>(used.size());
  int added = -1;
  const auto place = [&](int slot) {
    const auto s = static_cast<std::size_t>(slot);
    // A paste carries the values it has; the device zeros the rest.
    const SlotValues own =
        values != nullptr ? firstValues(*values, d.paramCount, 0.0F) : valuesFor(module, algorithm, d.paramCount);
    const bool ok = working_.setSigned8(kChainBlock, C + s, module) &&
                    working_.setInt32(kChainBlock, 2 * C + 4 * s, algorithm) &&
                    working_.setSigned8(kChainBlock, 6 * C + s, 1) &&
                    working_.setSigned8(kSceneBlock, 4 * static_cast<std::size_t>(d.sceneCount * d.slotCount * d.paramCount) + s, 1) &&
                    setSlotValues(s, own);
    // Recorded even when a write fails; the false result then drops the whole change.
    added = slot;
    return ok;
  };
  if (oldPosition == -1) {  // insert
    if (!inRange(newPosition, d.slotCount) || count == d.slotCount) return false;
    int free = 0;
    while (std::find(used.begin(), used.end(), free) != used.end()) ++free;
    // Clamped so a position past the last module appends. With order [2,0,5], an insert at 6 puts
    // free slot 1 at position 3, giving [2,0,5,1].
    used.insert(used.begin() + std::min(newPosition, count), free);
    if (!place(free)) return false;
  } else if (newPosition == -1) {  // remove
    if (!inRange(oldPosition, count)) return false;
    // Removing only drops the slot from the order; its module, algorithm and values stay in the
    // block.
    used.erase(used.begin() + oldPosition);
  } else if (module == -1) {  // move
    if (!inRange(oldPosition, count) || !inRange(newPosition, d.slotCount)) return false;
    const int slot = used[static_cast<std::size_t>(oldPosition)];
    used.erase(used.begin() + oldPosition);
    // Clamped to count - 1 because the list is one shorter after the erase.
    used.insert(used.begin() + std::min(newPosition, count - 1), slot);
  } else if (oldPosition == newPosition) {  // replace
    if (!inRange(oldPosition, count) || !place(used[static_cast<std::size_t>(oldPosition)])) return false;
  } else {
    return false;
  }
  // Rewrites the order with 0xFF in unused positions; for [2,0,5,1] with C = 8 that is
  // 2,0,5,1,FF,FF,FF,FF. The byte at 7C gets the placed slot, or 0xFF when none was placed.
  for (std::size_t p = 0; p < C; ++p) chain[p] = static_cast<std::uint8_t>(p < used.size() ? used[p] : -1);
  chain[7 * C] = static_cast<std::uint8_t>(added);
  return true;
}

// `values` from ID 0 on; the rest `past` (none: left as they were).
VirtualDeviceState::SlotValues VirtualDeviceState::firstValues(const std::vector<float>& values, int count,
                                                               std::optional<float> past) {
  // A negative count gives an empty result; values past count are ignored.
  SlotValues all(static_cast<std::size_t>(std::max(count, 0)), past);
  for (std::size_t k = 0; k < all.size() && k < values.size(); ++k) all[k] = values[k];
  return all;
}

// A unit gives the model's parameters their defaults and leaves the values
// at IDs the model does not use as they were: no control shows them.
VirtualDeviceState::SlotValues VirtualDeviceState::valuesFor(int module, std::int32_t algorithm, int count) const {
  // The hook's values fill IDs from 0 on; IDs it does not cover stay as they were.
  if (newModuleValues_) return firstValues(newModuleValues_(module, algorithm), count, std::nullopt);
  SlotValues values(static_cast<std::size_t>(std::max(count, 0)));
  for (const auto& [id, value] : modelParameters(module, algorithm)) {
    if (id >= 0 && id < count) values[static_cast<std::size_t>(id)] = value;
  }
  return values;
}

bool VirtualDeviceState::setSlotValues(std::size_t slot, const SlotValues& values) {
  const auto F = values.size();
  for (std::size_t k = 0; k < F; ++k) {
    // Only values that are set are written, at slot*F + k floats into the first scene; a failed
    // write stops the loop with earlier values already written.
    if (values[k] && !working_.setFloat(kSceneBlock, 4 * (slot * F + k), *values[k])) return false;
  }
  return true;
}

bool VirtualDeviceState::applySetting(std::uint32_t code, std::int32_t value) {
  // Overload and the edited flag have their own state, so they are refused here.
  if (code == kOverloadCode || code == kEditedCode) return false;
  settings_[code] = value;
  // Keeps the two drum codes linked: setting 0x8200 to 0x00030002 makes the style 2, and a later
  // style of 5 turns 0x8200 into 0x00030005.
  if (code == kDrumStyleGenre) settings_[kDrumStyle] = value & 0xFFFF;
  if (code == kDrumStyle) settings_[kDrumStyleGenre] = (settings_[kDrumStyleGenre] & ~0xFFFF) | (value & 0xFFFF);
  return true;
}

void VirtualDeviceState::replaceCurrent(int index) {
  // workingCopy_ counts reloads of the working copy, so writes_ entries can tell which copy was
  // current.
  ++workingCopy_;
  current_ = index;
  working_ = presets_[static_cast<std::size_t>(index)].preset;
  edited_ = false;
}

// ---- answers -------------------------------------------------------------------

Bytes VirtualDeviceState::answerBody(Answer answer, const Context& context, std::uint32_t& address) const {
  const DeviceMessage& message = *context.message;
  // Reads the index from the request body's first word; a bad index leaves the address at 0 and
  // the answer is skipped.
  const auto presetReply = [&](std::uint32_t at) {
    Fields f(message.body);
    const std::int32_t index = f.int32();
    if (!f.ok() || !inRange(index, kPresetCount)) return Bytes{};
    // The current preset is sent from working_, so it includes unsaved edits.
    const VirtualPreset& preset = index == current_ ? working_ : storedPreset(index);
    Bytes body;
    appendLe(body, index, 4);
    body.insert(body.end(), preset.bytes().begin(), preset.bytes().end());
    address = at;
    return body;
  };
  const auto presetPush = [&](std::uint32_t sub, std::span<const std::uint8_t> payload) {
    Bytes body;
    appendLe(body, sub, 4);
    body.insert(body.end(), payload.begin(), payload.end());
    address = kPresetSingle;
    return body;
  };
  const auto settingPush = [&](Bytes body) {
    address = kGlobalSingle;
    return body;
  };
  switch (answer) {
    case Answer::Echo:
      // Sends the received message back unchanged to its own address.
      address = message.address;
      return message.body;
    case Answer::SelectedIfReplaced:
      if (!context.currentReplaced) return {};
      [[fallthrough]];
    case Answer::Selected:
      address = kPresetSingle;
      return codeAnd(kSelectSub, {current_});
    case Answer::EditedIfChanged:
      // Skipped unless the change flipped the edited flag.
      if (context.editedBefore == edited_) return {};
      [[fallthrough]];
    case Answer::Edited:
      return settingPush(codeAnd(kEditedCode, {edited_ ? 1 : 0}));
    case Answer::PresetList: {
      Bytes list;
      // Numbers follow the list order, then all names, then all styles; the current position takes
      // its name and style from working_.
      for (const StoredPreset& p : presets_) appendLe(list, p.number, 4);
      for (int i = 0; i < kPresetCount; ++i) {
        const Bytes name = (i == current_ ? working_ : storedPreset(i)).nameField();
        list.insert(list.end(), name.begin(), name.end());
      }
      for (int i = 0; i < kPresetCount; ++i) {
        const Bytes style = (i == current_ ? working_ : storedPreset(i)).styleField();
        list.insert(list.end(), style.begin(), style.end());
      }
      return presetPush(kListSub, list);
    }
    case Answer::PresetData:
      return presetReply(kPresetData);
    case Answer::ExportData:
      return presetReply(kPresetExport);
    case Answer::OperateAck:
      address = kOperateAck;
      // The acknowledgment's body is the address of the message being acknowledged.
      return codeAnd(message.address, {});
    case Answer::SavedName:
    case Answer::SavedStyle: {
      const bool name = answer == Answer::SavedName;
      Bytes fields;
      appendLe(fields, context.position, 4);
      // Reads the stored preset at the position the change left in context, not working_.
      const Bytes field = name ? storedPreset(context.position).nameField() : storedPreset(context.position).styleField();
      fields.insert(fields.end(), field.begin(), field.end());
      return presetPush(name ? kRenameSub : kStyleSub, fields);
    }
    case Answer::ChainBlock:
      return presetPush(kChainSub, working_.payload(kChainBlock));
    case Answer::SlotStates: {
      const PresetDimensions d = working_.dimensions();
      const auto scene = working_.payload(kSceneBlock);
      // State bytes of the first scene, which follow all the parameter floats.
      const std::size_t at = 4 * static_cast<std::size_t>(d.sceneCount * d.slotCount * d.paramCount);
      const auto C = static_cast<std::size_t>(d.slotCount);
      if (scene.size() < at + C) return {};
      return presetPush(kStatesSub, scene.subspan(at, C));
    }
    case Answer::FootswitchBlock:
      return presetPush(kFootswitchSub, working_.payload(kFootswitchBlock));
    case Answer::Setting:
      return settingPush(codeAnd(context.code, {setting(context.code)}));
    case Answer::DisplayModes:
      // Sends both display-mode codes, 0x1300 and 0x1301, in one body.
      return settingPush(codeAnd(kDisplayModeCode, {setting(kDisplayModeCode), setting(kDisplayModeCode + 1)}));
    case Answer::GlobalData:
      address = kGlobalData;
      return globalData();
    case Answer::DrumData:
      address = kDrumData;
      return drumData();
    case Answer::IrNames:
      address = kIrList;
      return slotNames(irNames_);
    case Answer::CloneNames:
      address = kCloneList;
      return slotNames(cloneNames_);
    case Answer::EqValues: {
      Bytes body;
      for (const float v : eq_) appendFloat(body, v);
      address = kEqValues;
      return body;
    }
    case Answer::EqSwitch:
      address = kEqSwitch;
      return codeAnd(kEqSwitch, {eqSwitch_});
    case Answer::IrWritten:
    case Answer::CloneWritten:
      address = answer == Answer::IrWritten ? kIrWritten : kCloneWritten;
      return codeAnd(static_cast<std::uint32_t>(context.position), {});
    case Answer::ResetStarted:
    case Answer::ResetDone:
      address = kFactoryResetProgress;
      return codeAnd(answer == Answer::ResetStarted ? 0 : 100, {});
    case Answer::Handshake:  // a direct frame: run() sends it
      return {};
  }
  return {};
}

Bytes VirtualDeviceState::globalData() const {
  Bytes body(kGlobalDataLength, 0);
  for (const SettingPlace& place : kSettingPlaces) {
    const std::int32_t value = setting(place.code);
    // Each value is written little-endian in its width; a value of 120 at offset 48 with width 2
    // becomes 120, 0. Offsets no place covers stay 0.
    for (int i = 0; i < place.width; ++i) body[place.offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return body;
}

Bytes VirtualDeviceState::drumData() const {
  Bytes body;
  // Ten bytes: state, genre (the high half of 0x8200), style, tempo, then sync and volume in one
  // byte each.
  appendLe(body, setting(kDrumState), 2);
  appendLe(body, setting(kDrumStyleGenre) >> 16, 2);
  appendLe(body, setting(kDrumStyle), 2);
  appendLe(body, setting(kDrumTempo), 2);
  appendLe(body, setting(kDrumSync), 1);
  appendLe(body, setting(kDrumVolume), 1);
  return body;
}

Bytes VirtualDeviceState::slotNames(const std::vector<Bytes>& names) const {
  // The zero bytes for all slots come first, followed by every slot's name field in order.
  Bytes body(names.size() * 8, 0);  // two groups of 4 bytes per slot that the host does not read
  for (const Bytes& name : names) body.insert(body.end(), name.begin(), name.end());
  return body;
}

// ---- user IR and clone uploads -------------------------------------------------

// The device checks a record's layout, slot and checksum and keeps the name
// (as far as its list's field holds) and the block. An IR record's checksum
// also covers samples past the block that the host converted but did not
// send, so only a clone's checksum can be checked whole; an IR's must at
// least cover the bytes received.
bool VirtualDeviceState::applyUpload(Change change, std::span<const std::uint8_t> body, Context& context) {
  const bool ir = change == Change::IrUpload;
  const std::size_t blockSize = ir ? kIrBlockSize : kCloneBlockSize;
  auto refuse = [this](std::string why) {
    refusedUploads_.push_back(std::move(why));
    return false;
  };
  // The record is 12 bytes of words, the 20-byte name field, then the block: 4128 bytes for an IR
  // and 8872 for a clone. Every refusal is logged with its reason.
  if (body.size() != 12 + kUploadNameField + blockSize) return refuse("record of " + std::to_string(body.size()) + " bytes");
  Fields f(body);
  const std::int32_t slot = f.int32();
  const std::int32_t empty = f.int32();
  const auto checksum = static_cast<std::uint32_t>(f.int32());
  auto& names = ir ? irNames_ : cloneNames_;
  if (!inRange(slot, static_cast<int>(names.size()))) return refuse("slot " + std::to_string(slot));
  if (empty != 0) return refuse("second word not zero");
  const auto name = body.subspan(12, kUploadNameField);
  const auto block = body.subspan(12 + kUploadNameField);
  std::uint32_t sum = 0;
  // Plain byte sum with 32-bit wraparound. An IR adds its name bytes and its slot's four bytes and
  // may exceed the sum; a clone must match the block's sum exactly.
  for (const std::uint8_t b : block) sum += b;
  if (ir) {
    for (const std::uint8_t b : name) sum += b;
    for (int i = 0; i < 4; ++i) sum += (static_cast<std::uint32_t>(slot) >> (8 * i)) & 0xFF;
    if (checksum < sum) return refuse("IR checksum below the bytes received");
  } else if (checksum != sum) {
    return refuse("clone checksum");
  }
  // Only the first kUserNameField of the 20 name bytes are kept, padded out to the list field's
  // length.
  Bytes field(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(kUserNameField));
  field.resize(kSlotNameLength, 0);
  names[static_cast<std::size_t>(slot)] = std::move(field);
  (ir ? irBlocks_ : cloneBlocks_)[static_cast<std::size_t>(slot)] = Bytes(block.begin(), block.end());
  // IrWritten and CloneWritten report this slot.
  context.position = slot;
  return true;
}

// ---- arranging -------------------------------------------------------------------

void VirtualDeviceState::setStoredPreset(int index, VirtualPreset preset) {
  presets_.at(static_cast<std::size_t>(index)).preset = std::move(preset);
  // Replacing the current preset reloads working_, discarding unsaved edits.
  if (index == current_) replaceCurrent(index);
}

std::int32_t VirtualDeviceState::setting(std::uint32_t code) const {
  const auto it = settings_.find(code);
  // A code never set reads as 0.
  return it != settings_.end() ? it->second : 0;
}

// Goes through applySetting, so the overload and edited codes are ignored and the drum style and
// genre stay linked.
void VirtualDeviceState::setSetting(std::uint32_t code, std::int32_t value) { applySetting(code, value); }

void VirtualDeviceState::setIrName(int slot, const std::string& name) {
  // at() throws for a slot outside the list; the name is stored as a full list field.
  irNames_.at(static_cast<std::size_t>(slot)) = nameField(name);
}

void VirtualDeviceState::setCloneName(int slot, const std::string& name) {
  cloneNames_.at(static_cast<std::size_t>(slot)) = nameField(name);
}

}  // namespace zr::virt
