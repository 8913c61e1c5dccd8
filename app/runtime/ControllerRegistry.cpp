/*
 * Keeps one entry per (type, tag) key in an ordered map, builds a lazily registered controller at
 * its first look-up, and closes and destroys controllers when their keys are removed. Each
 * insertion takes a rising order number, which removeAll uses to remove the newest first. A
 * building flag turns a look-up of a key during its own factory call into an error instead of
 * endless recursion.
 */
#include "runtime/ControllerRegistry.h"

#include <algorithm>

namespace zr {

namespace {

// With type "Foo" and tag "a" this gives Foo tagged "a"; an empty tag gives the type name alone.
std::string describe(const char* typeName, const QString& tag) {
  std::string text = typeName;
  if (!tag.isEmpty()) text += " tagged \"" + tag.toStdString() + "\"";
  return text;
}

}  // namespace

ControllerRegistry::~ControllerRegistry() { removeAll(); }

void ControllerRegistry::insert(const Key& key, Entry entry) {
  entry.order = nextOrder_++;
  entries_.emplace(key, std::move(entry));
}

void* ControllerRegistry::resolve(const Key& key, const char* typeName) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    throw ControllerNotFound("Controller not found: " + describe(typeName, key.tag) +
                             " is not registered");
  }
  if (it->second.instance) return it->second.instance.get();
  if (it->second.building) {
    throw ControllerNotFound("Controller " + describe(typeName, key.tag) +
                             " looked up while it is being built");
  }
  if (!it->second.factory) {
    throw ControllerNotFound("Controller " + describe(typeName, key.tag) + " has no factory");
  }
  // Set before the factory runs so a re-entrant look-up of this key hits the check above.
  it->second.building = true;
  std::shared_ptr<void> built;
  try {
    // The factory may register or look up other controllers: no iterator is
    // kept across the call.
    built = it->second.factory();
  } catch (...) {
    // Cleared on failure so a later look-up can try the factory again; the map is searched afresh
    // since the factory may have changed it.
    auto again = entries_.find(key);
    if (again != entries_.end()) again->second.building = false;
    throw;
  }
  auto again = entries_.find(key);
  if (again == entries_.end()) {
    throw ControllerNotFound("Controller " + describe(typeName, key.tag) +
                             " was removed while it was being built");
  }
  again->second.building = false;
  again->second.instance = std::move(built);
  return again->second.instance.get();
}

bool ControllerRegistry::removeKey(const Key& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  // Moved out, so the controller is destroyed only when `entry` leaves scope, after its close
  // hook.
  Entry entry = std::move(it->second);
  entries_.erase(it);
  // Closed after it left the registry: a close hook that looks itself up
  // finds nothing, and one that removes others sees a consistent map.
  if (entry.instance) entry.close(entry.instance.get());
  return true;
}

void ControllerRegistry::removeAll() {
  while (!entries_.empty()) {
    // Searched again each round, because a close hook may remove or add entries.
    auto latest = std::max_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
      return a.second.order < b.second.order;
    });
    const Key key = latest->first;
    removeKey(key);
  }
}

}  // namespace zr
