#include "runtime/TaskQueue.h"

#include <QtDebug>

#include <deque>
#include <exception>
#include <mutex>

#include "runtime/Clock.h"

namespace zr {

struct TaskQueue::State {
  explicit State(Clock& c) : clock(c) {}

  Clock& clock;
  mutable std::mutex mutex;
  std::deque<Task> tasks;
  std::deque<Task> microtasks;
  bool closed = false;
  bool wakeRequested = false;
  bool running = false;  // GUI thread only

  // Caller holds the mutex. Returns true when the caller must ask the clock
  // for a wake (done outside the lock).
  bool needsWake() {
    if (closed || wakeRequested) return false;
    wakeRequested = true;
    return true;
  }
};

namespace {

void runGuarded(const TaskQueue::Task& task) {
  // A failing task is reported and the loop goes on: an uncaught error in one
  // handler must not stop the window.
  try {
    task();
  } catch (const std::exception& error) {
    qCritical("Uncaught error in a task: %s", error.what());
  } catch (...) {
    qCritical("Uncaught error in a task");
  }
}

// Runs microtasks until none is left; false when the queue got closed.
bool runMicrotasks(TaskQueue::State& state) {
  for (;;) {
    TaskQueue::Task micro;
    {
      std::lock_guard lock(state.mutex);
      if (state.closed) return false;
      if (state.microtasks.empty()) return true;
      micro = std::move(state.microtasks.front());
      state.microtasks.pop_front();
    }
    runGuarded(micro);
  }
}

void requestWake(const std::shared_ptr<TaskQueue::State>& state);

int drain(const std::shared_ptr<TaskQueue::State>& statePtr) {
  TaskQueue::State& state = *statePtr;
  if (state.running) {
    // A nested turn (a loop spun inside a task) runs nothing; the running
    // turn asks for another wake when it ends.
    std::lock_guard lock(state.mutex);
    state.wakeRequested = false;
    return 0;
  }
  state.running = true;
  std::size_t count;
  {
    std::lock_guard lock(state.mutex);
    state.wakeRequested = false;
    count = state.tasks.size();
  }
  int ran = 0;
  bool open = runMicrotasks(state);
  for (std::size_t i = 0; open && i < count; ++i) {
    TaskQueue::Task task;
    {
      std::lock_guard lock(state.mutex);
      if (state.closed || state.tasks.empty()) break;
      task = std::move(state.tasks.front());
      state.tasks.pop_front();
    }
    runGuarded(task);
    ++ran;
    open = runMicrotasks(state);
  }
  state.running = false;
  bool wake;
  {
    std::lock_guard lock(state.mutex);
    wake = (!state.tasks.empty() || !state.microtasks.empty()) && state.needsWake();
  }
  if (wake) requestWake(statePtr);
  return ran;
}

void requestWake(const std::shared_ptr<TaskQueue::State>& state) {
  std::weak_ptr<TaskQueue::State> weak = state;
  state->clock.wakeSoon([weak] {
    if (auto alive = weak.lock()) drain(alive);
  });
}

}  // namespace

TaskQueue::TaskQueue(Clock& clock) : state_(std::make_shared<State>(clock)) {}

TaskQueue::~TaskQueue() { close(); }

bool TaskQueue::post(Task task) {
  bool wake;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return false;
    state_->tasks.push_back(std::move(task));
    wake = state_->needsWake();
  }
  if (wake) requestWake(state_);
  return true;
}

bool TaskQueue::postMicrotask(Task task) {
  bool wake;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return false;
    state_->microtasks.push_back(std::move(task));
    // While a task runs, its microtasks follow it anyway; otherwise a turn is
    // needed.
    wake = !state_->running && state_->needsWake();
  }
  if (wake) requestWake(state_);
  return true;
}

int TaskQueue::runPending() { return drain(state_); }

void TaskQueue::close() {
  std::deque<Task> droppedTasks;
  std::deque<Task> droppedMicrotasks;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    droppedTasks.swap(state_->tasks);
    droppedMicrotasks.swap(state_->microtasks);
  }
  // Destroyed outside the lock: what they own may post or finalise.
}

bool TaskQueue::isClosed() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

std::size_t TaskQueue::pendingCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->tasks.size() + state_->microtasks.size();
}

}  // namespace zr
