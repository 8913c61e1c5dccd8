/*
 * Each fire wraps the event in a shared pointer and posts one microtask to the instance's queue.
 * That microtask carries the event and a snapshot of the listeners taken at firing time. Plain
 * texts go as TextEvent.
 */
#include "common/EventBus/GlobalEventBus.h"

#include "runtime/TaskQueue.h"

GlobalEventBus::GlobalEventBus(zr::TaskQueue& queue) : queue_(queue) {}

GlobalEventBus::~GlobalEventBus() = default;

void GlobalEventBus::fire(const QString& text) { fireShared(std::make_shared<const TextEvent>(text)); }

void GlobalEventBus::fireShared(std::shared_ptr<const BusEvent> event) {
  // A null event is dropped before anything is posted.
  if (!event) return;
  // The listeners of this moment; later subscribers do not see this event.
  queue_.postMicrotask([event = std::move(event), snapshot = listeners_.snapshot()] {
    snapshot.forEach([&event](const Deliver& deliver) { deliver(*event); });
  });
}

zr::Subscription GlobalEventBus::listen(Deliver deliver) { return listeners_.add(std::move(deliver)); }
