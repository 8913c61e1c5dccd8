/*
 * Turns an export decision into log text and tells which user slot kinds a preset's algorithm ids
 * touch.
 */
#include "model/preset_batch/PsExportIrOperate.h"

#include <algorithm>

QString psExportIrOperateText(PsExportIrOperate value) {
  switch (value) {
    case PsExportIrOperate::psExportIrNone:
      return QStringLiteral("PsExportIrOperate.psExportIrNone");
    case PsExportIrOperate::psExportIrJump:
      return QStringLiteral("PsExportIrOperate.psExportIrJump");
    case PsExportIrOperate::psExportIrContinue:
      return QStringLiteral("PsExportIrOperate.psExportIrContinue");
  }
  // Reached only for a value outside the three enumerators, which yields an empty string.
  return {};
}

// Scans at most slotCount ids, clamped to the list's length; a negative count scans none. Each id
// is widened to 64 bits and tested against both half-open ranges, and each flag stays set once any
// id matches.
UserSlotUse userSlotUse(std::span<const int> algorithmIds, int slotCount) {
  UserSlotUse use;
  const std::size_t n = std::min(algorithmIds.size(), static_cast<std::size_t>(std::max(slotCount, 0)));
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t id = algorithmIds[i];
    use.ir = use.ir || (id >= kUserIrIdFirst && id < kUserIrIdEnd);
    use.clone = use.clone || (id >= kUserCloneIdFirst && id < kUserCloneIdEnd);
  }
  return use;
}
