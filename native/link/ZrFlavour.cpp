/*
 * Resolves the flavour in force: an atomic pointer holds one that a test installed, and when it is
 * empty the build's static platform flavour is returned.
 */
#include "link/ZrFlavour.h"

#include <atomic>

#if defined(_WIN32)
#include "windows/WindowsMessages.h"
#endif

namespace zr {
namespace {

std::atomic<const ZrFlavour*> installed{nullptr};

}  // namespace

const ZrFlavour& ZrFlavour::platform() {
#if defined(_WIN32)
  static const ZrFlavour flavour(Timing::HostDriven, windowsMessages());
#else
  static const ZrFlavour flavour(Timing::SelfTimed);
#endif
  return flavour;
}

const ZrFlavour& ZrFlavour::current() {
  const ZrFlavour* flavour = installed.load();
  return flavour != nullptr ? *flavour : platform();
}

// Each Scoped restores the pointer it replaced, so nested ones only come back right when they end
// in reverse order of creation.
ZrFlavour::Scoped::Scoped(const ZrFlavour& flavour) : previous_(installed.exchange(&flavour)) {}

ZrFlavour::Scoped::~Scoped() { installed.store(previous_); }

}  // namespace zr
