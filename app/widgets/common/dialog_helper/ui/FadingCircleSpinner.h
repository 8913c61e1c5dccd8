#pragma once
// The loading spinner: twelve round dots on a circle, lit one after the
// other around it, each fading out behind the lit one. One turn takes
// kCycleMs on the instance's clock.
//
// Threads: GUI thread only.

#include <QColor>
#include <QWidget>

#include "runtime/Animation.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

class FadingCircleSpinner final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kCycleMs = 1200;
  static constexpr int kDots = 12;
  // The look of every wait: the loading dialog's and a page's.
  static constexpr int kLoadingSize = 50;
  static constexpr QRgb kLoadingColour = 0xFFE2AA50;

  FadingCircleSpinner(zr::Instance& instance, int size, QColor colour, QWidget* parent = nullptr);

  // Opacity of dot `index` (0 at the top, clockwise) at the current moment.
  double dotOpacity(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  zr::Animation turn_;
  zr::Subscription frames_;
};
