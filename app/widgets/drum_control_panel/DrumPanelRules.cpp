/*
 * Computes the drum panel's pure rules: which tempo the slider shows and writes, how slider values
 * become whole numbers, which device notices trigger a rebuild, the pattern's text and the
 * footswitch popup's width.
 */
#include "widgets/drum_control_panel/DrumPanelRules.h"

#include <cmath>
#include <limits>

#include "common/l10n/localizations.h"
#include "model/ZrGlobalModel.h"
#include "widgets/drum_control_panel/DrumPatterns.h"

namespace drum_panel {

namespace {

constexpr int64_t kGlobalTempoSwitchNotice = 0x2500;
constexpr int64_t kGlobalTempoNotice = 0x2600;
constexpr int64_t kFootswitchModeNotice = 0x5200;
constexpr int64_t kPresetTempoNotice = 0x01050004;
constexpr int64_t kPresetDataNotice = 0x10000000;
constexpr int64_t kDrumDataNotice = 0x13000000;
constexpr int64_t kParameterGroupMask = 0xF000;
constexpr int64_t kDrumParameterGroup = 0x8000;

}  // namespace

DrumTempo drumTempo(const GlobalDataDrum& drum, const GlobalDataFS& footswitch, std::optional<int> presetTempo) {
  // Any drumSync other than 1 counts as not synced.
  if (drum.drumSync != 1) return {drum.drumBPM, kTempoType};
  if (footswitch.globalTempoSwitch == 1) return {footswitch.globalBpm, kGlobalTempoType};
  return {presetTempo.value_or(drum.drumBPM), kTempoType};
}

int truncatedValue(double value) {
  // NaN becomes 0; for example, -3.7 becomes -3, and 1e12 becomes the int maximum.
  if (std::isnan(value)) return 0;
  const double whole = std::trunc(value);
  if (whole <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (whole >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(whole);
}

bool isDrumRefreshCode(int64_t code) {
  switch (code) {
    case kGlobalTempoSwitchNotice:
    case kGlobalTempoNotice:
    case kFootswitchModeNotice:
    case kPresetTempoNotice:
    case kPresetDataNotice:
    case kDrumDataNotice:
      return true;
    default:
      // Any other code matches when its bits 12 to 15 equal 8: 0x8400 masks to 0x8000 and matches,
      // while 0x9400 does not.
      return (code & kParameterGroupMask) == kDrumParameterGroup;
  }
}

QString drumPatternText(const GlobalDataDrum& drum) {
  // Either index lying outside the catalogue yields kUnknownPattern.
  return getElementAtIndex(drum.drumGenre, drum.drumstyle).value_or(QString::fromLatin1(kUnknownPattern));
}

int footswitchPopupWidth(const QString& localeName) {
  const QStringView language = zrLocaleLanguage(localeName);
  // Only the language part of the locale counts; languages other than these two get 130.
  if (language == u"zh") return 100;
  if (language == u"ja") return 160;
  return 130;
}

}  // namespace drum_panel
