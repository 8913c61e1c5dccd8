#pragma once
// What the drum-machine panel shows and writes, apart from its widgets:
// the global-setting types it writes, the tempo rule of its tempo slider,
// the device notices it rebuilds on, and the texts that depend on the
// model or the language.
//
// Threads: pure functions; any thread.

#include <QString>

#include <cstdint>
#include <optional>

struct GlobalDataDrum;
struct GlobalDataFS;

namespace drum_panel {

// Global-setting types (0x11000001 {type, value}) the panel writes.
inline constexpr int kPlayType = 0x8100;
inline constexpr int kPatternType = 0x8200;
inline constexpr int kTempoType = 0x8400;
inline constexpr int kSyncType = 0x8500;
inline constexpr int kVolumeType = 0x8600;
inline constexpr int kGlobalTempoType = 0x2600;
inline constexpr int kFootswitchModeType = 0x5200;

inline constexpr int kMinTempo = 40;
inline constexpr int kMaxTempo = 300;
inline constexpr int kMinVolume = 0;
inline constexpr int kMaxVolume = 100;

// Shown when the device's category or pattern is not in the catalogue.
inline constexpr const char* kUnknownPattern = "Error";

// What the tempo slider shows and which type a change of it writes.
struct DrumTempo {
  int shown = 0;
  int writeType = kTempoType;
  bool operator==(const DrumTempo&) const = default;
};

// Not synced: the drum tempo, written as such. Synced with the global
// tempo on: the global tempo, written as the global tempo. Synced without
// it: the preset's tempo (the drum tempo when there is none), written as
// the drum tempo.
DrumTempo drumTempo(const GlobalDataDrum& drum, const GlobalDataFS& footswitch, std::optional<int> presetTempo);

// A slider's decimal value as the whole number a write carries: truncated
// toward zero (an "int" field given a fraction would encode nothing).
int truncatedValue(double value);

// The opposite of an on/off field (1 is on; anything else reads off).
inline int toggled(int state) { return state == 1 ? 0 : 1; }

// Whether a device notice concerns the panel: the drum parameters (bits 12
// to 15 equal to 8), the global tempo, the footswitch mode, the preset's
// tempo, the preset data and the drum data.
bool isDrumRefreshCode(int64_t code);

// The name of the device's current pattern, or "Error".
QString drumPatternText(const GlobalDataDrum& drum);

// Width of the footswitch mode's popup for the window's language.
int footswitchPopupWidth(const QString& localeName);

}  // namespace drum_panel
