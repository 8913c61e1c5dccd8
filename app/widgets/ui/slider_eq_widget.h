#pragma once
// EQSliderWidget: a slider with its value field below it (UpAndDown) or
// right of it (LeftAndRight), for the Global EQ window's frequency, Q, gain
// and level controls; in progress mode a read-only bar with its percentage
// (the progress sheet).
//
// The value lives in the control. A drag (only while `operation` and
// `enabled`) keeps the slider's value rounded to the step and reports every
// move; leaving the field (or Return) commits the typed value read by the
// display key, held to the range and rounded, and reports it when it shows
// otherwise than the value (see SliderControl) (the field takes typing
// while `operation` or `enabled`). Pressing and releasing on the slider
// always reach onTouch, with the value before the press and at the release.
// The field shows the owner's value at every update, also while it has the
// focus. Wheel events are left to the parent (a scrolling page).
//
// The control is W x H plus, outside the progress mode, kThumbRoom on the
// left and right: the thumb and its halo at either end of the range reach
// past the slider box and are drawn whole there. While it is not operable
// the whole slider is dimmed (track, fill and thumb), not only its value.
//
// Threads: GUI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/common/ui/SliderControl.h"

enum class EQSliderAlignment { UpAndDown = 0, LeftAndRight = 1 };

// The control's settings: first its thirteen positional arguments, in their
// order, then the named ones with their defaults.
struct EQSliderSettings {
  EQSliderAlignment alignment = EQSliderAlignment::UpAndDown;
  // The track right of the thumb.
  QColor inactiveColor;
  QString codeing;
  double height = 0;
  // Handed back unchanged by onTouch.
  int index = 0;
  double max = 1;
  double min = 0;
  std::function<void(double)> onChanged;
  // (pressed, value, index)
  std::function<void(bool, double, int)> onTouch;
  double step = 1;
  double fontSize = 12;
  double value = 0;
  double width = 0;

  bool enabled = true;
  bool isProgress = false;
  // Progress mode: the bar's fill and its border.
  QColor lineColor = QColor::fromRgba(0xFF303030);
  bool operation = true;
  // The gap between slider and field (UpAndDown).
  double sizeBoxHeight = 0;
  // Unit text after the value ("%").
  std::optional<QString> symbol;
};

class EQSliderWidget final : public SliderControl {
  Q_OBJECT

 public:
  static constexpr double kBoxInset = 2;
  static constexpr double kBoxNarrowing = 6;
  static constexpr double kTrackHeight = 4;
  static constexpr double kProgressTrackHeight = 10;
  static constexpr double kThumbRadius = 5;
  static constexpr double kThumbDotRadius = 2;
  static constexpr double kHaloRadius = 8;
  // How far the halo at either end reaches past the W x H box (its slider
  // box lies kBoxInset inside it, the track's ends a corner radius further).
  static constexpr int kThumbRoom = static_cast<int>(kHaloRadius - kBoxInset - 2);
  // The opacity of a slider that is not operable.
  static constexpr double kInoperableOpacity = 0.4;

  EQSliderWidget(zr::Instance& instance, EQSliderSettings settings, QWidget* parent = nullptr);
  ~EQSliderWidget() override;

  double value() const { return settings_.value; }
  // The owner's update: the new value, shown at once (also in a focused
  // field).
  void setValue(double value);
  int precision() const { return precision_; }
  bool isDraggable() const { return settings_.operation && settings_.enabled; }
  // The owner's update of `operation` and `enabled`, as if the control had
  // been created with them (a field being typed in keeps its text).
  void setOperable(bool operation, bool enabled);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The room beside the W x H box on either side (0 in progress mode).
  int thumbRoom() const;
  // The slider box, in the control's coordinates.
  QRectF sliderBox() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void applyTextSettings() override;
  void placeChildren();
  int fieldHeight() const;
  void dragged(double v) override;
  double shownValue() const override { return settings_.value; }
  QString displayTextOf(double value) const override;
  std::optional<double> typedValue() const override;
  void commitValue(double value) override;
  void paintTrack(QPainter& painter, const SliderTrack& track) const override;
  void paintShapes(QPainter& painter, const SliderTrack& track) const;

  EQSliderSettings settings_;
  int precision_;
};
