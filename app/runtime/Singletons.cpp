#include "runtime/Singletons.h"

namespace zr {

void Singletons::dropType(std::type_index type) {
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->type == type) {
      // Destroyed after it left the list: its destructor may use the others.
      std::shared_ptr<void> object = std::move(it->object);
      slots_.erase(it);
      object.reset();
      return;
    }
  }
}

void Singletons::clear() {
  while (!slots_.empty()) {
    std::shared_ptr<void> object = std::move(slots_.back().object);
    slots_.pop_back();
    object.reset();
  }
}

}  // namespace zr
