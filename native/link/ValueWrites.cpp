#include "link/ValueWrites.h"

#include <array>

#include "common/ByteOrder.h"

namespace zr {

namespace {

constexpr std::size_t kValueSize = 4;
constexpr std::size_t kWord = 4;

constexpr std::uint32_t kPresetValue = 0x10000001;  // sub-command first

struct ValueWrite {
  std::uint32_t address;
  std::optional<std::uint32_t> subCommand;  // the body's first word, at the preset value address
  std::size_t keySize;                      // body bytes naming what is set, sub-command included
};

// Each row sets one thing and nothing else. Selecting (0x010A0001) drops
// the unsaved edits, the footswitch reset (0x01030004) resets a whole block
// and the chain sub-commands (0x01040001 to 0x01040003) place or rebuild
// modules: none of them is here.
constexpr std::array kValueWrites{
    // preset list entries: {index, name or style}
    ValueWrite{kPresetValue, 0x01010001, 2 * kWord},
    ValueWrite{kPresetValue, 0x01010004, 2 * kWord},
    // quick-access knob: {index, value}
    ValueWrite{kPresetValue, 0x01020001, 2 * kWord},
    ValueWrite{kPresetValue, 0x01020002, 2 * kWord},
    // footswitch tap, hold, A/B tap: {index, value}
    ValueWrite{kPresetValue, 0x01030001, 2 * kWord},
    ValueWrite{kPresetValue, 0x01030002, 2 * kWord},
    ValueWrite{kPresetValue, 0x01030003, 2 * kWord},
    // a module's parameter: {slot, parameter, value}
    ValueWrite{kPresetValue, 0x01050001, 3 * kWord},
    // a module's switch: {slot, value}
    ValueWrite{kPresetValue, 0x01050002, 2 * kWord},
    // preset volume and tempo: {value}
    ValueWrite{kPresetValue, 0x01050003, 1 * kWord},
    ValueWrite{kPresetValue, 0x01050004, 1 * kWord},
    // expression target, minimum, maximum: {index, ctrlIndex, ...}
    ValueWrite{kPresetValue, 0x01070002, 3 * kWord},
    ValueWrite{kPresetValue, 0x01070003, 3 * kWord},
    ValueWrite{kPresetValue, 0x01070004, 3 * kWord},
    // CTRL switch: {index, ctrlIndex, value}
    ValueWrite{kPresetValue, 0x01080001, 3 * kWord},
    // a global or drum setting: {type, value}
    ValueWrite{0x11000001, std::nullopt, kWord},
    // global EQ switch and values: {type, value}
    ValueWrite{0x16000001, std::nullopt, kWord},
    ValueWrite{0x16000002, std::nullopt, kWord},
    // a user IR's or clone's record (resent until confirmed) and name: {slot, ...}
    ValueWrite{0x14000001, std::nullopt, kWord},
    ValueWrite{0x14000002, std::nullopt, kWord},
    ValueWrite{0x18000001, std::nullopt, kWord},
    ValueWrite{0x18000002, std::nullopt, kWord},
};

}  // namespace

std::optional<std::size_t> valueWriteKeySize(std::uint32_t address, std::uint8_t type,
                                             std::span<const std::uint8_t> body) {
  if (type != kWriteType) return std::nullopt;
  const std::optional<std::uint32_t> first =
      body.size() >= kWord ? std::optional(byte_order::readLe32(body)) : std::nullopt;
  for (const ValueWrite& write : kValueWrites) {
    if (write.address != address || (write.subCommand && write.subCommand != first)) continue;
    if (body.size() < write.keySize + kValueSize) return std::nullopt;
    return write.keySize;
  }
  return std::nullopt;
}

}  // namespace zr
