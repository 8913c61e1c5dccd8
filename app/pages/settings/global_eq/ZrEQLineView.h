#pragma once
// The Global EQ page's graph picture: the background image, the gain labels
// down the left (+25 to -25 dB), the frequency labels along the bottom (20 Hz
// to 20 kHz) and the response curve of the page's EQ model. It only shows:
// every paint reads the model the page holds at that moment.
//
// Threads: GUI thread only.

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

#include "runtime/Subscription.h"

class ZrGlobalEQModel;

namespace zr {
class Instance;
}

class ZrEQLineView final : public QWidget {
 public:
  using ModelSource = std::function<const ZrGlobalEQModel&()>;

  // The picture's size on the page (the widget is that, rounded up).
  static constexpr double kWidth = 673.2;
  static constexpr double kHeight = 285.6;
  // Where the curve's top left corner lies.
  static constexpr double kCurveLeft = 42.16;
  static constexpr double kCurveTop = 7.04;

  static constexpr const char* kBackgroundAsset = "assets/image/global/globalEQ.png";

  ZrEQLineView(zr::Instance& instance, ModelSource model, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawLabels(QPainter& painter) const;

  zr::Instance& instance_;
  ModelSource model_;
  QPixmap background_;
  std::vector<zr::Subscription> textSubscriptions_;
};
