#pragma once
// The program's clock: monotonic wall time, wake-ups through the Qt event loop
// of the thread that created it (the GUI thread). The timed wakes are kept in
// due order here, behind one Qt timer for the earliest, so that wakes due at
// the same time run in the order they were scheduled (one Qt timer each would
// order them by when each was started).
//
// Threads: see Clock. Create and destroy it on the GUI thread; it must outlive
// every instance that uses it.

#include <QElapsedTimer>
#include <QObject>

#include <QTimer>

#include <map>
#include <utility>

#include "runtime/Clock.h"

namespace zr {

class SystemClock final : public Clock {
 public:
  SystemClock();
  ~SystemClock() override;

  qint64 nowMs() const override;
  WakeId wakeAt(qint64 dueMs, Wake wake) override;
  void cancelWake(WakeId id) override;
  void wakeSoon(Wake wake) override;

 private:
  void arm();
  void runFirstDue();

  QElapsedTimer elapsed_;
  QObject context_;  // lives on the GUI thread; receives the queued wakes
  QTimer timer_;     // single shot, due at the earliest wake
  std::map<std::pair<qint64, WakeId>, Wake> wakes_;  // by due time, then scheduling order
  std::map<WakeId, qint64> dueOf_;
  WakeId nextId_ = 1;
};

}  // namespace zr
