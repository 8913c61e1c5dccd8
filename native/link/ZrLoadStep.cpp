#include "link/ZrLoadStep.h"

#include "link/ZrFileLog.h"

namespace zr {

ZrLoadStep::ZrLoadStep(ZrScheduler& scheduler, juce::String threadName)
    : scheduler_(scheduler), threadName_(std::move(threadName)) {}

ZrLoadStep::~ZrLoadStep() { shutdown(); }

bool ZrLoadStep::start(const std::function<std::function<void()>()>& prepare) {
  std::lock_guard lock(threadMutex_);
  if (shutDown_.load()) return false;
  // A previous step ends quickly (it reads one file); the owner drops its
  // result because the generation `prepare` moves on no longer matches.
  if (thread_ != nullptr) thread_->join();
  thread_ = std::make_unique<ZrWorkerThread>(threadName_, kLoadThreadStack, prepare());
  if (!thread_->start()) {
    ZrFileLog::instance().Log(threadName_ + " thread did not start");
    return false;
  }
  return true;
}

void ZrLoadStep::wait() {
  std::lock_guard lock(threadMutex_);
  if (thread_ != nullptr) thread_->join();
}

void ZrLoadStep::shutdown() {
  shutDown_ = true;
  lifeline_->end();
  wait();
}

void ZrLoadStep::callAfter(int delayMs, std::function<void()> task) {
  scheduler_.callAfter(delayMs, [task = std::move(task), lifeline = lifeline_] { lifeline->runIfAlive(task); });
}

}  // namespace zr
