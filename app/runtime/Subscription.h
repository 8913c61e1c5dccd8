#pragma once
// Owning handle of a listener (event bus, observable value). Cancelling stops
// every later call of the listener, including deliveries already on their
// way; destroying the handle cancels. A default-constructed handle is empty.
//
// Threads: GUI thread only, like what it listens to.

#include <functional>

namespace zr {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel);
  ~Subscription();
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void cancel();
  bool isActive() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

}  // namespace zr
