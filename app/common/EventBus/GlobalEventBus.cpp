#include "common/EventBus/GlobalEventBus.h"

#include <vector>

#include "runtime/TaskQueue.h"

namespace {

struct Listener {
  std::function<void(const BusEvent&)> deliver;
  bool active = true;
};

}  // namespace

struct GlobalEventBus::State {
  explicit State(zr::TaskQueue& q) : queue(q) {}
  zr::TaskQueue& queue;
  std::vector<std::shared_ptr<Listener>> listeners;
};

GlobalEventBus::GlobalEventBus(zr::TaskQueue& queue) : state_(std::make_shared<State>(queue)) {}

GlobalEventBus::~GlobalEventBus() {
  for (auto& listener : state_->listeners) listener->active = false;
}

void GlobalEventBus::fire(const QString& text) { fireShared(std::make_shared<const TextEvent>(text)); }

void GlobalEventBus::fireShared(std::shared_ptr<const BusEvent> event) {
  if (!event) return;
  // The listeners of this moment; later subscribers do not see this event.
  auto snapshot = state_->listeners;
  state_->queue.postMicrotask([event = std::move(event), snapshot = std::move(snapshot)] {
    for (const auto& listener : snapshot) {
      if (listener->active) listener->deliver(*event);
    }
  });
}

zr::Subscription GlobalEventBus::listen(Deliver deliver) {
  auto listener = std::make_shared<Listener>();
  listener->deliver = std::move(deliver);
  state_->listeners.push_back(listener);
  std::weak_ptr<State> weakState = state_;
  std::weak_ptr<Listener> weakListener = listener;
  return zr::Subscription([weakState, weakListener] {
    auto l = weakListener.lock();
    if (!l) return;
    l->active = false;
    if (auto s = weakState.lock()) std::erase(s->listeners, l);
  });
}
