#pragma once
// One piece of long work on a thread of its own, with the stack size the
// work needs (firmware loading and container conversion hold whole images).
//
// Thread safety: start, join and the destructor may be called from any
// thread but the worker's own; the destructor joins.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace zr {

inline constexpr std::size_t kLoadThreadStack = 4u * 1024u * 1024u;
inline constexpr std::size_t kConversionThreadStack = 16u * 1024u * 1024u;

class ZrWorkerThread {
public:
  ZrWorkerThread(const juce::String& name, std::size_t stackBytes, std::function<void()> work);
  ~ZrWorkerThread();

  ZrWorkerThread(const ZrWorkerThread&) = delete;
  ZrWorkerThread& operator=(const ZrWorkerThread&) = delete;

  // False when the thread could not be started; the work then never runs.
  bool start();
  // Returns once the work has ended (at once when it never started).
  void join();

  // Runs `work` on a new thread and waits for it. When no thread can be
  // started the work runs on the calling thread instead.
  static void runAndWait(const juce::String& name, std::size_t stackBytes, std::function<void()> work);

private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zr
