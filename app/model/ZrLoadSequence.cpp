/*
 * Runs load steps strictly one after another on a shared Run. startNext starts a step and chains
 * itself onto that step's future, so each request is made only after the previous step succeeded.
 * The run's promise is the result: it completes after the last step, or fails with the first
 * step's error. When the promise ends for any reason, a handler holding only a weak reference
 * cancels the step under way. zrDeviceStateSteps builds the device-state steps, and each one finds
 * the preset controller only when it starts.
 */
#include "model/ZrLoadSequence.h"

#include <memory>

#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"

namespace {

using Request = zr::Future<zr::Done> (*)(ZrModelPresetControl&);

// The instance is captured by reference and must outlive the step; the controller is looked up at
// start, not when the step is built.
ZrLoadStep step(zr::Instance& instance, const char* name, Request request, double progressAfter) {
  return {QString::fromLatin1(name),
          [&instance, request] { return request(instance.singletons().get<ZrModelPresetControl>()); },
          progressAfter};
}

// One run: the steps left and the step under way.
struct Run {
  std::vector<ZrLoadStep> steps;
  // Index of the next step to start; it is advanced before that step starts.
  std::size_t next = 0;
  std::function<void(double)> onProgress;
  zr::Promise<zr::Done> promise{QStringLiteral("The device's state")};
  zr::Future<zr::Done> current;
};

void startNext(const std::shared_ptr<Run>& run) {
  // Once the promise has ended (failed or given up), no further step starts.
  if (!run->promise.isPending()) return;
  // An empty step list completes the run at once.
  if (run->next == run->steps.size()) {
    run->promise.complete(zr::Done{});
    return;
  }
  const ZrLoadStep& step = run->steps[run->next++];
  // progressAfter is copied so the continuation does not hold a reference into the step list.
  const double progressAfter = step.progressAfter;
  // The step's continuation holds the run until the step ends; every step
  // ends (its wait has a time-out), so nothing is left behind.
  run->current = step.start();
  run->current.then([run, progressAfter](const zr::Future<zr::Done>::Outcome& outcome) {
    // Checked again because the run may have been given up while this step was pending.
    if (!run->promise.isPending()) return;
    if (!outcome.ok()) {
      // The step's cause is kept, and its message gets "not loaded: " in front.
      run->promise.fail(outcome.error->cause, QStringLiteral("not loaded: ") + outcome.error->message);
      return;
    }
    // Progress is reported before the next step starts; after the drum step succeeds, the listener
    // hears 0.95.
    if (run->onProgress) run->onProgress(progressAfter);
    startNext(run);
  });
}

}  // namespace

std::vector<ZrLoadStep> zrDeviceStateSteps(zr::Instance& instance) {
  return {
      step(instance, "preset list", [](ZrModelPresetControl& c) { return c.startLoadPresetList(); }, 0.2),
      step(instance, "current preset", [](ZrModelPresetControl& c) { return c.requestCurretPerset(true); }, 0.45),
      step(instance, "edited flag", [](ZrModelPresetControl& c) { return c.checkPresetIfModified(); }, 0.5),
      step(instance, "user IR list", [](ZrModelPresetControl& c) { return c.requestUserIrList(true); }, 0.6),
      step(instance, "user clone list", [](ZrModelPresetControl& c) { return c.requestUserCloneList(true); }, 0.7),
      step(instance, "global settings", [](ZrModelPresetControl& c) { return c.requestGlobalData(); }, 0.8),
      step(instance, "drum", [](ZrModelPresetControl& c) { return c.requestDrumData(); }, 0.95),
      step(instance, "global EQ", [](ZrModelPresetControl& c) { return c.requestGlobalEQ(); }, 1.0),
  };
}

zr::Future<zr::Done> zrRunLoadSequence(std::vector<ZrLoadStep> steps, std::function<void(double progress)> onProgress) {
  auto run = std::make_shared<Run>();
  run->steps = std::move(steps);
  run->onProgress = std::move(onProgress);
  zr::Future<zr::Done> future = run->promise.future();
  // Giving up the run gives up the step under way.
  std::weak_ptr<Run> weak = run;
  run->promise.onEnd([weak] {
    if (const auto run = weak.lock()) run->current.cancel(QStringLiteral("the load was given up"));
  });
  startNext(run);
  return future;
}
