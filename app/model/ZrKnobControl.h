#pragma once
// What one catalogue parameter's control shows and does, without any
// widget: the toolkit turns a description into a switch, a dropdown or a
// slider, and the model editor lays them out.
//
// The value shown is the parameter's default, or, while a preset is current,
// the current preset's value of that parameter in the slot (parameter ID of
// slot s at s * F + ID); a value the preset does not hold (ID not below F,
// fewer values than that) reads as the default, and a slot outside the
// preset's slots as -1.
//
// Threads: plain values; onChanged runs on the GUI thread of the owning
// instance.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "model/ZrAlgorithmModel.h"

struct ZrKnobControl {
  enum class Kind { switchButton, list, slider };

  static constexpr const char* kSwitchOffImage = "assets/image/Switch/edit_btn_para_off.png";
  static constexpr const char* kSwitchOnImagePrefix = "assets/image/Switch/edit_btn_para_on_";
  // A list's box and its open list (logical pixels).
  static constexpr int kListLabelWidth = 88;
  static constexpr int kListBoxWidth = 120;
  static constexpr int kListBoxHeight = 30;
  static constexpr uint32_t kListBoxColour = 0xFF2B2C2E;
  static constexpr int kListBoxRadius = 2;
  static constexpr int kListMaxHeight = 140;

  Kind kind = Kind::slider;
  QString label;  // the parameter's name
  double value = 0.0;
  double min = 0.0;
  double max = 0.0;
  double step = 1.0;
  int precision = -1;  // decimals of the step (getValuePrecision)
  QString key;         // value-display key
  QString moduleName;  // the slider's gradient follows it
  // getProgressColor(moduleName); a list's text takes the last one.
  std::vector<uint32_t> colours;

  // Switch: on while the value's whole part is 1; its images.
  bool on = false;
  QString offImage;
  QString onImage;

  // List: the display texts of min, min + 1, ... max, and the one shown.
  QStringList items;
  QString selectedItem;
  double textSize = 0.0;  // step 14 of the window's text-size scale

  // The change handler of the parameter (ZrKnobModel::onChanged): a switch
  // hands a bool, the others a number.
  std::function<void(ZrKnobValue)> onChanged;
  // List: the value an item stands for, rounded to the step's decimals.
  std::function<double(const QString& item)> valueOfItem;
};
