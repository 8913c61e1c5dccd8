/*
 * Keeps the window manager's listener list and relays resize and close notifications to each
 * listener; a listener that left the matching callback empty is skipped.
 */
#include "services/WindowManager.h"

WindowManager::~WindowManager() = default;

zr::Subscription WindowManager::addListener(Listener listener) { return listeners_.add(std::move(listener)); }

void WindowManager::notifyResize() {
  listeners_.forEach([](const Listener& listener) {
    if (listener.onWindowResize) listener.onWindowResize();
  });
}

void WindowManager::notifyClose() {
  listeners_.forEach([](const Listener& listener) {
    if (listener.onWindowClose) listener.onWindowClose();
  });
}
