/*
 * Creates reply waits, each a promise completed by the first matching event-bus notice or failed
 * by a one-shot timer, and keeps weak handles to them so cancelAll can end whatever is still open.
 * When a wait ends, the promise's end hook cancels its subscription and timer, so neither outlives
 * it.
 */
#include "model/ZrDeviceWaits.h"

#include <algorithm>

#include "runtime/Instance.h"

// Lower-case hex with a 0x prefix: 268435456 gives 0x10000000.
QString zrHexNumber(int64_t number) { return QStringLiteral("0x") + QString::number(number, 16); }

ZrDeviceWaits::ZrDeviceWaits(zr::Instance& instance) : instance_(instance) {}

ZrDeviceWaits::~ZrDeviceWaits() { cancelAll(QStringLiteral("the window closed")); }

zr::Future<ZrMessageNoticeEvent> ZrDeviceWaits::waitForResult(int64_t cmd, qint64 timeoutMs) {
  zr::Promise<ZrMessageNoticeEvent> promise(QStringLiteral("The reply %1").arg(zrHexNumber(cmd)));
  zr::Future<ZrMessageNoticeEvent> future = promise.future();

  // Held by the future's clean-up, which runs once whatever ends the wait.
  auto subscription = std::make_shared<zr::Subscription>(
      instance_.eventBus().on<ZrMessageNoticeEvent>([promise, cmd](const ZrMessageNoticeEvent& event) mutable {
        if (event.cmd == cmd) promise.complete(event);
      }));
  auto timer = std::make_shared<zr::Timer>(instance_.timers().oneShot(timeoutMs, [promise, timeoutMs]() mutable {
    promise.fail(zr::FutureError::Cause::timedOut, QStringLiteral("timed out after %1 ms").arg(timeoutMs));
  }));
  promise.onEnd([subscription, timer] {
    subscription->cancel();
    timer->cancel();
  });

  // Tracked weakly, so a wait whose futures are all dropped can expire and be pruned.
  track(future.handle());
  return future;
}

void ZrDeviceWaits::track(std::weak_ptr<zr::detail::FutureStateBase> wait) {
  // Entries whose state is gone are pruned on each addition, so the list does not grow with
  // dropped waits.
  std::erase_if(pending_, [](const auto& pending) { return pending.expired(); });
  pending_.push_back(std::move(wait));
}

void ZrDeviceWaits::cancelAll(const QString& why) {
  // Cancelling runs continuations, which may start new waits.
  const auto pending = std::move(pending_);
  // A moved-from vector's contents are unspecified, so it is emptied explicitly; waits started
  // during the loop below land here and are not cancelled by this call.
  pending_.clear();
  for (const auto& wait : pending) {
    if (const auto state = wait.lock()) state->cancel(why);
  }
}

// Counts only live, unfinished waits; a completed wait whose future is still held stays tracked
// but is not counted.
std::size_t ZrDeviceWaits::pendingCount() const {
  return static_cast<std::size_t>(std::count_if(pending_.begin(), pending_.end(), [](const auto& wait) {
    const auto state = wait.lock();
    return state && !state->isDone();
  }));
}
