#pragma once
// A scroll area that scrolls by the wheel's one mapping (WheelDelta.h) and
// leaves the wheel to its parent when it is at its end.
//
// Threads: GUI thread only.

#include <QScrollArea>

class WheelScrollArea final : public QScrollArea {
  Q_OBJECT

 public:
  using QScrollArea::QScrollArea;

 protected:
  void wheelEvent(QWheelEvent* event) override;
};
