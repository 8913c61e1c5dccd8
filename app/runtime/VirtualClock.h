#pragma once
// A clock for tests: time stands still until the test calls advance().
//
// advance(ms) runs, in time order, every wake that falls due up to the new
// time, with the clock set to each wake's own due time while it runs, and
// between wakes runs everything that asked to run soon (posted tasks). So a
// test sees exactly what the program would see, without sleeping.
//
// Threads: wakeSoon() and nowMs() from any thread (tests post from worker
// threads); everything else on the test's main thread, which plays the GUI
// thread.

#include <map>
#include <mutex>
#include <vector>

#include "runtime/Clock.h"

namespace zr {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(qint64 startMs = 0);

  qint64 nowMs() const override;
  WakeId wakeAt(qint64 dueMs, Wake wake) override;
  void cancelWake(WakeId id) override;
  void wakeSoon(Wake wake) override;

  // Moves time forward by `ms` (>= 0), running what falls due on the way.
  void advance(qint64 ms);
  // Runs what is ready now without moving time (advance(0)).
  void runPending();

  // Number of timed wakes still scheduled (for tests that check clean-up).
  std::size_t scheduledWakes() const;

 private:
  bool runReady();

  mutable std::mutex mutex_;
  qint64 now_;
  WakeId nextId_ = 1;
  // Keyed by (due time, id): equal due times keep their scheduling order.
  std::map<std::pair<qint64, WakeId>, Wake> timed_;
  std::map<WakeId, qint64> dueOf_;
  std::vector<Wake> ready_;
};

}  // namespace zr
