#pragma once
// The listeners of one source (event bus, observable value, window manager),
// each behind the Subscription that add() returns.
//
// Cancelling a subscription removes its listener and stops every later call
// of it, also from a snapshot taken before (deliveries already on their way).
// A snapshot holds the listeners of its moment: one added later is not in it.
// Destroying the list stops every listener, also those held by snapshots.
//
// Threads: GUI thread only, like what it serves.

#include <memory>
#include <utility>
#include <vector>

#include "runtime/Subscription.h"

namespace zr {

template <class Listener>
class ListenerList {
  struct Entry {
    Listener listener;
    bool active = true;
  };
  using Entries = std::vector<std::shared_ptr<Entry>>;

 public:
  // The listeners present when it was taken.
  class Snapshot {
   public:
    // Calls `call(listener)` for each listener that is still subscribed.
    template <class Call>
    void forEach(Call&& call) const {
      for (const auto& entry : entries_) {
        if (entry->active) call(entry->listener);
      }
    }

   private:
    friend class ListenerList;
    explicit Snapshot(Entries entries) : entries_(std::move(entries)) {}
    Entries entries_;
  };

  ListenerList() : entries_(std::make_shared<Entries>()) {}
  ~ListenerList() {
    for (const auto& entry : *entries_) entry->active = false;
  }
  ListenerList(const ListenerList&) = delete;
  ListenerList& operator=(const ListenerList&) = delete;

  // Listeners still subscribed.
  std::size_t size() const {
    std::size_t count = 0;
    for (const auto& entry : *entries_) count += entry->active ? 1 : 0;
    return count;
  }

  [[nodiscard]] Subscription add(Listener listener) {
    auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
    entries_->push_back(entry);
    std::weak_ptr<Entries> weakEntries = entries_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription([weakEntries, weakEntry] {
      auto e = weakEntry.lock();
      if (!e) return;
      e->active = false;
      if (auto entries = weakEntries.lock()) std::erase(*entries, e);
    });
  }

  Snapshot snapshot() const { return Snapshot(*entries_); }

  // Calls `call(listener)` for each listener present now; a listener
  // cancelled by an earlier call is skipped, one added meanwhile waits for
  // the next round.
  template <class Call>
  void forEach(Call&& call) const {
    snapshot().forEach(std::forward<Call>(call));
  }

 private:
  std::shared_ptr<Entries> entries_;
};

}  // namespace zr
