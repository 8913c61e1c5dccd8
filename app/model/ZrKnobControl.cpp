/*
 * Turns one catalogue knob into a widget-free control description. The label, range, step,
 * decimals, display key, colours and change handler are copied, and the shown value is looked up
 * in the instance's current preset. The knob's widget type then adds the switch or list extras,
 * and anything else is a slider. ZrAlgorithmModel's helpers find a knob by ID, choose a
 * description by locale, and build one control per knob in list order.
 */
#include "model/ZrKnobControl.h"

#include <cmath>

#include "common/l10n/localizations.h"
#include "model/NumberText.h"
#include "model/ValueDisplay.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"

namespace {

// The value of the parameter in the current preset's slot, else its default
// (see ZrKnobControl.h).
double shownValue(zr::Instance& instance, const ZrKnobModel& knob, int slotId, int fxid) {
  // The checks run in order: no current preset, then a knob not in the catalogue algorithm for
  // this fxid, both give the default, and only then does an out-of-range slot give -1.
  ZrModelPresetControl& control = instance.singletons().get<ZrModelPresetControl>();
  if (!control.currentPreset) return knob.defaultValue;
  const ZrModelManagerCenter& catalogue = instance.singletons().get<ZrModelManagerCenter>();
  if (catalogue.getKnobIndex(knob.moduleIndex, fxid, knob.ID) < 0) return knob.defaultValue;
  if (slotId < 0 || slotId >= control.presetDimensions().presetSlotCount) return -1.0;
  // A value the preset does not hold comes back empty and reads as the knob's default.
  return control.parameterValue(slotId, knob.ID).value_or(knob.defaultValue);
}

QString switchOnImage(zr::Instance& instance, const ZrKnobModel& knob) {
  const auto category = instance.singletons().get<ZrModelManagerCenter>().categoryWithIndex(knob.moduleIndex);
  const QString name = category ? category->name.toLower() : QString();
  // The category name is lowercased and every space in the path becomes an underscore, so a
  // category "Ab Cd" gives "..._on_ab_cd.png". Without a category the path is the prefix plus
  // ".png".
  QString path = QString::fromLatin1(ZrKnobControl::kSwitchOnImagePrefix) + name + QStringLiteral(".png");
  return path.replace(u' ', u'_');
}

}  // namespace

ZrKnobControl ZrKnobModel::getKnobWidget(zr::Instance& instance, int slotId, int fxid) const {
  ZrKnobControl control;
  // The catalogue's own word in every language: the tables' keys of the same
  // spelling mean other things ("Feedback" is the menu's feedback page,
  // "Hold" a long press).
  control.label = name;
  control.value = shownValue(instance, *this, slotId, fxid);
  control.min = min;
  control.max = max;
  control.step = step;
  control.precision = getValuePrecision(stepText(step));
  control.key = codeing;
  control.moduleName = moduleName;
  control.colours = getProgressColor(moduleName);
  control.onChanged = onChanged;

  if (widgetType == kSwitch) {
    control.kind = ZrKnobControl::Kind::switchButton;
    // Only the whole part counts: 1.7 is on, 0.9 is off, and the -1 of an out-of-range slot is
    // off.
    control.on = std::trunc(control.value) == 1.0;
    control.offImage = QString::fromLatin1(ZrKnobControl::kSwitchOffImage);
    control.onImage = switchOnImage(instance, *this);
    return control;
  }
  if (widgetType == kList) {
    control.kind = ZrKnobControl::Kind::list;
    const QString locale = instance.locale().value();
    // One item per whole step: min 0, max 3 gives count 3 and four items for 0 to 3. Items are min
    // + i, so a fractional min gives fractional item values.
    const int count = static_cast<int>(std::trunc(max)) - static_cast<int>(std::trunc(min));
    for (int i = 0; i <= count; ++i) {
      control.items << getControlsConversionValue(codeing, min + i, control.precision, locale);
    }
    control.selectedItem = getControlsConversionValue(codeing, control.value, control.precision, locale);
    control.textSize = instance.textSizeScale().size(TextSizeScale::Step::s14);
    // key, precision and locale are captured by value, so a later change to this knob model (for
    // example, a sync link rewriting its codeing) does not change how this control reads its items
    // back.
    control.valueOfItem = [key = codeing, precision = control.precision, locale](const QString& item) {
      return readNumber(setValuePrecision(getControlsConversionValueNumber(key, item, locale), precision));
    };
    return control;
  }
  control.kind = ZrKnobControl::Kind::slider;
  return control;
}

// Returns the first knob with that ID, or nullptr when none has it.
std::shared_ptr<ZrKnobModel> ZrAlgorithmModel::getKnobModelWithId(int id) const {
  for (const auto& knob : knobList) {
    if (knob->ID == id) return knob;
  }
  return nullptr;
}

QString ZrAlgorithmModel::description(QStringView localeName) const {
  // Chinese takes descriptionCN directly; every other locale goes through zrTr with descriptionEN
  // as the key.
  return zrLocaleLanguage(localeName) == u"zh" ? descriptionCN : zrTr(localeName, descriptionEN);
}

std::vector<ZrKnobControl> ZrAlgorithmModel::getKnobWidgets(zr::Instance& instance, int slotId) const {
  std::vector<ZrKnobControl> controls;
  controls.reserve(knobList.size());
  // This algorithm's fxid is passed on, so each shownValue checks that the knob belongs to the
  // algorithm the catalogue lists for that fxid.
  for (const auto& knob : knobList) controls.push_back(knob->getKnobWidget(instance, slotId, fxid));
  return controls;
}
