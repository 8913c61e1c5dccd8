#pragma once
// Loads the system's font configuration on a thread of its own while the
// window system connection is made. The first window needs its fonts before
// it can lay out and be shown, and reading the configuration and the font
// caches is the slowest part of that; Qt finds it loaded. Where Qt does not
// use fontconfig this does nothing.
//
// Threads: made and destroyed on the GUI thread; the destructor waits.

#include <thread>

class FontConfigWarmUp {
 public:
  FontConfigWarmUp();
  ~FontConfigWarmUp();
  FontConfigWarmUp(const FontConfigWarmUp&) = delete;
  FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

 private:
  std::thread thread_;
};
