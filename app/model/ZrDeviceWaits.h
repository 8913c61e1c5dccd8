#pragma once
// Waiting for the device: a wait completes with the first
// ZrMessageNoticeEvent carrying the awaited number (a reply address, a
// sub-command or a type code) fired after it began, or fails when its time
// is up or it is cancelled; in every case it unsubscribes and stops its
// timer. Nothing waits for ever.
//
// The instance keeps its pending waits here (instance.singletons().get<
// ZrDeviceWaits>()), so that cleanCache can end them all when the device
// leaves. A caller that gives up (cancel(), or dropping its last Future)
// ends its own wait.
//
// A request and its wait are made in the same turn of the instance's loop
// (the request first): replies arrive in later turns, so the notice cannot
// come before the subscription.
//
// Threads: GUI thread of the owning instance only.

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/EventBus/ZrEvents.h"
#include "runtime/Future.h"

namespace zr {
class Instance;
}

class ZrDeviceWaits {
 public:
  // Time-outs: one reply (a paste too), the 7,444-byte preset list, the end
  // of a factory reset.
  static constexpr qint64 kReplyTimeoutMs = 5'000;
  static constexpr qint64 kPresetListTimeoutMs = 15'000;
  static constexpr qint64 kFactoryResetTimeoutMs = 60'000;
  // Callers show a time-out with the key "Data transfer timeout. Please try
  // again.".

  explicit ZrDeviceWaits(zr::Instance& instance);
  // Ends the waits still pending (the window is closing).
  ~ZrDeviceWaits();
  ZrDeviceWaits(const ZrDeviceWaits&) = delete;
  ZrDeviceWaits& operator=(const ZrDeviceWaits&) = delete;

  // The first notice `cmd` after now, or an error naming `cmd` and the cause
  // after `timeoutMs` or a cancel.
  zr::Future<ZrMessageNoticeEvent> waitForResult(int64_t cmd, qint64 timeoutMs);

  // A wait made elsewhere (a future completed by its own promise), ended
  // with the others.
  void track(std::weak_ptr<zr::detail::FutureStateBase> wait);

  // Ends every pending wait with "cancelled".
  void cancelAll(const QString& why);
  std::size_t pendingCount() const;

 private:
  zr::Instance& instance_;
  std::vector<std::weak_ptr<zr::detail::FutureStateBase>> pending_;
};

// The number as the waits and the console name it: 0x10000000.
QString zrHexNumber(int64_t number);
