// The task manager: queue answers and replacement, undefined inputs, nested
// steps, removal by identity, kinds and cancelling.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Task/ZrTaskManager.h"

namespace {

// Checks ZrTaskMangager with ZrTask state machines made of rows, each a state, an input, a
// callback and the next state. The task helper builds a four-row machine from state 0 through 1
// and 2 to FSM_STATE_FINISHED whose callbacks write "name:step:data" into a Recorder, which also
// counts abandoned tasks. Tests feed inputs through InputEvent, inputFor and inputTo and check the
// calls recorded, the queue and each task's state. Callbacks that call InputEvent again show that
// the state is switched before a callback runs and that a task finished inside a nested step is
// removed just once.
struct Recorder {
  std::vector<std::string> calls;
  int abandoned = 0;
};

std::shared_ptr<ZrTask> task(Recorder& r, const std::string& name, QString kind = QStringLiteral("IR")) {
  // The name is also the task data, so a step shows whose data it received.
  auto t = std::make_shared<ZrTask>(kind, std::make_shared<std::string>(name));
  t->onAbandoned = [&r] { ++r.abandoned; };
  const auto note = [&r, name](const char* what) {
    return [&r, name, what](const ZrTaskData& data) {
      r.calls.push_back(name + ":" + what + ":" + *std::static_pointer_cast<std::string>(data));
    };
  };
  // Rows: START in 0 leads to 1, ITEM_DONE keeps 1, ALL_DONE leads to 2, and LIST_RECEIVED in 2
  // finishes.
  t->AddRunCallBack(0, FSM_INPUT_START, note("start"), 1);
  t->AddRunCallBack(1, FSM_INPUT_ITEM_DONE, note("item"), 1);
  t->AddRunCallBack(1, FSM_INPUT_ALL_DONE, note("all"), 2);
  t->AddRunCallBack(2, FSM_INPUT_LIST_RECEIVED, note("list"), FSM_STATE_FINISHED);
  return t;
}

TEST(TaskManager, TheFirstTaskIsAcceptedAndStartsOnlyWhenFed) {
  Recorder r;
  ZrTaskMangager m;
  // 0 means accepted; adding alone runs no step.
  EXPECT_EQ(m.AddNewTask(task(r, "a")), 0);
  EXPECT_TRUE(r.calls.empty());
  m.InputEvent(FSM_INPUT_START);
  EXPECT_EQ(r.calls, std::vector<std::string>{"a:start:a"});
  EXPECT_EQ(m.head()->state, 1);
}

TEST(TaskManager, AThirdTaskReplacesTheQueuedOneWhichIsToldAndNeverRuns) {
  Recorder r;
  ZrTaskMangager m;
  auto a = task(r, "a");
  auto b = task(r, "b");
  auto c = task(r, "c");
  EXPECT_EQ(m.AddNewTask(a), 0);
  EXPECT_EQ(m.AddNewTask(b), 0);
  // 1 reports that the queued task was replaced; the running head stays and the replaced task
  // keeps state 0.
  EXPECT_EQ(m.AddNewTask(c), 1);
  ASSERT_EQ(m.taskQueue().size(), 2u);
  EXPECT_EQ(m.taskQueue()[0], a);
  EXPECT_EQ(m.taskQueue()[1], c);
  EXPECT_EQ(r.abandoned, 1);
  EXPECT_EQ(b->state, 0);
}

TEST(TaskManager, InputsWithoutARowLeaveTheStateAndTheQueueAsTheyAre) {
  struct Case {
    const char* what;
    int state;
    unsigned input;
  };
  // Each case is an input with no row in the task's state, state 7 having no rows at all.
  for (const Case& c : {Case{"retry in state 0", 0, FSM_INPUT_RETRY}, Case{"list in state 1", 1, FSM_INPUT_LIST_RECEIVED},
                        Case{"start in state 1", 1, FSM_INPUT_START}, Case{"unknown state", 7, FSM_INPUT_ITEM_DONE}}) {
    SCOPED_TRACE(c.what);
    Recorder r;
    ZrTaskMangager m;
    auto a = task(r, "a");
    a->state = c.state;
    m.AddNewTask(a);
    // FsmRun reports FAILED for such an input, and through the manager it changes neither the
    // state, the queue nor the calls.
    EXPECT_EQ(a->FsmRun(c.input, a->taskData), TASK_RET::FAILED);
    m.InputEvent(c.input);
    EXPECT_EQ(a->state, c.state);
    EXPECT_EQ(m.taskQueue().size(), 1u);
    EXPECT_TRUE(r.calls.empty());
  }
}

// Neither entry point fails on an empty queue.
TEST(TaskManager, InputsToAnEmptyQueueAreIgnored) {
  ZrTaskMangager m;
  m.InputEvent(FSM_INPUT_ITEM_DONE);
  m.inputFor(QStringLiteral("IR"), FSM_INPUT_ITEM_DONE);
  EXPECT_TRUE(m.taskQueue().empty());
}

TEST(TaskManager, AFinishedHeadLeavesAndTheNextStartsWithItsOwnData) {
  Recorder r;
  ZrTaskMangager m;
  m.AddNewTask(task(r, "a"));
  m.InputEvent(FSM_INPUT_START);
  m.AddNewTask(task(r, "b"));
  // The head is a, in state 1 with no START row, so b gets nothing yet.
  m.InputEvent(FSM_INPUT_START);  // reaches a, which has no row for it
  m.InputEvent(FSM_INPUT_ALL_DONE);
  m.InputEvent(FSM_INPUT_LIST_RECEIVED);
  // After a finishes, b starts with its own data without another input.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"a:start:a", "a:all:a", "a:list:a", "b:start:b"}));
  ASSERT_EQ(m.taskQueue().size(), 1u);
  EXPECT_EQ(m.head()->state, 1);
  EXPECT_EQ(r.abandoned, 0);
}

TEST(TaskManager, ANestedStepSeesTheSwitchedStateAndCanFinishTheTask) {
  for (const bool toTheEnd : {false, true}) {
    SCOPED_TRACE(toTheEnd ? "nested step to 1000" : "nested step to 2");
    ZrTaskMangager m;
    auto t = std::make_shared<ZrTask>(QStringLiteral("IR"));
    std::vector<int> seen;
    // Records the state seen inside each callback, where the row's next state is already set.
    t->AddRunCallBack(0, FSM_INPUT_START, [&](const ZrTaskData&) { seen.push_back(t->state); }, 1);
    t->AddRunCallBack(1, FSM_INPUT_ITEM_DONE, [&](const ZrTaskData&) {
      seen.push_back(t->state);
      m.InputEvent(FSM_INPUT_ALL_DONE);
      seen.push_back(t->state);
    }, 1);
    t->AddRunCallBack(1, FSM_INPUT_ALL_DONE, [&, toTheEnd](const ZrTaskData&) {
      if (toTheEnd) m.InputEvent(FSM_INPUT_LIST_RECEIVED);
    }, 2);
    t->AddRunCallBack(2, FSM_INPUT_LIST_RECEIVED, {}, FSM_STATE_FINISHED);
    m.AddNewTask(t);
    m.InputEvent(FSM_INPUT_START);
    m.InputEvent(FSM_INPUT_ITEM_DONE);
    // Seen values: 1 in START, 1 before the nested ALL_DONE, then 2, or FSM_STATE_FINISHED when
    // that step also feeds LIST_RECEIVED.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, toTheEnd ? FSM_STATE_FINISHED : 2}));
    EXPECT_EQ(m.taskQueue().empty(), toTheEnd);
  }
}

TEST(TaskManager, AnOuterStepEndingAfterANestedFinishRemovesOnlyItsOwnTask) {
  Recorder r;
  ZrTaskMangager m;
  auto a = std::make_shared<ZrTask>(QStringLiteral("IR"));
  // a starts in state 0 with ITEM_DONE, and its nested LIST_RECEIVED finishes it before the outer
  // step returns.
  a->AddRunCallBack(0, FSM_INPUT_ITEM_DONE, [&](const ZrTaskData&) { m.InputEvent(FSM_INPUT_LIST_RECEIVED); }, 2);
  a->AddRunCallBack(2, FSM_INPUT_LIST_RECEIVED, {}, FSM_STATE_FINISHED);
  auto b = task(r, "b");
  m.AddNewTask(a);
  m.AddNewTask(b);
  m.InputEvent(FSM_INPUT_ITEM_DONE);
  // The outer step leaves b, already started in state 1, at the head.
  ASSERT_EQ(m.taskQueue().size(), 1u);
  EXPECT_EQ(m.head(), b);
  EXPECT_EQ(b->state, 1);
  EXPECT_EQ(r.calls, std::vector<std::string>{"b:start:b"});
}

TEST(TaskManager, DataGivenWithAnInputIsStoredInTheTaskThatRan) {
  Recorder r;
  ZrTaskMangager m;
  auto a = task(r, "a");
  m.AddNewTask(a);
  auto given = std::make_shared<std::string>("given");
  // Given data replaces the task's own data and reaches the callback.
  m.InputEvent(FSM_INPUT_START, given);
  EXPECT_EQ(r.calls, std::vector<std::string>{"a:start:given"});
  EXPECT_EQ(a->taskData, given);
}

TEST(TaskManager, InputsOfOneKindReachOnlyAHeadOfThatKindAndAddressedInputsOnlyTheirTask) {
  Recorder r;
  ZrTaskMangager m;
  auto clone = task(r, "c", QStringLiteral("CLONE"));
  auto ir = task(r, "i", QStringLiteral("IR"));
  m.AddNewTask(clone);
  m.AddNewTask(ir);
  // The head is the CLONE task, so an IR input or one addressed to the queued IR task runs
  // nothing.
  m.inputFor(QStringLiteral("IR"), FSM_INPUT_START);
  m.inputTo(ir.get(), FSM_INPUT_START);
  EXPECT_TRUE(r.calls.empty());
  m.inputFor(QStringLiteral("CLONE"), FSM_INPUT_START);
  m.inputTo(clone.get(), FSM_INPUT_ITEM_DONE);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"c:start:c", "c:item:c"}));
}

