#pragma once
// The screen information service: the screens' sizes and scale factors.
//
// Threads: GUI thread only.

#include <QRectF>
#include <QtGlobal>

#include <vector>

class ScreenInfo {
 public:
  struct Screen {
    QRectF frame;         // logical pixels
    QRectF visibleFrame;  // without the system's bars
    qreal scaleFactor = 1.0;
  };

  virtual ~ScreenInfo() = default;
  virtual std::vector<Screen> screens() const = 0;
};
