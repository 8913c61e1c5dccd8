#pragma once
// The state of the virtual "Korvane II PRO" and what it does with each
// message: 240 presets kept as block lists, the current preset (a working
// copy that edits change until it is saved or another preset is selected)
// with its edited flag, the user IR and clone slot names, the global
// settings and drum values by type code, the 31 global EQ values and the EQ
// switch, and whether it runs as its boot code (update mode). Which replies and pushes answer what is the table of
// VirtualDeviceAnswers; this class applies the changes and builds the bytes.
//
// Thread safety: a plain value; one thread at a time (VirtualDeviceServer
// locks it).

#include "virtual/VirtualDeviceAnswers.h"
#include "virtual/VirtualDeviceProtocol.h"
#include "virtual/VirtualPreset.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zr::virt {

class VirtualDeviceState {
public:
  static constexpr int kPresetCount = 240;
  static constexpr int kIrSlots = 20;
  static constexpr int kCloneSlots = 10;
  static constexpr int kEqValueCount = 31;
  static constexpr std::size_t kSlotNameLength = 17;
  static constexpr const char* kDeletedName = "Korvane II PRO";

  // Parameter values of a module placed by a chain or algorithm change (not
  // a paste), by module category and algorithm number, from ID 0 on; the
  // device keeps at most F of them, and the slot's values past them stay.
  // Without a hook the model's parameters take their catalogue defaults, as
  // on a unit, and the slot's other values stay.
  using NewModuleValues = std::function<std::vector<float>(int module, std::int32_t algorithm)>;

  VirtualDeviceState();  // as after a factory reset: the factory bank

  // Applies one message the host sent and returns the device's answers in
  // sending order.
  std::vector<Reply> handle(const DeviceMessage& message);

  // Actions on the device itself, with the pushes they cause.
  std::vector<Reply> select(int index);
  std::vector<Reply> turn(int slot, int parameter, float value);
  std::vector<Reply> overload(int value);
  std::vector<Reply> factoryReset();

  void setNewModuleValues(NewModuleValues hook) { newModuleValues_ = std::move(hook); }

  // ---- reading and arranging the state -------------------------------------
  // The stored preset at an index (not the working copy).
  const VirtualPreset& storedPreset(int index) const { return presets_.at(static_cast<std::size_t>(index)).preset; }
  // Stores a preset at an index; the current one becomes it, unedited.
  void setStoredPreset(int index, VirtualPreset preset);
  std::int32_t presetNumber(int index) const { return presets_.at(static_cast<std::size_t>(index)).number; }
  // The working copy of the current preset, edits included.
  const VirtualPreset& currentPreset() const { return working_; }
  int currentIndex() const { return current_; }
  bool edited() const { return edited_; }
  // A global setting, drum value or display mode by type code (0 when unset).
  std::int32_t setting(std::uint32_t code) const;
  void setSetting(std::uint32_t code, std::int32_t value);
  float eqValue(int index) const { return eq_.at(static_cast<std::size_t>(index)); }
  void setEqValue(int index, float value) { eq_.at(static_cast<std::size_t>(index)) = value; }
  std::int32_t eqSwitch() const { return eqSwitch_; }
  // Slot names as the 17-byte fields the lists carry.
  const Bytes& irName(int slot) const { return irNames_.at(static_cast<std::size_t>(slot)); }
  const Bytes& cloneName(int slot) const { return cloneNames_.at(static_cast<std::size_t>(slot)); }
  void setIrName(int slot, const std::string& name);
  void setCloneName(int slot, const std::string& name);
  int overloadState() const { return overload_; }
  // The block of the last record accepted for a user slot (empty: none).
  const Bytes& irBlock(int slot) const { return irBlocks_.at(static_cast<std::size_t>(slot)); }
  const Bytes& cloneBlock(int slot) const { return cloneBlocks_.at(static_cast<std::size_t>(slot)); }
  // Every save taken, in order: the slot written and the preset played
  // then (the working copy saved is that preset's, edits included).
  struct SaveTaken {
    int position;
    int playing;
  };
  const std::vector<SaveTaken>& savesTaken() const { return saves_; }
  // Every change the host made to a stored preset, and every switch it
  // asked for, in order: what changed it (a switch: `Select`), the slot and
  // the number of the preset there, the preset played then (its slot and
  // number) and its working copy (a save stores that copy; each preset made
  // current starts a new one), whether that copy held edits as the write
  // came (a switch then dropped them), and for a copy the number of the
  // preset copied.
  struct Write {
    Change kind;
    int position;
    std::int32_t number;
    int playing;
    std::int64_t workingCopy;
    std::int32_t source = -1;
    std::int32_t playingNumber = -1;
    bool edited = false;
  };
  const std::vector<Write>& writesTaken() const { return writes_; }
  // The working copy of the current preset: a new number each time a
  // preset is made current (a switch, or a delete, copy or import over it).
  std::int64_t workingCopy() const { return workingCopy_; }
  // Upload records refused so far, each with the reason.
  const std::vector<std::string>& refusedUploads() const { return refusedUploads_; }
  // Update mode: the boot code answers instead of the device (0x0500000E
  // enters it; the update's jump leaves it). The state itself is kept.
  bool inUpdateMode() const { return updateMode_; }
  void setUpdateMode(bool on) { updateMode_ = on; }

private:
  struct StoredPreset {
    VirtualPreset preset;
    std::int32_t number = 0;  // the list's number: follows the preset when it moves
  };
  // What one message did, for the answers that depend on it.
  struct Context {
    const DeviceMessage* message = nullptr;
    bool editedBefore = false;
    bool currentReplaced = false;
    int position = 0;  // the preset a list change touched
    std::int32_t value = 0;
    std::uint32_t code = 0;
    bool byDevice = false;  // the unit's own action, not a host message
  };

