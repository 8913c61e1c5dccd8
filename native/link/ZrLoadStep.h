#pragma once
// The threads of a firmware updater's work: the load step, which reads and
// prepares an image on a thread of its own (4 MB stack), and the tasks it
// hands to the scheduler's thread afterwards. Every hand-over holds the
// step's lifeline, so an updater that has shut down never receives one, and
// only one load step runs at a time: a new start waits for the previous one.
//
// Thread safety: start, wait, shutdown and isShutDown from any thread but
// the load step's own; callAfter from any thread. shutdown must not be
// called from inside a task handed over through callAfter.

#include "link/ZrLifeline.h"
#include "link/ZrScheduler.h"
#include "link/ZrWorkerThread.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace zr {

class ZrLoadStep {
public:
  ZrLoadStep(ZrScheduler& scheduler, juce::String threadName);
  ~ZrLoadStep();

  ZrLoadStep(const ZrLoadStep&) = delete;
  ZrLoadStep& operator=(const ZrLoadStep&) = delete;

  // Waits for the previous load step, then calls `prepare` (the owner moves
  // its generation on there and returns the step's work) and runs that work
  // on a new thread. False after shutdown, or when no thread could be
  // started (the work then never runs).
  bool start(const std::function<std::function<void()>()>& prepare);
  // Returns once the last started load step has ended.
  void wait();
  // From now on nothing starts and no task handed over runs; returns once
  // the load step in progress has ended.
  void shutdown();
  bool isShutDown() const { return shutDown_.load(); }

  // Runs `task` on the scheduler's thread after `delayMs`, unless the owner
  // has shut down by then.
  void callAfter(int delayMs, std::function<void()> task);

private:
  ZrScheduler& scheduler_;
  const juce::String threadName_;
  const std::shared_ptr<ZrLifeline> lifeline_ = ZrLifeline::make();
  std::atomic<bool> shutDown_{false};
  std::mutex threadMutex_;
  std::unique_ptr<ZrWorkerThread> thread_;
};

}  // namespace zr
