#pragma once
// The per-instance singletons: what the application reaches as one shared
// object (its preset controller, its global models, the navigator slot) lives
// once per instance here, never process-wide.
//
// get<T>() builds T on first use, from the owning Instance when T has a
// constructor taking `Instance&`, else by default construction. drop<T>()
// destroys it so that the next get<T>() builds a fresh one. Everything left
// is destroyed when the instance closes, the latest built first.
//
// Threads: GUI thread only.

#include <concepts>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace zr {

class Instance;

class Singletons {
 public:
  explicit Singletons(Instance& owner) : owner_(owner) {}
  ~Singletons() { clear(); }
  Singletons(const Singletons&) = delete;
  Singletons& operator=(const Singletons&) = delete;

  template <class T>
  T& get() {
    if (T* existing = find<T>()) return *existing;
    if constexpr (std::constructible_from<T, Instance&>) {
      return emplace<T>(owner_);
    } else {
      return emplace<T>();
    }
  }

  // Replaces any existing T by one built from `args`.
  template <class T, class... Args>
  T& emplace(Args&&... args) {
    drop<T>();
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *object;
    slots_.push_back(Slot{typeid(T), std::move(object)});
    return ref;
  }

  template <class T>
  T* find() const {
    for (const auto& slot : slots_) {
      if (slot.type == typeid(T)) return static_cast<T*>(slot.object.get());
    }
    return nullptr;
  }

  template <class T>
  void drop() {
    dropType(typeid(T));
  }

  void clear();

 private:
  struct Slot {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  void dropType(std::type_index type);

  Instance& owner_;
  std::vector<Slot> slots_;
};

}  // namespace zr
