/*
 * Runs one stored function on a juce::Thread sized by the caller. join and both destructors wait
 * with no timeout, and runAndWait runs the work inline when no thread starts.
 */
#include "link/ZrWorkerThread.h"

namespace zr {

class ZrWorkerThread::Impl final : public juce::Thread {
public:
  Impl(const juce::String& name, std::size_t stackBytes, std::function<void()> work)
      : juce::Thread(name, stackBytes), work_(std::move(work)) {}
  ~Impl() override { waitForThreadToExit(-1); }

  void run() override { work_(); }

private:
  std::function<void()> work_;
};

ZrWorkerThread::ZrWorkerThread(const juce::String& name, std::size_t stackBytes, std::function<void()> work)
    : impl_(std::make_unique<Impl>(name, stackBytes, std::move(work))) {}

ZrWorkerThread::~ZrWorkerThread() { join(); }

bool ZrWorkerThread::start() { return impl_->startThread(); }

void ZrWorkerThread::join() { impl_->waitForThreadToExit(-1); }

void ZrWorkerThread::runAndWait(const juce::String& name, std::size_t stackBytes, std::function<void()> work) {
  // Capturing `work` by reference holds because the thread is joined, or was never started, before
  // this function returns.
  ZrWorkerThread thread(name, stackBytes, [&] { work(); });
  if (thread.start()) {
    thread.join();
    return;
  }
  work();
}

}  // namespace zr
