/*
 * Steps a queue of table-driven tasks. AddNewTask and cancelalltask change the queue; the three
 * input functions pick the head, and run() steps it, removes it when it finishes and starts the
 * next. Tasks removed unfinished are told through abandon() only after the queue no longer holds
 * them.
 */
#include "common/Task/ZrTaskManager.h"

#include <QDebug>

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/Instance.h"

namespace {

void abandon(const std::vector<std::shared_ptr<ZrTask>>& tasks) {
  for (const auto& task : tasks) {
    // exchange clears the hook before calling it, so the hook runs at most once even if the task
    // is abandoned again later.
    if (auto hook = std::exchange(task->onAbandoned, nullptr)) hook();
  }
}

}  // namespace

QString taskRetText(TASK_RET ret) {
  switch (ret) {
    case TASK_RET::RUNNING:
      return QStringLiteral("TASK_RET.RUNNING");
    case TASK_RET::FAILED:
      return QStringLiteral("TASK_RET.FAILED");
    case TASK_RET::FINISH:
      return QStringLiteral("TASK_RET.FINISH");
  }
  return {};
}

void ZrTask::AddRunCallBack(int fromState, unsigned input, std::function<void(const ZrTaskData&)> callBack,
                            int nextState) {
  // operator[] creates the state's row map on first use; a repeated (state, input) pair replaces
  // the earlier row.
  stateTable[fromState][input] = CallAndNextstate{std::move(callBack), nextState};
}

TASK_RET ZrTask::FsmRun(unsigned input, const ZrTaskData& data) {
  qInfo().noquote() << QStringLiteral("[FSM] Now state %1, input:%2").arg(state).arg(input);
  const auto rows = stateTable.find(state);
  if (rows == stateTable.end() || !rows->second.contains(input)) {
    qInfo().noquote() << QStringLiteral("[FSM] Error, undefine state input");
    return TASK_RET::FAILED;
  }
  // A copy: a nested step may replace the row while its action runs.
  const CallAndNextstate row = rows->second.at(input);
  // The state switches before the action runs, so an action that feeds the next input steps from
  // the new state.
  state = row.nextState;
  qInfo().noquote() << QStringLiteral("[FSM] state switch to %1").arg(row.nextState);
  if (row.callBack) row.callBack(data);
  // Read after the action because a nested step may have finished the task; this outer step then
  // also reports FINISH.
  if (state == FSM_STATE_FINISHED) {
    qInfo().noquote() << QStringLiteral("Task, finished.");
    return TASK_RET::FINISH;
  }
  return TASK_RET::RUNNING;
}

ZrTaskMangager::ZrTaskMangager() { qInfo().noquote() << QStringLiteral("[FSM] ZrTaskManager init."); }

ZrTaskMangager& ZrTaskMangager::of(zr::Instance& instance) { return instance.singletons().get<ZrTaskMangager>(); }

int ZrTaskMangager::AddNewTask(std::shared_ptr<ZrTask> task) {
  int answer = 0;
  std::vector<std::shared_ptr<ZrTask>> dropped;
  // With two tasks queued, the third replaces the second, never the running head. The dropped task
  // is abandoned only after the new one is in.
  if (taskQueue_.size() >= kQueueCapacity) {
    qInfo().noquote() << QStringLiteral("[FSM] task full, replace last.");
    dropped.push_back(taskQueue_.back());
    taskQueue_.pop_back();
    answer = 1;
  }
  qInfo().noquote() << QStringLiteral("[FSM] Add new task , ret:%1").arg(answer);
  taskQueue_.push_back(std::move(task));
  abandon(dropped);
  return answer;
}

void ZrTaskMangager::InputEvent(unsigned input, std::optional<ZrTaskData> data) {
  if (taskQueue_.empty()) {
    qInfo().noquote() << QStringLiteral("[FSM] No task now.");
    return;
  }
  run(taskQueue_.front(), input, data);
}

void ZrTaskMangager::inputFor(const QString& kind, unsigned input) {
  const auto task = head();
  if (task == nullptr) {
    qInfo().noquote() << QStringLiteral("[FSM] No task now.");
    return;
  }
  if (task->kind() != kind) {
    qInfo().noquote() << QStringLiteral("[FSM] input %1 for %2 not fed to a %3 task").arg(input).arg(kind, task->kind());
    return;
  }
  run(task, input, std::nullopt);
}

void ZrTaskMangager::inputTo(const ZrTask* task, unsigned input) {
  const auto current = head();
  if (current == nullptr || current.get() != task) return;
  run(current, input, std::nullopt);
}

void ZrTaskMangager::run(const std::shared_ptr<ZrTask>& task, unsigned input, const std::optional<ZrTaskData>& data) {
  // Held for the whole step: a nested step may remove the task.
  const std::shared_ptr<ZrTask> running = task;
  const TASK_RET ret = running->FsmRun(input, data ? *data : running->taskData);
  // Stored after the step, so the action saw the new data through its argument rather than through
  // taskData.
  if (data) running->taskData = *data;
  if (ret == TASK_RET::FINISH) {
    qInfo().noquote() << QStringLiteral("[FSM] Task finished.");
    // Searched by identity: a nested step may already have removed the task, in which case nothing
    // more is done.
    const auto it = std::find(taskQueue_.begin(), taskQueue_.end(), running);
    if (it != taskQueue_.end()) {
      const bool wasHead = it == taskQueue_.begin();
      taskQueue_.erase(it);
      // Only a finished head starts the next task, which runs FSM_INPUT_START on its own data.
      if (wasHead && !taskQueue_.empty()) {
        qInfo().noquote() << QStringLiteral("[FSM] Auto start next task.");
        InputEvent(FSM_INPUT_START, taskQueue_.front()->taskData);
      }
    }
  }
  qInfo().noquote() << QStringLiteral("[FSM]Input run finished.");
}

void ZrTaskMangager::cancelalltask() {
  // Copied first so that each hook runs against an already empty queue.
  std::vector<std::shared_ptr<ZrTask>> removed(taskQueue_.begin(), taskQueue_.end());
  taskQueue_.clear();
  abandon(removed);
}
