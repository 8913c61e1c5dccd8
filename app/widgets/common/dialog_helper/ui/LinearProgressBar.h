#pragma once
// A horizontal bar with rounded ends showing a share from 0 to 1: the fill
// from the left over the track.
//
// Threads: GUI thread only.

#include <QColor>
#include <QWidget>

class LinearProgressBar final : public QWidget {
  Q_OBJECT

 public:
  LinearProgressBar(int height, QColor track, QColor fill, QWidget* parent = nullptr);

  // Clamped to 0..1.
  void setValue(double value);
  double value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor track_;
  QColor fill_;
  double value_ = 0.0;
};
