#pragma once
// What an export does with presets that use the user IR or user clone
// slots, whose files cannot travel in a preset file; asked once per kind
// and batch. Also the slot ranges that decide it, and the batches' progress.
//
// Threads: pure; any thread.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

enum class PsExportIrOperate {
  psExportIrNone = 0,      // not asked yet
  psExportIrJump = 1,      // skip such presets
  psExportIrContinue = 2,  // export them without their IR or clone data
};

// "PsExportIrOperate." and the value's name.
QString psExportIrOperateText(PsExportIrOperate value);

// Algorithm ids of the 20 user IR slots and the 10 user clone slots: [first, end).
inline constexpr int64_t kUserIrIdFirst = 0x0A100000;
inline constexpr int64_t kUserIrIdEnd = 0x0A100014;
inline constexpr int64_t kUserCloneIdFirst = 0x0F000000;
inline constexpr int64_t kUserCloneIdEnd = 0x0F00000A;

struct UserSlotUse {
  bool ir = false;
  bool clone = false;
};

// A batch's progress, 0 to 100, from its finished and total steps (an
// empty batch is complete).
inline double batchPercent(std::size_t finished, std::size_t total) {
  return total == 0 ? 100.0 : static_cast<double>(finished) / static_cast<double>(total) * 100.0;
}

// Which user slot kinds the first `slotCount` algorithm ids use (never past
// the list; a negative count looks at none).
UserSlotUse userSlotUse(std::span<const int> algorithmIds, int slotCount);
