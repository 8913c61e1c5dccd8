#pragma once
// Reads what the first window needs and Qt does not, on a thread of its own
// while the window system connection is made: the session bus connection
// (the accessibility bridge asks for it when the first label gets its text;
// without a session bus, finding that out starts a helper process), the
// system's font configuration (the first window needs its fonts before it can
// lay out and be shown, and reading the configuration and font caches is the
// slowest part of that; Qt finds it loaded), the family the sans-serif name
// stands for (the theme's font lists name it) and the translation tables (the
// first translated text parses them). Where Qt does not use fontconfig or
// D-Bus, only the rest is read.
//
// Threads: made on the thread that goes on to make the QApplication, before
// any Qt object, and destroyed there; the destructor waits.

#include <functional>
#include <thread>

class StartupWarmUp {
 public:
  StartupWarmUp();
  // Runs `work` instead (tests).
  explicit StartupWarmUp(std::function<void()> work);
  ~StartupWarmUp();
  StartupWarmUp(const StartupWarmUp&) = delete;
  StartupWarmUp& operator=(const StartupWarmUp&) = delete;

 private:
  std::thread thread_;
};
