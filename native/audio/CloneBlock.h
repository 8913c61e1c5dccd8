#pragma once
// The device's 8840-byte clone block: what the capture estimated, as the
// device loads it. Little-endian numbers, IEEE-754 reals:
//
//   offset  width          field
//   0       4 bytes        magic "VTSI"
//   4       u32            total size, 8840
//   8       2 bytes        CRC-16/MODBUS over bytes 12 to 8839, high byte first
//   10      10 bytes       zero
//   20      u32            byte size of the IR data, 8704
//   24      5 x f64        pre biquad b0, b1, b2, a1, a2 (engine rate)
//   64      5 x f64        post biquad (engine rate)
//   104     4 x f32        A+, A-, k+, k-
//   120     u32            amp IR offset in the IR data, in floats: 0
//   124     u32            amp IR length: 128
//   128     u32            post IR offset: 128
//   132     u32            post IR length: 2048 (512 in short-IR mode)
//   136     2176 x f32     IR data: both IRs at 44,100 Hz, zero elsewhere
//
// Pure functions; callable from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/CloneChain.h"

namespace zr {

inline constexpr std::size_t kCloneBlockSize = 8840;
inline constexpr float kCloneBlockRate = 44100.0f;
inline constexpr int kCloneAmpIrSlots = 128;
inline constexpr int kCloneIrDataFloats = 2176;  // amp IR slots + the longest post IR

using CloneBlock = std::array<std::uint8_t, kCloneBlockSize>;

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final
// XOR (0x4B37 for the text "123456789").
std::uint16_t crc16Modbus(std::span<const std::uint8_t> bytes);

// Packs a clone estimated at `sampleRate`. The biquads and the curve go in as
// they are; both IRs are resampled to 44,100 Hz and as many taps as fit are
// copied into their slots: the amp IR's kCloneAmpIrSlots, `postIrLength` for
// the post IR (already scaled as the device wants it). Nothing when a value
// or a tap is not finite, since the device would run it, or when the
// lengths do not fit the block.
std::unique_ptr<CloneBlock> buildCloneBlock(const Biquad& pre, const Biquad& post, const StaticCurve& curve,
                                            std::span<const float> ampIr, std::span<const float> postIr,
                                            int postIrLength, float sampleRate);

}  // namespace zr
