/*
 * Implements the chain's pure rules: a fixed table of type names whose position is the module id,
 * lookups in both directions, the picture key derived from a name, path builders for the pictures,
 * and a three-way zone test for a dragged picture. Nothing here holds state beyond the
 * function-local tables.
 */
#include "pages/main_window/effect_chain/Effect.h"

QString effectOnWillAccptStateText(EffectOnWillAccptState state) {
  // The array follows the enum's values (middle 0, left 1, right 2), so the cast picks the
  // matching name.
  static const char* const names[] = {"middle", "left", "right"};
  return QStringLiteral("EffectOnWillAccptState.") + QLatin1String(names[static_cast<int>(state)]);
}

// Example with moduleLeft 100: draggedLeft 85 gives left, 115 gives right, and 90 or 110 give
// middle, because both comparisons are strict.
EffectOnWillAccptState dropZone(double draggedLeft, double moduleLeft) {
  if (draggedLeft < moduleLeft - kReplaceZoneHalfWidth) return EffectOnWillAccptState::left;
  if (draggedLeft > moduleLeft + kReplaceZoneHalfWidth) return EffectOnWillAccptState::right;
  return EffectOnWillAccptState::middle;
}

const QStringList& effectTypeNames() {
  static const QStringList names = {
      QStringLiteral("DYN"), QStringLiteral("FREQ"),    QStringLiteral("WAH"),    QStringLiteral("DRV"),
      QStringLiteral("AMP"), QStringLiteral("CAB"),     QStringLiteral("IR"),     QStringLiteral("EQ"),
      QStringLiteral("MOD"), QStringLiteral("DLY"),     QStringLiteral("RVB"),    QStringLiteral("CLONE"),
      QStringLiteral("FX LOOP"), QStringLiteral("FX SND"), QStringLiteral("FX RTN"), QStringLiteral("VOL")};
  return names;
}

// indexOf matches exactly and case-sensitively, so "fx loop" or "FXLOOP" give -1.
int effectTypeId(const QString& type) { return static_cast<int>(effectTypeNames().indexOf(type)); }

QString effectTypeName(int moduleId) {
  // The bounds check keeps at() away from ids outside the table.
  return moduleId >= 0 && moduleId < effectTypeNames().size() ? effectTypeNames().at(moduleId) : QString();
}

QString effectTypeKey(const QString& type) {
  QString key;
  for (const QChar c : type) {
    if (!c.isSpace()) key.append(c.toLower());
  }
  return key;
}

namespace effect_assets {

namespace {
const QString kFolder = QStringLiteral("assets/image/effect_chain/");
}

QString modulePicture(const QString& key, bool on) {
  // Example: key "amp" with on set gives assets/image/effect_chain/chain_img_amp_on.png.
  return kFolder + QStringLiteral("chain_img_") + key + (on ? QStringLiteral("_on.png") : QStringLiteral("_off.png"));
}

QString switchButton(const QString& key, bool on) {
  // Every key shares one off picture; the three FX loop keys share one on picture, ir and cab
  // share another, and any other key gets its own.
  if (!on) return kFolder + QStringLiteral("chain_btn_off.png");
  if (key == QLatin1String("fxloop") || key == QLatin1String("fxsnd") || key == QLatin1String("fxrtn")) {
    return kFolder + QStringLiteral("chain_btn_fxloop_on.png");
  }
  if (key == QLatin1String("ir") || key == QLatin1String("cab")) return kFolder + QStringLiteral("chain_btn_cab&ir_on.png");
  return kFolder + QStringLiteral("chain_btn_") + key + QStringLiteral("_on.png");
}

QString barButton(const QString& key) { return kFolder + QStringLiteral("module_btn_") + key + QStringLiteral(".png"); }

}  // namespace effect_assets
