#pragma once
// The chain position selected in the signal-chain editor (its controller's
// `currentIndex`), as the data model reads it: the parameter commands
// address the slot at that position. The editor installs the provider in
// its instance (instance.singletons().get<ZrChainSelection>()); until it
// has, or while it gives nothing, those commands fail.
//
// Threads: GUI thread of the owning instance only.

#include <functional>
#include <optional>

struct ZrChainSelection {
  // The selected chain position, or nothing when no editor is there.
  std::function<std::optional<int>()> currentIndex;

  std::optional<int> selectedPosition() const { return currentIndex ? currentIndex() : std::nullopt; }
};