  std::vector<Reply> run(const AnswerRule& rule, Context& context);
  // An action on the device, handled as the message that carries it.
  std::vector<Reply> act(DeviceAction action, std::uint32_t address, Bytes body);
  bool apply(Change change, Context& context);
  bool applyPresetEdit(Change change, std::span<const std::uint8_t> fields);
  bool applyListChange(Change change, std::span<const std::uint8_t> body, Context& context);
  bool applyChain(int oldPosition, int newPosition, int module, std::int32_t algorithm,
                  const std::vector<float>* values);
  bool applySetting(std::uint32_t code, std::int32_t value);
  void replaceCurrent(int index);
  void markEdited() { edited_ = true; }
  // A placed module's values by parameter ID; an empty one leaves the slot's
  // value as it was.
  using SlotValues = std::vector<std::optional<float>>;
  static SlotValues firstValues(const std::vector<float>& values, int count, std::optional<float> past);
  SlotValues valuesFor(int module, std::int32_t algorithm, int count) const;
  bool setSlotValues(std::size_t slot, const SlotValues& values);
  Bytes answerBody(Answer answer, const Context& context, std::uint32_t& address) const;
  Bytes globalData() const;
  Bytes drumData() const;
  Bytes slotNames(const std::vector<Bytes>& names) const;
  bool applyUpload(Change change, std::span<const std::uint8_t> body, Context& context);

  std::vector<StoredPreset> presets_;
  VirtualPreset working_;
  int current_ = 0;
  bool edited_ = false;
  int overload_ = 0;
  std::map<std::uint32_t, std::int32_t> settings_;
  std::array<float, kEqValueCount> eq_{};
  std::int32_t eqSwitch_ = 0;
  std::vector<Bytes> irNames_;
  std::vector<Bytes> cloneNames_;
  std::vector<Bytes> irBlocks_ = std::vector<Bytes>(kIrSlots);
  std::vector<Bytes> cloneBlocks_ = std::vector<Bytes>(kCloneSlots);
  std::vector<std::string> refusedUploads_;
  std::vector<SaveTaken> saves_;
  std::vector<Write> writes_;
  std::int64_t workingCopy_ = 0;
  bool updateMode_ = false;
  NewModuleValues newModuleValues_;
};

}  // namespace zr::virt
