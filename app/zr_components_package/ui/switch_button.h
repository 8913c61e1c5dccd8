#pragma once
// A labelled on/off switch drawn with pictures (an effect's switch-type
// parameter). The value lives in the control: a click on the row (label or
// switch) toggles it and reports the new value. While the button is held
// over the row the pressed picture shows; a release outside the row is a
// cancel and changes nothing.
//
// Threads: GUI thread only.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "runtime/Subscription.h"
#include "widgets/common/ui/TapGesture.h"

namespace zr {
class Instance;
}

class SwitchButton final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLabelWidth = 88;
  static constexpr int kGap = 4;
  static constexpr int kSwitchWidth = 75;
  static constexpr int kSwitchHeight = 24;

  // `label` is shown as given (the owner translates it).
  SwitchButton(zr::Instance& instance, QString label, bool value, QPixmap offImage, QPixmap onImage,
               QPixmap pressedImage, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  // The pictures by their asset names ("assets/image/Switch/...").
  SwitchButton(zr::Instance& instance, QString label, bool value, const QString& offImage, const QString& onImage,
               const QString& pressedImage, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  bool value() const { return value_; }
  // The owner's value (a rebuild); nothing is reported.
  void setValue(bool value);
  void setLabel(const QString& label);

  enum class Shown { off, on, pressed };
  Shown shown() const;

  QRect labelRect() const;
  QRect switchRect() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  zr::Instance& instance_;
  QString label_;
  bool value_;
  QPixmap offImage_;
  QPixmap onImage_;
  QPixmap pressedImage_;
  std::function<void(bool)> onChanged_;
  TapGesture tap_;
  bool pointerInside_ = false;
  std::vector<zr::Subscription> subscriptions_;
};
