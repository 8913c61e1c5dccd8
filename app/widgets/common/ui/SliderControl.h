#pragma once
// SliderControl: what the toolkit's slider controls (ZrSlider,
// ZrAlgorithmSlider, EQSliderWidget) are made of: a track and a value field
// showing one value (and a title where the row has one), fonts that follow
// the window's text settings, and the track's drags and the field's commits
// handed to the control. The control keeps the value, its range, its layout
// and its painting.
//
// Threads: GUI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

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
  virtual QString displayText() const = 0;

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
  // run commit, Escape shows the value again.
  void makeField(double max, bool signedValues);
  // Runs applyTextSettings now and after each change of the window's locale
  // or text size.
  void followTextSettings();
  // `value` on the track and its display text in the field; a field being
  // typed in keeps its text unless `overTyping`.
  void showValue(double value, bool overTyping = false);

  virtual void applyTextSettings() = 0;
  virtual void paintTrack(QPainter& painter, const SliderTrack& track) const = 0;
  virtual void dragged(double value) = 0;
  virtual void commit() = 0;

  zr::Instance& instance_;
  SliderTrack* track_ = nullptr;
  ZrTextField* field_ = nullptr;

 private:
  std::vector<zr::Subscription> subscriptions_;
};
