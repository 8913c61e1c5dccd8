#pragma once
// The records of the effect catalogue: a module category (drive, amp, IR,
// ...), its algorithms (models) and each algorithm's parameters (knobs).
//
// The catalogue hands out shared objects: a lookup gives the catalogue's own
// object, so a change made through it (a tempo-sync switch, a user slot's
// name) is what every later lookup sees.
//
// Threads: GUI thread of the owning instance only.

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace zr {
class Instance;
}

struct ZrKnobControl;

// What a parameter's control hands back: a switch's state or a number.
using ZrKnobValue = std::variant<bool, double>;

struct ZrKnobModel {
  // Control types ("widgetType"); any other value is a slider.
  static constexpr int kSwitch = 1;
  static constexpr int kList = 2;

  QString name;
  QString moduleName;         // its category's name
  double defaultValue = 0.0;  // changed by tempo-sync switching
  int ID = 0;                 // addresses the parameter in presets and messages
  int knobIndex = 0;          // position in its algorithm's parameter list
  double step = 1.0;
  // After reading: on a tempo-sync switch, the position of the parameter it
  // switches; -1 for none.
  int Sync = -1;
  double min = 0.0;
  double max = 0.0;
  QString codeing;  // value-display key
  int widgetType = 0;
  int moduleIndex = 0;  // its category's position in the catalogue
  std::function<void(ZrKnobValue)> onChanged;
  // As read from the asset, for restoring.
  double origStep = 1.0;
  double origDefaultValue = 0.0;
  QString origCodeing;
  double origMin = 0.0;
  double origMax = 0.0;
  bool syncPaired = false;

  bool isSwitch() const { return widgetType == kSwitch; }
  // The parameter's control for slot `slotId` of the algorithm `fxid`
  // (ZrKnobControl.h).
  ZrKnobControl getKnobWidget(zr::Instance& instance, int slotId, int fxid) const;
};

struct ZrAlgorithmModel {
  QString name;
  QString type;  // classification, blanks trimmed
  QString descriptionEN;
  QString descriptionCN;
  QString paraCN;
  QString paraEN;
  int fxid = -1;
  std::vector<std::shared_ptr<ZrKnobModel>> knobList;

  // The first parameter with that ID, or null.
  std::shared_ptr<ZrKnobModel> getKnobModelWithId(int id) const;
  // One control per parameter, in order.
  std::vector<ZrKnobControl> getKnobWidgets(zr::Instance& instance, int slotId) const;
  // The description a language reads: the Chinese one in Chinese, else the
  // English one, translated where the locale's table has it.
  QString description(QStringView localeName) const;
};

using ZrAlgorithmList = std::vector<std::shared_ptr<ZrAlgorithmModel>>;

struct ZrModuleCategory {
  QString name;
  int index = -1;  // the number the device uses for the module
  // Shared, so that the list itself can be handed out as the catalogue's own.
  std::shared_ptr<ZrAlgorithmList> algList = std::make_shared<ZrAlgorithmList>();
};

using ZrCategoryList = std::vector<std::shared_ptr<ZrModuleCategory>>;
