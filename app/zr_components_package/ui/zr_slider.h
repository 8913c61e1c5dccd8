#pragma once
// ZrSlider: a whole-number setting as a slider with its value field beside
// it (and a title before it when given): the settings rows, preset volume
// and tempo, the drum machine, the expression pedal's limits.
//
// The value lives in the control and every change goes to onChanged:
//  - a drag reports the slider's raw value first, then the control keeps it
//    rounded to a whole number;
//  - a wheel step up adds 1 (below max), down takes 1 (above min) and
//    reports the result rounded;
//  - leaving the field (or Return) commits a typed whole number, clamped to
//    the range, and reports it when it shows otherwise than the value (see
//    SliderControl); a text that is not a whole number is dropped without a
//    report and the field shows the value again.
// The field takes digits, "." and "-" only, at most as many as max's text
// form as a double has (plus one for a negative min). A value out of range
// (from the owner) shows and becomes min.
//
// Threads: GUI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/common/ui/SliderControl.h"

struct ZrSliderSettings {
  double min = 0;
  double max = 100;
  double value = 0;
  // Shown as given, left of the slider.
  std::optional<QString> title;
  // The track right of the thumb; null: transparent.
  std::optional<QColor> inactiveColor;
  // The value's text; null: the theme's text colour.
  std::optional<QColor> textColor;
  std::function<void(double)> onChanged;
  // The value display key; empty: the value rounded to a whole number.
  QString codeing;
  // The width the value takes beside the slider when the sliders of a group
  // must end their tracks at one x: the value's box (narrow for a level) is
  // centred in it. Null: the box's own width.
  std::optional<int> valueSlot;
};

class ZrSlider final : public SliderControl {
  Q_OBJECT

 public:
  static constexpr int kTitleWidth = 80;
  static constexpr int kGap = 8;
  static constexpr int kFieldWidth = 64;
  // For a level (key "ValToStr_021").
  static constexpr int kNarrowFieldWidth = 30;
  static constexpr double kFontPixels = 12;
  static constexpr double kTrackHeight = 4;
  static constexpr double kTrackInset = 4;
  static constexpr double kThumbRadius = 10;
  static constexpr double kHaloRadius = 8;
  // How far the thumb reaches past the slider's box at either end. Without
  // a title the row keeps that much room before the box.
  static constexpr int kThumbOverhang = static_cast<int>(kThumbRadius - kTrackInset);

  ZrSlider(zr::Instance& instance, ZrSliderSettings settings, QWidget* parent = nullptr);
  ~ZrSlider() override;

  double value() const { return settings_.value; }
  // The owner's rebuild: a new value, shown unless the field has the focus.
  void setValue(double value);
  // A new title text (a slider made with a title only).
  void setTitle(const QString& title);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  void redraw();
  void applyTextSettings() override;
  void dragged(double raw) override;
  double shownValue() const override { return settings_.value; }
  QString displayTextOf(double value) const override;
  std::optional<double> typedValue() const override;
  void commitValue(double value) override;
  void paintTrack(QPainter& painter, const SliderTrack& track) const override;

  ZrSliderSettings settings_;
  QLabel* title_ = nullptr;
};
