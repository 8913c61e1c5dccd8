#pragma once
// ZrAlgorithmSlider: one parameter of an effect algorithm as a slider with
// its title and value field, in the colours of the parameter's module.
//
// The value lives in the control, kept to the step's decimals, and every
// change goes to onChanged:
//  - a drag reports the value rounded to the step when it moved by at least
//    one whole step (counted from min); the slider snaps to the steps when
//    there are at most 11 of them; a drag first takes the focus from the
//    field, whose typed value is committed after the drag step and so is
//    reported last;
//  - the wheel moves 1 % of the range per unit for ranges above 300, else
//    one step (or the held delta for steps no larger than 0.1), unrounded;
//  - leaving the field (or Return) commits the typed text read by the
//    display key, clamped and rounded to the step, and reports it when it
//    shows otherwise than the value (see SliderControl).
// A value out of range (from the owner) becomes min.
//
// Threads: GUI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "widgets/common/ui/SliderControl.h"

struct ZrAlgorithmSliderSettings {
  // The parameter's name, shown as given.
  QString title;
  double min = 0;
  double max = 100;
  double value = 0;
  double step = 1;
  QString codeing;
  // The module's type text ("AMP"): chooses the colours.
  QString moduleName;
  std::function<void(double)> onChanged;
};

class ZrAlgorithmSlider final : public SliderControl {
  Q_OBJECT

 public:
  static constexpr int kTitleWidth = 80;
  static constexpr int kTitleGap = 8;
  static constexpr int kFieldGap = 16;
  static constexpr int kFieldWidth = 80;
  static constexpr double kFontPixels = 12;
  static constexpr double kTrackHeight = 15;
  static constexpr double kTrackInset = 4;
  static constexpr double kThumbRadius = 10;

  ZrAlgorithmSlider(zr::Instance& instance, ZrAlgorithmSliderSettings settings, QWidget* parent = nullptr);
  ~ZrAlgorithmSlider() override;

  double value() const { return settings_.value; }
  // The owner's rebuild: a new value, shown unless the field has the focus.
  void setValue(double value);
  int precision() const { return precision_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  void redraw();
  void applyTextSettings() override;
  void dragged(double v) override;
  double shownValue() const override { return settings_.value; }
  QString displayTextOf(double value) const override;
  std::optional<double> typedValue() const override;
  void commitValue(double value) override;
  void paintTrack(QPainter& painter, const SliderTrack& track) const override;

  ZrAlgorithmSliderSettings settings_;
  int precision_;
  std::vector<QColor> colours_;
  QLabel* title_ = nullptr;
};
