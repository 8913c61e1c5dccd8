#pragma once
// Long device jobs (the IR and clone uploads) as small state machines, run
// one at a time by the instance's task manager.
//
// A task is a table of rows: in this state, on this input, switch to that
// state and run that action. The manager keeps a queue of at most two tasks
// and feeds every input to the head; a head that reaches kStateFinished
// leaves the queue and the next one is started with FSM_INPUT_START.
//
// The state switches before the action runs and is read again after it, so
// an action may feed a further input itself (a nested step); the inner step
// runs completely, including the removal of a finished task and the start of
// the next, before the outer step looks at the state again. A finished task
// is removed by identity, never "whatever is head by then".
//
// A task that leaves the queue unfinished (cancelalltask, or dropped by a
// third AddNewTask) is told through its onAbandoned hook, once, after it is
// out of the queue: its owner stops every timer, watchdog and subscription it
// holds and closes its own dialogs there.
//
// Each task names its kind; event sources of one kind feed only a head of
// that kind (inputFor), so an IR list reply cannot step a clone import.
//
// Threads: GUI thread of the owning instance only. Re-entrant calls from
// inside actions are normal.

#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zr {
class Instance;
}

// The inputs the tasks and their event sources agree on.
enum ZrTaskInput : unsigned {
  FSM_INPUT_START = 0x80,
  FSM_INPUT_ITEM_DONE = 1,
  FSM_INPUT_ALL_DONE = 2,
  FSM_INPUT_LIST_RECEIVED = 0xFD,
  FSM_INPUT_RETRY = 0xFE,
};

// The one end state the manager recognises.
constexpr int FSM_STATE_FINISHED = 1000;

enum class TASK_RET { RUNNING = 0, FAILED = 1, FINISH = 2 };
// "TASK_RET.RUNNING", "TASK_RET.FAILED", "TASK_RET.FINISH".
QString taskRetText(TASK_RET ret);

// A task's own data object, handed to every action.
using ZrTaskData = std::shared_ptr<void>;

struct CallAndNextstate {
  std::function<void(const ZrTaskData&)> callBack;
  int nextState = 0;
};

class ZrTask {
 public:
  explicit ZrTask(QString kind = {}, ZrTaskData taskData = {}) : taskData(std::move(taskData)), kind_(std::move(kind)) {}

  int state = 0;
  ZrTaskData taskData;
  std::map<int, std::map<unsigned, CallAndNextstate>> stateTable;
  // Runs once when the task leaves the queue without finishing.
  std::function<void()> onAbandoned;

  const QString& kind() const { return kind_; }

  // Adds (or replaces) the row (state, input).
  void AddRunCallBack(int state, unsigned input, std::function<void(const ZrTaskData&)> callBack, int nextState);
  // One step; FAILED, state unchanged, when the current state has no row for
  // the input.
  TASK_RET FsmRun(unsigned input, const ZrTaskData& data);

 private:
  QString kind_;
};

class ZrTaskMangager {
 public:
  static constexpr std::size_t kQueueCapacity = 2;

  ZrTaskMangager();
  ZrTaskMangager(const ZrTaskMangager&) = delete;
  ZrTaskMangager& operator=(const ZrTaskMangager&) = delete;

  static ZrTaskMangager& of(zr::Instance& instance);

  // Appends `task`; with the queue full the last task is dropped first
  // (abandoned) and the answer is 1, else 0. Starts nothing.
  int AddNewTask(std::shared_ptr<ZrTask> task);
  // Feeds the head; with `data`, the step runs on it and it is stored as the
  // data of the task that ran.
  void InputEvent(unsigned input, std::optional<ZrTaskData> data = std::nullopt);
  // Feeds the head only when it is of `kind`.
  void inputFor(const QString& kind, unsigned input);
  // Feeds the head only when it is `task`.
  void inputTo(const ZrTask* task, unsigned input);
  // Empties the queue; every removed task is abandoned.
  void cancelalltask();

  const std::deque<std::shared_ptr<ZrTask>>& taskQueue() const { return taskQueue_; }
  std::shared_ptr<ZrTask> head() const { return taskQueue_.empty() ? nullptr : taskQueue_.front(); }

 private:
  void run(const std::shared_ptr<ZrTask>& task, unsigned input, const std::optional<ZrTaskData>& data);

  std::deque<std::shared_ptr<ZrTask>> taskQueue_;
};
