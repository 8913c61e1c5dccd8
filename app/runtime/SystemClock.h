#pragma once
// The program's clock: monotonic wall time, wake-ups through the Qt event loop
// of the thread that created it (the GUI thread).
//
// Threads: see Clock. Create and destroy it on the GUI thread; it must outlive
// every instance that uses it.

#include <QElapsedTimer>
#include <QObject>

#include <map>
#include <memory>

#include "runtime/Clock.h"

class QTimer;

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
  QElapsedTimer elapsed_;
  QObject context_;  // lives on the GUI thread; receives the queued wakes
  std::map<WakeId, QTimer*> timers_;
  WakeId nextId_ = 1;
};

}  // namespace zr
