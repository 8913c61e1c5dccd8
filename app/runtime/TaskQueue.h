#pragma once
// The posted task queue of one instance: its event loop.
//
// Tasks (native messages, timer ticks, queued work) run one at a time on the
// GUI thread, in the order they were posted. Microtasks are the short follow-
// ups of the running task (event-bus deliveries): they all run after the
// current task returns and before the next task starts. Nothing ever runs
// inside the call that posted it.
//
// The queue asks its Clock to wake it when work arrives, so in the program it
// runs from the Qt event loop and in tests from VirtualClock::advance().
// Once closed, the queue drops what is pending and everything posted later;
// dropped tasks are destroyed without running (so what they own is freed).
//
// Threads: post() may be called from any thread. postMicrotask(), runPending()
// and close() only on the GUI thread.

#include <functional>
#include <memory>

namespace zr {

class Clock;

class TaskQueue {
 public:
  using Task = std::function<void()>;

  explicit TaskQueue(Clock& clock);
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Queues `task` at the end. Returns false (and destroys the task without
  // running it) when the queue is closed.
  bool post(Task task);

  // Queues `task` behind the microtasks already waiting; they run when the
  // current task returns (or at the next turn when no task is running).
  bool postMicrotask(Task task);

  // Runs the microtasks waiting now and the tasks queued now, each task
  // followed by the microtasks it caused. Tasks posted meanwhile wait for the
  // next turn. Does nothing when called from inside a task (tasks never nest).
  // Returns the number of tasks run.
  int runPending();

  // Drops every pending task and refuses later posts. Idempotent.
  void close();
  bool isClosed() const;

  // Number of tasks and microtasks waiting.
  std::size_t pendingCount() const;

 // Opaque; named here only so the implementation's helpers can reach it.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zr
