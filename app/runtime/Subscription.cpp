/*
 * Holds a listener's cancel function until it runs once, through an explicit cancel(),
 * destruction, or a move-assignment over the handle.
 */
#include "runtime/Subscription.h"

namespace zr {

Subscription::Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}

Subscription::~Subscription() { cancel(); }

Subscription::Subscription(Subscription&& other) noexcept : cancel_(std::move(other.cancel_)) {
  other.cancel_ = nullptr;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    cancel();
    cancel_ = std::move(other.cancel_);
    other.cancel_ = nullptr;
  }
  return *this;
}

void Subscription::cancel() {
  if (!cancel_) return;
  // The member is cleared before the call, so a cancel function that calls cancel() again finds
  // the handle empty.
  auto cancel = std::move(cancel_);
  cancel_ = nullptr;
  cancel();
}

}  // namespace zr
