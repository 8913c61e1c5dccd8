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
#include <vector>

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

  [[nodiscard]] Subscription onChanged(Listener listener) {
    auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
    state_->entries.push_back(entry);
    std::weak_ptr<State> weakState = state_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription([weakState, weakEntry] {
      auto e = weakEntry.lock();
      if (!e) return;
      e->active = false;
      if (auto s = weakState.lock()) std::erase(s->entries, e);
    });
  }

 private:
  struct Entry {
    Listener listener;
    bool active;
  };
  struct State {
    T value{};
    std::vector<std::shared_ptr<Entry>> entries;
  };

  void notify() {
    // A copy of the value and of the list: listeners may change both.
    const auto state = state_;
    const std::vector<std::shared_ptr<Entry>> entries = state->entries;
    for (const auto& entry : entries) {
      if (entry->active) entry->listener(state->value);
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace zr
