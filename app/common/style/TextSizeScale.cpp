/*
 * Maps the font-size preference to an offset held in an observable, adds that offset to a base
 * size on each query, and passes offset changes on to listeners that take no arguments.
 */
#include "common/style/TextSizeScale.h"

#include <cstddef>

namespace {

int offsetForPreference(int fontSizePreference) {
  switch (fontSizePreference) {
    case 0:
      return 2;
    case 2:
      return -2;
    default:
      return 0;
  }
}

}  // namespace

void TextSizeScale::applyFontSizePreference(int fontSizePreference) {
  offset_.set(offsetForPreference(fontSizePreference));
}

// For example, Step::s16 under preference 0 gives 16 + 2 = 18.
double TextSizeScale::size(Step step) const { return kBaseSizes[static_cast<std::size_t>(step)] + offset_.value(); }

zr::Subscription TextSizeScale::onChanged(std::function<void()> listener) {
  return offset_.onChanged([listener = std::move(listener)](const int&) { listener(); });
}
