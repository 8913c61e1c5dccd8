#pragma once
// The sliding part of the toolkit's sliders: a value between min and max
// shown as a thumb on a horizontal track, moved by pressing the left button
// on the track and dragging. The thumb's centre runs between `inset` pixels
// from the left and from the right edge; in a right-to-left layout the
// minimum is on the right. The look is the owner's paint function.
//
// A press reports onPressed, then the value under the pointer; each move
// while the button is held reports the value under the pointer (clamped to
// the range, snapped to the divisions when there are some), but only when it
// differs from the value shown; the release reports onReleased. The track
// never moves its thumb itself: the owner decides what the value becomes and
// calls setValue. A track that is not draggable still reports presses and
// releases. The track takes no keyboard focus, so pressing it leaves the
// focus where it was.
//
// Threads: GUI thread only.

#include <QRectF>
#include <QWidget>

#include <functional>

class SliderTrack final : public QWidget {
  Q_OBJECT

 public:
  using Paint = std::function<void(QPainter&, const SliderTrack&)>;

  explicit SliderTrack(Paint paint, QWidget* parent = nullptr);

  void setRange(double min, double max);
  void setValue(double value);
  // 0: the thumb moves continuously.
  void setDivisions(int divisions);
  void setInset(double inset);
  void setDraggable(bool draggable) { draggable_ = draggable; }
  void setPreferredHeight(int height);

  void setOnPressed(std::function<void()> onPressed) { onPressed_ = std::move(onPressed); }
  void setOnReleased(std::function<void()> onReleased) { onReleased_ = std::move(onReleased); }
  void setOnDragged(std::function<void(double)> onDragged) { onDragged_ = std::move(onDragged); }

  double minimum() const { return min_; }
  double maximum() const { return max_; }
  double value() const { return value_; }
  int divisions() const { return divisions_; }
  bool isPressed() const { return pressed_; }
  bool isHovered() const { return hovered_; }

  // The value under a point at `x` (clamped and snapped as a drag would).
  double valueAt(double x) const;
  // The x of the thumb's centre for `value` (clamped to the range).
  double positionOf(double value) const;
  double thumbCentre() const { return positionOf(value_); }
  // The track's area at `height`: inset from both sides, vertically centred.
  QRectF trackRect(double height) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void dragTo(double x);

  Paint paint_;
  double min_ = 0;
  double max_ = 1;
  double value_ = 0;
  int divisions_ = 0;
  double inset_ = 0;
  int preferredHeight_ = 20;
  bool draggable_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
  std::function<void()> onPressed_;
  std::function<void()> onReleased_;
  std::function<void(double)> onDragged_;
};
