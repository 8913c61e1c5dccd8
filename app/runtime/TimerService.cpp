/*
 * Keeps the timers in a Registry that TimerService owns and each Timer handle only watches.
 * Starting a timer stores an entry and asks the Clock for a wake at its due time. When the wake
 * comes, onDue re-arms a periodic entry and posts a task, and that task's fire() runs the callback
 * only while the entry still exists. Wakes and tasks capture the registry weakly, so they do
 * nothing once the service is gone.
 */
#include "runtime/TimerService.h"

#include <map>

#include "runtime/Clock.h"
#include "runtime/TaskQueue.h"

namespace zr {

struct Timer::Registry : std::enable_shared_from_this<Timer::Registry> {
  Registry(Clock& c, TaskQueue& q) : clock(c), queue(q) {}

  struct Entry {
    qint64 periodMs = 0;  // 0 = one-shot
    qint64 dueMs = 0;
    Clock::WakeId wake = 0;
    std::shared_ptr<TimerService::Callback> callback;
  };

  Clock& clock;
  TaskQueue& queue;
  // Ids come from nextId, which starts at 1 and only grows, so 0 never names a timer and a stale
  // id never reaches a newer timer.
  std::map<quint64, Entry> timers;
  quint64 nextId = 1;

  void arm(quint64 id, Entry& entry) {
    std::weak_ptr<Registry> weak = weak_from_this();
    entry.wake = clock.wakeAt(entry.dueMs, [weak, id] {
      if (auto self = weak.lock()) self->onDue(id);
    });
  }

  void onDue(quint64 id) {
    auto it = timers.find(id);
    if (it == timers.end()) return;
    Entry& entry = it->second;
    if (entry.periodMs > 0) {
      // Re-armed at once so the phase stays that of the start, however long
      // the queue takes to get to this tick. After a long stall (a suspended
      // machine) the ticks that were missed are not made up.
      entry.dueMs += entry.periodMs;
      // For example, with a period of 100 and a due time of 1000, a tick handled at 1350 moves the
      // due time to 1100. That is not later than 1350, so the next tick is set to 1450.
      if (entry.dueMs <= clock.nowMs()) entry.dueMs = clock.nowMs() + entry.periodMs;
      arm(id, entry);
    }
    std::weak_ptr<Registry> weak = weak_from_this();
    queue.post([weak, id] {
      if (auto self = weak.lock()) self->fire(id);
    });
  }

  void fire(quint64 id) {
    auto it = timers.find(id);
    if (it == timers.end()) return;  // cancelled after it fell due
    // Held by a copy: the callback may cancel its own timer.
    std::shared_ptr<TimerService::Callback> callback = it->second.callback;
    // A one-shot entry is erased before the call, so inside its callback isActive() is already
    // false and cancel() finds nothing.
    if (it->second.periodMs == 0) timers.erase(it);
    (*callback)();
  }

  void cancel(quint64 id) {
    auto it = timers.find(id);
    if (it == timers.end()) return;
    // This drops a wake that has not fired yet; a tick already posted is stopped by the lookup in
    // fire().
    clock.cancelWake(it->second.wake);
    timers.erase(it);
  }
};

Timer::Timer(std::weak_ptr<Registry> registry, quint64 id) : registry_(std::move(registry)), id_(id) {}

Timer::~Timer() { cancel(); }

// The moved-from handle keeps id 0 and an empty registry, so its destructor cancels nothing.
Timer::Timer(Timer&& other) noexcept : registry_(std::move(other.registry_)), id_(other.id_) { other.id_ = 0; }

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    registry_ = std::move(other.registry_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void Timer::cancel() {
  if (auto registry = registry_.lock()) registry->cancel(id_);
  registry_.reset();
  id_ = 0;
}

bool Timer::isActive() const {
  auto registry = registry_.lock();
  // A one-shot timer whose tick is queued but has not yet run still counts as active.
  return registry && registry->timers.count(id_) > 0;
}

TimerService::TimerService(Clock& clock, TaskQueue& queue)
    : registry_(std::make_shared<Timer::Registry>(clock, queue)) {}

TimerService::~TimerService() { cancelAll(); }

Timer TimerService::oneShot(qint64 delayMs, Callback callback) {
  // A negative delay is clamped to 0, so the timer falls due at once.
  return start(std::max<qint64>(delayMs, 0), 0, std::move(callback));
}

Timer TimerService::periodic(qint64 periodMs, Callback callback) {
  const qint64 period = std::max<qint64>(periodMs, 1);
  return start(period, period, std::move(callback));
}

Timer TimerService::zeroDelay(Callback callback) { return start(0, 0, std::move(callback)); }

Timer TimerService::start(qint64 delayMs, qint64 periodMs, Callback callback) {
  Timer::Registry& r = *registry_;
  const quint64 id = r.nextId++;
  Timer::Registry::Entry entry;
  entry.periodMs = periodMs;
  entry.dueMs = r.clock.nowMs() + delayMs;
  entry.callback = std::make_shared<Callback>(std::move(callback));
  auto [it, inserted] = r.timers.emplace(id, std::move(entry));
  // The wake is armed on the entry inside the map, so the wake id that cancel() reads is the one
  // stored there.
  r.arm(id, it->second);
  return Timer(registry_, id);
}

void TimerService::cancelAll() {
  Timer::Registry& r = *registry_;
  // Once the entries are cleared, any tick already queued finds no entry in fire() and runs
  // nothing.
  for (auto& [id, entry] : r.timers) r.clock.cancelWake(entry.wake);
  r.timers.clear();
}

}  // namespace zr
