#pragma once
// Timers of one instance: one-shot, periodic and zero-delay.
//
// A timer's callback runs as a task on the instance's queue, at or after its
// due time on the instance's Clock. The first periodic tick comes one period
// after the start and later ticks keep that phase. A cancelled timer never
// runs again, even when its tick is already due or queued.
//
// Threads: GUI thread only.

#include <QtGlobal>

#include <functional>
#include <memory>

namespace zr {

class Clock;
class TaskQueue;

// Owning handle of a started timer. Destroying the handle cancels the timer,
// so an object that owns its timers can never be called back after it is
// gone. A default-constructed handle holds no timer.
class Timer {
 public:
  Timer() = default;
  ~Timer();
  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void cancel();
  // True until the timer is cancelled or, for a one-shot timer, has fired.
  bool isActive() const;

 private:
  friend class TimerService;
  struct Registry;
  Timer(std::weak_ptr<Registry> registry, quint64 id);

  std::weak_ptr<Registry> registry_;
  quint64 id_ = 0;
};

class TimerService {
 public:
  using Callback = std::function<void()>;

  TimerService(Clock& clock, TaskQueue& queue);
  ~TimerService();
  TimerService(const TimerService&) = delete;
  TimerService& operator=(const TimerService&) = delete;

  [[nodiscard]] Timer oneShot(qint64 delayMs, Callback callback);
  // `periodMs` below 1 counts as 1, so a periodic timer cannot spin.
  [[nodiscard]] Timer periodic(qint64 periodMs, Callback callback);
  // Runs after the tasks already queued.
  [[nodiscard]] Timer zeroDelay(Callback callback);

  // Cancels every timer (the instance is closing).
  void cancelAll();

 private:
  Timer start(qint64 delayMs, qint64 periodMs, Callback callback);
  std::shared_ptr<Timer::Registry> registry_;
};

}  // namespace zr
