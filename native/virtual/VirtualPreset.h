#pragma once
// One preset as the virtual device holds it: the block list exactly as it
// arrived (an import) or as the device built it (a factory preset). Edits
// patch bytes in place, so a preset that was imported and never edited goes
// out again byte for byte, whatever its blocks carry that the device does
// not read (the untaken texts, the first four bytes of every block, a skipped
// block, the version block).
//
// Block: 4 bytes not interpreted, int32 length L (= 4 + payload), int32 id
// whose bits 16-23 give the type, then L - 4 payload bytes. Written apart
// from the application's reader: it is the reference.
//
// Thread safety: a plain value; one thread at a time.

#include "virtual/VirtualBytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zr::virt {

// The counts the header block carries (bytes 0, 1, 2, 4, 5, 6 of its payload).
struct PresetDimensions {
  int fsCount = 7;       // tap and hold footswitch entries
  int fsPairCount = 3;   // pair footswitch entries
  int slotCount = 12;    // C
  int ctrlCount = 5;     // D
  int sceneCount = 1;    // E
  int paramCount = 16;   // F: parameters per slot
};

// The header the device itself writes: 7, 3, 12, 0, 5, 1, 16.
inline constexpr std::uint8_t kDeviceHeader[7] = {7, 3, 12, 0, 5, 1, 16};

enum BlockType : int {
  kHeaderBlock = 0,
  kInfoBlock = 1,
  kKnobBlock = 2,
  kFootswitchBlock = 3,
  kChainBlock = 4,
  kSceneBlock = 5,
  kExpressionBlock = 7,
  kCtrlBlock = 8,
  kVersionBlock = 9,
};

// Byte layout inside the blocks' payloads.
inline constexpr std::size_t kNameOffset = 4;    // info block
inline constexpr std::size_t kNameLength = 17;
inline constexpr std::size_t kStyleOffset = 91;  // info block
inline constexpr std::size_t kStyleLength = 10;
inline constexpr int kExpressionEntries = 9;     // 3 pedal assignments x 3 targets

// One module of a preset the device makes itself, with its parameter
// values by ID.
struct FactoryModule {
  int module = 0;
  std::int32_t algorithm = 0;
  std::vector<float> values;
};

class VirtualPreset {
public:
  // A preset the device makes itself: its own header, the given name and
  // style, the modules on in the first slots and in chain order, volume 50,
  // tempo 120, no knob, pedal or CTRL assignments.
  static VirtualPreset factory(const std::string& name, const std::string& style,
                               const std::vector<FactoryModule>& modules);
  // The device's empty preset (what a delete leaves): the first model of
  // DYN, FREQ and WAH in the first three slots at their catalogue defaults.
  static VirtualPreset factory(const std::string& name);
  // The bytes of an import; none when they are not a block list the device
  // can hold (a block head cut short, a length out of range, a type above 9).
  static std::optional<VirtualPreset> fromBytes(std::span<const std::uint8_t> bytes);

  const Bytes& bytes() const { return bytes_; }
  PresetDimensions dimensions() const;

  // The payload of the first block of `type`; empty when there is none.
  std::span<std::uint8_t> payload(int type);
  std::span<const std::uint8_t> payload(int type) const;

  // Raw name and style fields of the info block (zeros without one).
  Bytes nameField() const;
  Bytes styleField() const;
  // False when the preset has no info block to hold them.
  bool setNameField(std::span<const std::uint8_t> field);
  bool setStyleField(std::span<const std::uint8_t> field);

  // Signed byte at `offset` of a block's payload; false when out of range.
  bool setSigned8(int type, std::size_t offset, int value);
  std::optional<int> signed8(int type, std::size_t offset) const;
  bool setInt16(int type, std::size_t offset, int value);
  bool setInt32(int type, std::size_t offset, std::int32_t value);
  std::optional<std::int32_t> int32(int type, std::size_t offset) const;
  bool setFloat(int type, std::size_t offset, float value);
  std::optional<float> floatAt(int type, std::size_t offset) const;

private:
  explicit VirtualPreset(Bytes bytes) : bytes_(std::move(bytes)) {}
  Bytes bytes_;
};

}  // namespace zr::virt
