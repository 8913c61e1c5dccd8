#pragma once
// The production scheduler: ticks and tasks run on the library's JUCE
// message thread, through JUCE timers.
//
// Thread safety: as ZrScheduler states. The destructor runs on a thread other
// than the message thread (the library's unload).

#include "link/LibraryMessageThread.h"
#include "link/ZrScheduler.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zr {

class MessageThreadScheduler final : public ZrScheduler {
public:
  // Starts the message thread.
  MessageThreadScheduler();
  // Stops every timer (waiting for a tick in progress), stops and joins the
  // message thread, then destroys the tasks that never ran.
  ~MessageThreadScheduler() override;

  TimerId startTimer(int intervalMs, Task tick) override;
  void stopTimer(TimerId id) override;
  void callAfter(int delayMs, Task task) override;
  bool isSchedulerThread() const override;

private:
  struct Entry;
  class JuceTimer;

  TimerId add(int intervalMs, Task task, bool oneShot);
  void deactivate(Entry& entry);
  void retire(TimerId id);
  void purgeRetired();

  std::mutex mutex_;
  std::map<TimerId, std::unique_ptr<JuceTimer>> active_;
  // Stopped timers wait here to be deleted on the message thread: JUCE may
  // be about to call a timer it has already handed to its dispatch.
  std::vector<std::unique_ptr<JuceTimer>> retired_;
  TimerId nextId_ = 1;
  bool closed_ = false;
  std::unique_ptr<LibraryMessageThread> thread_;
};

}  // namespace zr
