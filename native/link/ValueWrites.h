#pragma once
// Which device writes only set a value: the messages the send queue may
// de-duplicate. A value write names what it sets in its body's first bytes
// (its key: a setting's type code, a preset edit's sub-command with its
// slot and parameter) and carries the value after them; a newer write of
// the same key leaves nothing of an older one on the device.
//
// Everything else changes the device's structure or reads it: chain edits,
// pastes, algorithm changes (they reset the parameters), selecting, saving,
// moving, copying, deleting and importing presets, requests. Two of them in
// a row are two operations, however alike their bytes.
//
// Pure functions; callable from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zr {

// The message kinds of the device protocol.
inline constexpr std::uint8_t kRequestType = 0x11;
inline constexpr std::uint8_t kWriteType = 0x12;

// The length of the key of a value write, or nothing when the message is
// not one: another kind or address, another sub-command, or a body too
// short to hold its key and a 4-byte value.
std::optional<std::size_t> valueWriteKeySize(std::uint32_t address, std::uint8_t type,
                                             std::span<const std::uint8_t> body);

}  // namespace zr
