#include "services/WindowManager.h"

#include <algorithm>

WindowManager::~WindowManager() = default;

zr::Subscription WindowManager::addListener(Listener listener) {
  auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
  listeners_.push_back(entry);
  std::weak_ptr<Entry> weak = entry;
  return zr::Subscription([weak] {
    if (auto e = weak.lock()) e->active = false;
  });
}

void WindowManager::notifyResize() {
  std::erase_if(listeners_, [](const auto& e) { return !e->active; });
  const auto listeners = listeners_;
  for (const auto& entry : listeners) {
    if (entry->active && entry->listener.onWindowResize) entry->listener.onWindowResize();
  }
}

void WindowManager::notifyClose() {
  std::erase_if(listeners_, [](const auto& e) { return !e->active; });
  const auto listeners = listeners_;
  for (const auto& entry : listeners) {
    if (entry->active && entry->listener.onWindowClose) entry->listener.onWindowClose();
  }
}
