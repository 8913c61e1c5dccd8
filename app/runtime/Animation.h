#pragma once
// A value that runs from 0 to 1 (or back) over a duration, in frames on the
// instance's clock: what widgets fade, slide and spin with.
//
// progress() is the linear position in time; value() is that position through
// the easing curve. Frames come from the instance's TimerService every
// kFrameMs and the last frame falls exactly at the end, so in a test on a
// VirtualClock a one-second run completes at 1000 ms, not at the next frame
// after it. Qt's own property animations run on wall time and would ignore
// that clock.
//
// forward() and reverse() continue from the current progress at the rate of
// one whole duration from 0 to 1; repeat() runs 0 -> 1 again and again. A
// listener may stop, restart or destroy the animation.
//
// Threads: GUI thread only.

#include <QEasingCurve>
#include <QtGlobal>

#include <functional>
#include <memory>

#include "runtime/ListenerList.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

namespace zr {

class Clock;

class Animation {
 public:
  enum class Status {
    dismissed,  // stopped at 0
    forward,    // running towards 1
    reverse,    // running towards 0
    completed,  // stopped at 1
    stopped,    // stopped between the ends, or a repeat that was stopped
  };

  static constexpr qint64 kFrameMs = 16;

  Animation(Clock& clock, TimerService& timers, qint64 durationMs,
            QEasingCurve curve = QEasingCurve(QEasingCurve::Linear));
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // A cubic Bezier curve from (0, 0) to (1, 1) with the two control points.
  static QEasingCurve cubic(double x1, double y1, double x2, double y2);

  void forward();
  void reverse();
  void repeat();
  // Stops where it is (status stopped unless at an end).
  void stop();
  // Stops and goes back to 0 (status dismissed), without a frame.
  void reset();

  double progress() const { return progress_; }
  double value() const;
  Status status() const { return status_; }
  bool isRunning() const;
  qint64 durationMs() const { return durationMs_; }

  // After each frame, with value().
  [[nodiscard]] Subscription onFrame(std::function<void(double value)> listener);
  // After each change of status.
  [[nodiscard]] Subscription onStatus(std::function<void(Status status)> listener);

 private:
  void start(Status direction);
  void scheduleFrame();
  void frame();
  // False when a listener destroyed the animation.
  bool setStatus(Status status);

  Clock& clock_;
  TimerService& timers_;
  qint64 durationMs_;
  QEasingCurve curve_;
  double progress_ = 0.0;
  Status status_ = Status::dismissed;
  bool repeating_ = false;
  // Changes at every start and stop, so a frame knows when a listener took
  // over.
  quint64 generation_ = 0;
  double startProgress_ = 0.0;
  qint64 startMs_ = 0;
  qint64 endMs_ = 0;
  Timer frameTimer_;
  ListenerList<std::function<void(double)>> frameListeners_;
  ListenerList<std::function<void(Status)>> statusListeners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zr
