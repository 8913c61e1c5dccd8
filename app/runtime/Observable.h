#pragma once
// A value that tells its listeners when it changes.
//
// set() notifies only when the new value differs from the current one;
// refresh() notifies unconditionally (after an in-place change of a list).
// Listeners run synchronously, in subscription order; a listener added during
// a notification is first called by the next one, and a cancelled listener is
// never called again.
//
// Threads: GUI thread only.

#include <functional>
#include <memory>
#include <utility>

#include "runtime/ListenerList.h"
#include "runtime/Subscription.h"

namespace zr {

template <class T>
class Observable {
 public:
  using Listener = std::function<void(const T&)>;

  Observable() : state_(std::make_shared<State>()) {}
  explicit Observable(T initial) : state_(std::make_shared<State>()) { state_->value = std::move(initial); }
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& value() const { return state_->value; }

  void set(T value) {
    if (value == state_->value) return;
    state_->value = std::move(value);
    notify();
  }

  // Gives write access to the value; call refresh() after changing it.
  T& mutableValue() { return state_->value; }

  void refresh() { notify(); }

  [[nodiscard]] Subscription onChanged(Listener listener) { return state_->listeners.add(std::move(listener)); }

 private:
  struct State {
    T value{};
    ListenerList<Listener> listeners;
  };

  void notify() {
    // Listeners may change the value or drop this object: keep the state.
    const auto state = state_;
    state->listeners.forEach([&state](const Listener& listener) { listener(state->value); });
  }

  std::shared_ptr<State> state_;
};

}  // namespace zr
