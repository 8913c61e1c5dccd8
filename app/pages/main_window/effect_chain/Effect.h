#pragma once
// The signal chain's value types and the pure rules the chain editor works
// by: the 16 module types (a name's position is the module id the device
// uses), the type key that names a module's pictures, the pictures' paths,
// and the zone a dragged picture falls in over a module.
//
// Threads: any (plain values and pure functions).

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One module of the chain, or a new one on its way in. `index` is its chain
// position once in the list; a new module made by a tap or a menu entry
// carries -1, one dragged from the bar its type id.
struct Effect {
  int index = -1;
  QString type;
  QString name;
  bool isOn = false;
  std::optional<int> algId;

  bool operator==(const Effect&) const = default;
};

// The payload of every drag. `widget` is the picture the ghosts show; the
// Effect is shared so that a module view can tell its own from another.
struct EffectDragingData {
  QPixmap widget;
  std::shared_ptr<Effect> effect;
  bool isNew = false;
  bool isMove = false;
};

enum class EffectOnWillAccptState { middle = 0, left = 1, right = 2 };

// "EffectOnWillAccptState." and the value's name.
QString effectOnWillAccptStateText(EffectOnWillAccptState state);

// How far the dragged picture's left edge may stand from a module's left
// edge and still replace it (both limits included).
inline constexpr double kReplaceZoneHalfWidth = 10.0;

// The zone of a drag whose picture's left edge is at `draggedLeft`, over a
// module whose left edge is at `moduleLeft` (both global x).
EffectOnWillAccptState dropZone(double draggedLeft, double moduleLeft);

// The 16 type names in module id order.
const QStringList& effectTypeNames();
// The module id of a type name; -1 for none.
int effectTypeId(const QString& type);
// The type name of a module id; "" outside 0..15.
QString effectTypeName(int moduleId);
// The name lower-cased with every white space removed ("FX LOOP": "fxloop").
QString effectTypeKey(const QString& type);

// Picture paths by type key.
namespace effect_assets {
QString modulePicture(const QString& key, bool on);
QString switchButton(const QString& key, bool on);
QString barButton(const QString& key);
}  // namespace effect_assets
