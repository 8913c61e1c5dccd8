/*
 * Formats preset and user slot numbers and maps a module type to its colours by scanning a fixed
 * table in order. The text form of ConnectionStatus comes from one static table shared by the name
 * lookup and toString.
 */
#include "model/ZrCommonHelpers.h"

#include <array>

namespace {

constexpr int kPresetsPerBank = 4;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kHalfTransparent = 0x80000000;

constexpr std::size_t kMaxTypeNames = 6;

struct ModuleColour {
  std::array<const char16_t*, kMaxTypeNames> types;  // unused names are null
  uint32_t rgb;
};

// In look-up order; the first row naming the type wins.
const std::array<ModuleColour, 13> kModuleColours = {{
    {{u"AMP"}, 0x4DE1FF},
    {{u"IR", u"CAB"}, 0xFFF04D},
    {{u"EQ"}, 0x4DFF79},
    {{u"DRV"}, 0xFF524D},
    {{u"DYN"}, 0x4DF0FF},
    {{u"FREQ"}, 0x79FF4C},
    {{u"RVB"}, 0x4DFFDB},
    {{u"FX LOOP", u"FX SND", u"FX RTN", u"FXLOOP", u"FXSND", u"FXRTN"}, 0xC2EDF2},
    {{u"VOL"}, 0xF64DFF},
    {{u"MOD"}, 0x4D79FF},
    {{u"WAH"}, 0xFF4C91},
    {{u"DLY"}, 0x6A4DFF},
    {{u"CLONE"}, 0xFF8533},
}};

const std::vector<uint32_t> kFallbackColours = {0xFFFFCC80, 0xFFFFE0B2, 0xFFFFB74D};

}  // namespace

QString getPresetNumberWithIndex(int index) {
  const int bank = index / kPresetsPerBank + 1;
  // index & 3 equals index % 4 for a non-negative index because kPresetsPerBank is a power of two:
  // 5 gives bank 2 and letter B.
  const QChar letter(u'A' + (index & (kPresetsPerBank - 1)));
  // The bank is padded with 0 to two digits, so 5 gives 02-B.
  return QStringLiteral("%1-%2").arg(bank, 2, 10, QChar(u'0')).arg(letter);
}

QString userSlotNumber(int slot) { return QStringLiteral("%1").arg(slot + 1, 2, 10, QChar(u'0')); }

QString userSlotTitle(int slot, const QString& name) {
  return name.isEmpty() ? userSlotNumber(slot) : userSlotNumber(slot) + u' ' + name;
}

std::vector<uint32_t> getProgressColor(QStringView type) {
  for (const ModuleColour& colour : kModuleColours) {
    for (const char16_t* name : colour.types) {
      // Shorter rows leave the rest of their six slots null, which this skips. AMP gives
      // 0x804DE1FF and 0xFF4DE1FF.
      if (name != nullptr && type == QStringView(name)) return {kHalfTransparent | colour.rgb, kOpaque | colour.rgb};
    }
  }
  // An unknown type gets three opaque colours, so the result has three entries instead of two.
  return kFallbackColours;
}

const ZrEnumTable<ConnectionStatus>& connectionStatusNames() {
  // Constructed once, on the first call, and returned by reference afterwards.
  static const ZrEnumTable<ConnectionStatus> table{
      QStringLiteral("ConnectionStatus"),
      {{ConnectionStatus::notConnected, QStringLiteral("notConnected")},
       {ConnectionStatus::connecting, QStringLiteral("connecting")},
       {ConnectionStatus::connected, QStringLiteral("connected")},
       {ConnectionStatus::connected_Firmware, QStringLiteral("connected_Firmware")}}};
  return table;
}

QString toString(ConnectionStatus status) { return enumText(connectionStatusNames(), status); }
