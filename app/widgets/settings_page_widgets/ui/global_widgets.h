#pragma once
// The rows of the global settings page: a label with a dropdown, with an
// integer slider, or with an ON/OFF switch. A row only lays out and reports:
// the user's choice goes to the callback, and the page writes the device.
//
// The switch row's state is the ZrSwitchController registered in the
// window's registry under the row's label (made by the first row with that
// label); every build sets it to the value given. Texts follow the window's
// locale: the dropdown's entries and the switch row's label and ON/OFF are
// translation keys, the other labels are shown as given.
//
// Threads: GUI thread only.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace zr {
class Instance;
}

class GlobalWidgets {
 public:
  static constexpr int kLabelWidth = 120;
  static constexpr int kGap = 10;
  static constexpr int kFieldHeight = 30;
  static constexpr int kDownboxWidth = 150;
  static constexpr int kDownboxMenuHeight = 150;
  static constexpr int kSliderWidth = 400;
  static constexpr int kSwitchWidth = 80;
  static constexpr int kSwitchImageSize = 20;

  // onChanged(position in `items`, the item itself).
  static QWidget* getDownbox(zr::Instance& instance, const QString& name, const QStringList& items, int index,
                             std::function<void(int, const QString&)> onChanged,
                             std::optional<QString> selectName = std::nullopt);

  static QWidget* getParameSlider(zr::Instance& instance, const QString& name, double min, double max, double value,
                                  std::function<void(double)> onChanged,
                                  const QString& codeing = QStringLiteral("ValToStr_140"));

  static QWidget* getSwitchBtn(zr::Instance& instance, const QString& name, bool value,
                               std::function<void(bool)> onChanged, int fieldWidth = 150, int textWidth = 120);
};
