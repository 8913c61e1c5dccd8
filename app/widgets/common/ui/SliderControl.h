#pragma once
// SliderControl: what the toolkit's slider controls (ZrSlider,
// ZrAlgorithmSlider, EQSliderWidget) are made of: a track and a value field
// showing one value (and a title where the row has one), fonts that follow
// the window's text settings, and the track's drags and the field's commits
// handed to the control. The control keeps the value, its range, its layout
// and its painting.
//
// A field commits only a value the user typed that the field would show
// otherwise than the value it shows now: leaving it untouched, or typing
// the shown value again (or one the range clamps or the step rounds to it),
// reports nothing, so that no unchanged value goes to the device (where it
// would mark the preset edited). Return and Enter commit and then select
// the field's text, so that the next typing replaces it.
//
// Threads: GUI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "runtime/Subscription.h"

namespace zr {
class Instance;
}
class QLabel;
class QPainter;
class SliderTrack;
class ZrTextField;

class SliderControl : public QWidget {
  Q_OBJECT

 public:
  ~SliderControl() override;

  // The value as the field shows it.
  QString displayText() const { return displayTextOf(shownValue()); }

  ZrTextField& field() const { return *field_; }
  SliderTrack& track() const { return *track_; }

 protected:
  SliderControl(zr::Instance& instance, QWidget* parent);

  // A title for the row: plain text, `width` wide, in `colour`.
  QLabel* makeTitle(const QString& text, int width, QColor colour);
  // The track over [min, max], drawn by paintTrack; its drags go to dragged.
  void makeTrack(double min, double max);
  // The value field: number characters only, at most as many as max's text
  // form has (one more with `signedValues`); leaving it, Return and Enter
  // commit what was typed (commitValue), Escape shows the value again.
  void makeField(double max, bool signedValues);
  // Runs applyTextSettings now and after each change of the window's locale
  // or text size.
  void followTextSettings();
  // `value` on the track and its display text in the field; a field being
  // typed in keeps its text unless `overTyping`.
  void showValue(double value, bool overTyping = false);
  // The field's text read by the display key `key` (the value itself while
  // the field shows the value's text: a unit may not read back), held to
  // min .. max and rounded to `precision` decimals.
  double readField(QStringView key, double min, double max, int precision) const;

  // The control's value and how the field writes a value.
  virtual double shownValue() const = 0;
  virtual QString displayTextOf(double value) const = 0;
  // The value the field's text stands for, held to the range and rounded as
  // the control keeps its values; none when the text stands for no value.
  virtual std::optional<double> typedValue() const = 0;
  // A typed value that differs from the shown one: the control keeps it,
  // shows it and reports it.
  virtual void commitValue(double value) = 0;

  virtual void applyTextSettings() = 0;
  virtual void paintTrack(QPainter& painter, const SliderTrack& track) const = 0;
  virtual void dragged(double value) = 0;

  zr::Instance& instance_;
  SliderTrack* track_ = nullptr;
  ZrTextField* field_ = nullptr;

 private:
  void commitField();
  void submitField();

  std::vector<zr::Subscription> subscriptions_;
};
