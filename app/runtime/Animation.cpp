/*
 * Moves progress_ between 0 and 1 in one-shot timer frames. start() records the starting progress,
 * time and end time, scheduleFrame() books the next frame no later than that end, and frame()
 * works out progress from elapsed clock time, tells the frame listeners, then either schedules
 * again or settles the end status. Every start, stop and reset cancels the pending frame and bumps
 * generation_, and alive_ is watched through a weak copy, so code after a listener call can tell
 * whether the animation was taken over or destroyed.
 */
#include "runtime/Animation.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

#include "runtime/Clock.h"

namespace zr {

Animation::Animation(Clock& clock, TimerService& timers, qint64 durationMs, QEasingCurve curve)
    : clock_(clock), timers_(timers), durationMs_(durationMs), curve_(std::move(curve)) {}

Animation::~Animation() = default;

QEasingCurve Animation::cubic(double x1, double y1, double x2, double y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
  return curve;
}

double Animation::value() const { return curve_.valueForProgress(progress_); }

bool Animation::isRunning() const { return status_ == Status::forward || status_ == Status::reverse; }

void Animation::forward() {
  repeating_ = false;
  start(Status::forward);
}

void Animation::reverse() {
  repeating_ = false;
  start(Status::reverse);
}

void Animation::repeat() {
  repeating_ = true;
  start(Status::forward);
}

void Animation::stop() {
  frameTimer_.cancel();
  ++generation_;
  repeating_ = false;
  if (progress_ <= 0.0) {
    setStatus(Status::dismissed);
  } else if (progress_ >= 1.0) {
    setStatus(Status::completed);
  } else {
    setStatus(Status::stopped);
  }
}

void Animation::reset() {
  frameTimer_.cancel();
  ++generation_;
  repeating_ = false;
  progress_ = 0.0;
  setStatus(Status::dismissed);
}

void Animation::start(Status direction) {
  frameTimer_.cancel();
  ++generation_;
  const double target = direction == Status::forward ? 1.0 : 0.0;
  // A repeat started at the end begins a new cycle from 0 instead of stopping at once.
  if (repeating_ && progress_ >= 1.0) progress_ = 0.0;
  // A plain run with no duration, or one already at its target, jumps to its end status with no
  // frame; this also keeps frame() from dividing by a zero duration.
  if (!repeating_ && (durationMs_ <= 0 || progress_ == target)) {
    progress_ = target;
    setStatus(direction == Status::forward ? Status::completed : Status::dismissed);
    return;
  }
  if (repeating_ && durationMs_ <= 0) {
    // A repeat of no length cannot show anything; it stays at its start.
    setStatus(Status::stopped);
    return;
  }
  startProgress_ = progress_;
  startMs_ = clock_.nowMs();
  // The run lasts only the remaining distance: reverse from 0.25 with 400 ms ends 100 ms after
  // start. A repeat has no end.
  endMs_ = repeating_ ? 0 : startMs_ + std::llround(std::abs(target - progress_) * static_cast<double>(durationMs_));
  const quint64 generation = generation_;
  // A status listener may already have stopped or restarted it.
  if (!setStatus(direction) || generation != generation_) return;
  scheduleFrame();
}

void Animation::scheduleFrame() {
  const qint64 now = clock_.nowMs();
  qint64 next = now + kFrameMs;
  // At 990 ms with the end at 1000 ms the next frame waits 10 ms, not 16, so the last frame lands
  // exactly on the end.
  if (!repeating_) next = std::min(next, endMs_);
  frameTimer_ = timers_.oneShot(std::max<qint64>(next - now, 0), [this] { frame(); });
}

void Animation::frame() {
  const qint64 now = clock_.nowMs();
  const double elapsed = static_cast<double>(now - startMs_) / static_cast<double>(durationMs_);
  bool ended = false;
  if (repeating_) {
    // Wraps around: from 0.5 with elapsed 0.7 progress is 1.2, floored back to 0.2.
    progress_ = startProgress_ + elapsed;
    progress_ -= std::floor(progress_);
  } else if (status_ == Status::forward) {
    ended = now >= endMs_;
    progress_ = ended ? 1.0 : std::min(startProgress_ + elapsed, 1.0);
  } else {
    ended = now >= endMs_;
    progress_ = ended ? 0.0 : std::max(startProgress_ - elapsed, 0.0);
  }

  const quint64 generation = generation_;
  const std::weak_ptr<bool> alive = alive_;
  const double eased = value();
  frameListeners_.forEach([eased](const std::function<void(double)>& listener) { listener(eased); });
  // A listener may have stopped or restarted the animation, or destroyed it.
  if (alive.expired() || generation != generation_) return;

  if (ended) {
    setStatus(status_ == Status::forward ? Status::completed : Status::dismissed);
  } else {
    scheduleFrame();
  }
}

bool Animation::setStatus(Status status) {
  // An unchanged status notifies nobody and reports the animation as still alive.
  if (status == status_) return true;
  status_ = status;
  const std::weak_ptr<bool> alive = alive_;
  statusListeners_.forEach([status](const std::function<void(Status)>& listener) { listener(status); });
  return !alive.expired();
}

Subscription Animation::onFrame(std::function<void(double value)> listener) {
  return frameListeners_.add(std::move(listener));
}

Subscription Animation::onStatus(std::function<void(Status status)> listener) {
  return statusListeners_.add(std::move(listener));
}

}  // namespace zr
