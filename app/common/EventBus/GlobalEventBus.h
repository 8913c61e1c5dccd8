#pragma once
// The publish/subscribe bus of one instance (one per window; nothing crosses
// between windows on it).
//
// fire() returns at once; each event is delivered later, after the firing
// task returns, to the listeners present when it was fired, in firing order.
// An event fired during a delivery reaches its listeners only after the
// current event has reached all of its own. on<E>() receives events of class E
// and its subclasses; on<QString>() receives the plain text events. There is
// no replay: a listener sees only events fired after it subscribed.
// Cancelling a subscription stops every later delivery to it, including
// events already fired. The bus never closes; the instance's queue dropping
// its work when the instance closes ends all delivery.
//
// Threads: GUI thread only. Native threads never fire: their messages reach
// the GUI thread through a message port first.

#include <concepts>
#include <functional>
#include <memory>

#include "common/EventBus/BusEvent.h"
#include "runtime/ListenerList.h"
#include "runtime/Subscription.h"

namespace zr {
class TaskQueue;
}

class GlobalEventBus {
 public:
  explicit GlobalEventBus(zr::TaskQueue& queue);
  ~GlobalEventBus();
  GlobalEventBus(const GlobalEventBus&) = delete;
  GlobalEventBus& operator=(const GlobalEventBus&) = delete;

  // Fires a copy of `event`.
  template <std::derived_from<BusEvent> E>
  void fire(E event) {
    fireShared(std::make_shared<const E>(std::move(event)));
  }

  // Fires the object itself: listeners see this very object (jobs that fire
  // themselves are recognised by identity).
  template <std::derived_from<BusEvent> E>
  void fire(std::shared_ptr<E> event) {
    fireShared(std::shared_ptr<const BusEvent>(std::move(event)));
  }

  // Fires a plain text event.
  void fire(const QString& text);

  template <class E>
    requires std::derived_from<E, BusEvent>
  [[nodiscard]] zr::Subscription on(std::function<void(const E&)> listener) {
    return listen([listener = std::move(listener)](const BusEvent& event) {
      if (const auto* matching = dynamic_cast<const E*>(&event)) listener(*matching);
    });
  }

  template <class E>
    requires std::same_as<E, QString>
  [[nodiscard]] zr::Subscription on(std::function<void(const QString&)> listener) {
    return listen([listener = std::move(listener)](const BusEvent& event) {
      if (const auto* text = dynamic_cast<const TextEvent*>(&event)) listener(text->text);
    });
  }

  // Listeners still subscribed (a wait that ended leaves none behind).
  std::size_t listenerCount() const { return listeners_.size(); }

 private:
  using Deliver = std::function<void(const BusEvent&)>;
  void fireShared(std::shared_ptr<const BusEvent> event);
  zr::Subscription listen(Deliver deliver);

  zr::TaskQueue& queue_;
  zr::ListenerList<Deliver> listeners_;
};
