#pragma once
// Reads what the first window needs and Qt does not, on a thread of its own
// while the window system connection is made: the system's font
// configuration (the first window needs its fonts before it can lay out and
// be shown, and reading the configuration and font caches is the slowest
// part of that; Qt finds it loaded), the family the sans-serif name stands
// for (the theme's font lists name it) and the translation tables (the first
// translated text parses them). Where Qt does not use fontconfig, only the
// tables are read.
//
// Threads: made and destroyed on the GUI thread; the destructor waits.

#include <thread>

class StartupWarmUp {
 public:
  StartupWarmUp();
  ~StartupWarmUp();
  StartupWarmUp(const StartupWarmUp&) = delete;
  StartupWarmUp& operator=(const StartupWarmUp&) = delete;

 private:
  std::thread thread_;
};
