#include "windows/WindowsMessages.h"

#include <juce_events/juce_events.h>

#include <windows.h>

namespace zr {
namespace {

void ensureMessageManager() { juce::MessageManager::getInstance(); }

// One message of the calling thread, without waiting: the host's own loop
// (or its next call) takes the rest.
void dispatchOne() {
  ensureMessageManager();
  MSG message;
  if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

ZrFlavour::PlatformMessages windowsMessages() { return {&ensureMessageManager, &dispatchOne}; }

}  // namespace zr
