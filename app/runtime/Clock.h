#pragma once
// Time and wake-ups of the loop that runs an instance's tasks and timers.
//
// The program uses SystemClock (wall time, the Qt event loop); tests use
// VirtualClock, whose time moves only when the test advances it. Everything
// that waits or measures time in the application goes through a Clock, so a
// test can step through a minute of device traffic without sleeping.
//
// Threads: nowMs() and wakeSoon() may be called from any thread; wakeAt() and
// cancelWake() only on the GUI thread. Wake functions always run on the GUI
// thread, never inside the call that scheduled them.

#include <QtGlobal>

#include <functional>

namespace zr {

class Clock {
 public:
  using WakeId = quint64;
  using Wake = std::function<void()>;

  virtual ~Clock() = default;

  // Milliseconds on a monotonic scale; only differences are meaningful.
  virtual qint64 nowMs() const = 0;

  // Runs `wake` once the clock has reached `dueMs` (at once, in a later turn,
  // when that time has passed). Wakes due at the same time run in the order
  // they were scheduled.
  virtual WakeId wakeAt(qint64 dueMs, Wake wake) = 0;

  // A cancelled wake never runs, even when it is already due.
  virtual void cancelWake(WakeId id) = 0;

  // Runs `wake` in a later turn of the GUI thread, before any timed wake
  // that is due later.
  virtual void wakeSoon(Wake wake) = 0;
};

}  // namespace zr
