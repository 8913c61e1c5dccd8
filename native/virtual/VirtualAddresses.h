#pragma once
// The device addresses the virtual device's answer table, its state and its
// server name: preset data, single preset values, preset export, global
// data and single global values, and the edited flag's type code.

#include <cstdint>

namespace zr::virt {

inline constexpr std::uint32_t kPresetData = 0x10000000;
inline constexpr std::uint32_t kPresetSingle = 0x10000001;
inline constexpr std::uint32_t kPresetExport = 0x10000002;
inline constexpr std::uint32_t kGlobalData = 0x11000000;
inline constexpr std::uint32_t kGlobalSingle = 0x11000001;
inline constexpr std::uint32_t kEditedCode = 0x800;  // at kGlobalSingle

}  // namespace zr::virt