TEST(TaskManager, CancellingEmptiesTheQueueAndTellsEveryTaskOnceAfterwards) {
  Recorder r;
  ZrTaskMangager m;
  std::vector<std::size_t> queueSeen;
  auto a = task(r, "a");
  // a reports the queue size seen when told; b still counts through the Recorder.
  a->onAbandoned = [&] { queueSeen.push_back(m.taskQueue().size()); };
  m.AddNewTask(a);
  m.AddNewTask(task(r, "b"));
  m.InputEvent(FSM_INPUT_START);
  m.cancelalltask();
  m.cancelalltask();
  // a sees the queue already empty, and the second cancel tells no one again.
  EXPECT_EQ(queueSeen, std::vector<std::size_t>{0});
  EXPECT_EQ(r.abandoned, 1);
  // Inputs after cancelling run nothing.
  m.InputEvent(FSM_INPUT_ITEM_DONE);
  EXPECT_EQ(r.calls, std::vector<std::string>{"a:start:a"});
}

TEST(TaskManager, StepResultsHaveTheirTextForms) {
  EXPECT_EQ(taskRetText(TASK_RET::RUNNING), QStringLiteral("TASK_RET.RUNNING"));
  EXPECT_EQ(taskRetText(TASK_RET::FAILED), QStringLiteral("TASK_RET.FAILED"));
  EXPECT_EQ(taskRetText(TASK_RET::FINISH), QStringLiteral("TASK_RET.FINISH"));
}

}  // namespace
