#pragma once
// The device addresses the virtual device's answer table and its state both
// name: preset data, single preset values, preset export, global data and
// single global values.

#include <cstdint>

namespace zr::virt {

inline constexpr std::uint32_t kPresetData = 0x10000000;
inline constexpr std::uint32_t kPresetSingle = 0x10000001;
inline constexpr std::uint32_t kPresetExport = 0x10000002;
inline constexpr std::uint32_t kGlobalData = 0x11000000;
inline constexpr std::uint32_t kGlobalSingle = 0x11000001;

}  // namespace zr::virt
