/*
 * Runs clone captures one at a time on a worker thread and routes their reports. start() puts a
 * request in waiting_. run() takes it out, marks it running with a fresh lifeline and calls
 * runCapture outside the lock. runCapture gives the capture a Control whose stop test, progress
 * posts and deliveries all take mutex_, so stop() is ordered against each of them. mutex_ guards
 * waiting_, running_, stopped_, exiting_ and reports_, and changed_ is notified on each change a
 * waiter tests.
 */
#include "audio/USBNamConvertThread.h"

#include <exception>
#include <utility>

#include "link/Utf8Text.h"
#include "link/LibraryMessageThread.h"
#include "link/ZrFileLog.h"
#include "link/ZrLibraryRuntime.h"
#include "link/ZrPortMessages.h"

namespace zr {

// What the running capture sees of its thread: the stop, and the posts and
// the delivery that test it under the thread's lock.
class USBNamConvertThread::Control final : public CaptureControl {
public:
  // request_ refers to the request runCapture holds for the whole capture, and a Control lives
  // only inside that call.
  Control(USBNamConvertThread& owner, const CaptureRequest& request) : owner_(owner), request_(request) {}

  bool stopped() const override {
    std::lock_guard lock(owner_.mutex_);
    return owner_.stopped_;
  }

  void progress(int current, int total) override {
    std::lock_guard lock(owner_.mutex_);
    owner_.postLocked(request_, kKindProgress, current, total);
  }

  // Runs `deliver` under the lock, so once stop() has the lock no delivery is under way and every
  // later one is refused.
  bool deliverUnlessStopped(const std::function<void()>& deliver) override {
    std::lock_guard lock(owner_.mutex_);
    if (owner_.stopped_) return false;
    deliver();
    return true;
  }

private:
  USBNamConvertThread& owner_;
  const CaptureRequest& request_;
};

USBNamConvertThread& USBNamConvertThread::instance() {
  // Made first, so that they outlive the thread's last lines at unload
  // (the runtime: the scheduler and the devices its reports go to).
  ZrFileLog::instance();
  LibraryMessageThread::prepareOwner();
  ZrLibraryRuntime::instance();
  static USBNamConvertThread usbConverThread;
  return usbConverThread;
}

USBNamConvertThread::USBNamConvertThread() : juce::Thread("NamConvertThread") {}

// exiting_ ends run's loop at its next wait and stopped_ silences the running capture; the join
// has no time limit, so it lasts until that capture returns.
USBNamConvertThread::~USBNamConvertThread() {
  {
    std::lock_guard lock(mutex_);
    exiting_ = true;
    stopped_ = true;
    waiting_.reset();
    reports_->end();
  }
  changed_.notify_all();
  signalThreadShouldExit();
  waitForThreadToExit(-1);
}

// A stopped capture that is still finishing does not count, so start() can queue the next request
// behind it in waiting_.
bool USBNamConvertThread::busyLocked() const { return (running_ && !stopped_) || waiting_.has_value(); }

bool USBNamConvertThread::threadReadyLocked() { return isThreadRunning() || startThread(); }

bool USBNamConvertThread::stop() {
  std::lock_guard lock(mutex_);
  const bool active = busyLocked();
  // active is read before anything changes; stopped_ is set only for a running capture, and run
  // clears it when the next one begins.
  if (running_) {
    stopped_ = true;
    reports_->end();
  }
  waiting_.reset();
  changed_.notify_all();
  return active;
}

void USBNamConvertThread::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !running_ && !waiting_.has_value(); });
}

bool USBNamConvertThread::idle() {
  std::lock_guard lock(mutex_);
  return !running_ && !waiting_.has_value();
}

void USBNamConvertThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return exiting_ || waiting_.has_value(); });
    if (exiting_) return;
    // Taken out of waiting_ before unlocking, so from here running_ keeps busyLocked true. Each
    // capture gets its own lifeline, so ending the previous one's leaves this one's reports alive.
    const CaptureRequest request = std::move(*waiting_);
    waiting_.reset();
    running_ = true;
    stopped_ = false;
    reports_ = ZrLifeline::make();
    lock.unlock();
    runCapture(request);
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

void USBNamConvertThread::postLocked(const CaptureRequest& request, std::int32_t kind, std::int32_t a,
                                     std::int32_t b) {
  if (stopped_) return;
  if (request.variant.reportThroughScheduler) {
    handOverLocked(request.device, kind, a, b);
    return;
  }
  if (request.port == 0 || request.context == 0) return;
  postProcessMessage(request.port, request.context, request.device, kind, a, b, kProcessTag);
}

void USBNamConvertThread::handOverLocked(std::uint64_t device, std::int32_t kind, std::int32_t a, std::int32_t b) {
  if (device == 0) return;
  // The task copies reports_, the lifeline of the capture that posted, so a stop after the
  // handover still keeps the report from running.
  ZrLibraryRuntime::instance().scheduler().callAfter(0, [device, kind, a, b, reports = reports_] {
    reports->runIfAlive([&] {
      // By handle: the device may have been disconnected since.
      if (const auto live = ZrLibraryRuntime::instance().manager().find(device))
        live->reportProcess(kind, a, b, kProcessTag);
    });
  });
}

void USBNamConvertThread::runCapture(const CaptureRequest& request) {
  ZrFileLog& log = ZrFileLog::instance();
  const CaptureVariant& variant = request.variant;
  log.Log("NamConvertThread-----");
  if (variant.logSteps)
    log.Log("[NAM] convertType=" + juce::String(request.convertType) + " namPath=" + request.namPath);
  Control control(*this, request);
  juce::String failure;
  try {
    // Any convertType other than 1 fills the result buffer instead of writing a clone file.
    if (request.convertType == 1)
      namConverter(request.inputWavPath, request.outputWavPath, request.namPath, request.cloneFilePath, control,
                   variant);
    else
      namConverterCloData(request.inputWavPath, request.outputWavPath, request.namPath, request.resultBuffer,
                          control, variant);
  } catch (const std::exception& e) {
    failure = "[NAM] FATAL NamConvertThread exception: " + textFromOutside(e.what());
  } catch (...) {
    failure = "[NAM] FATAL NamConvertThread unknown exception";
  }
  // Before the end is reported: the caller may start the next capture then.
  removeCaptureFiles();
  // A failure is always logged but posted only when the capture was not stopped, since postLocked
  // tests stopped_.
  if (failure.isNotEmpty()) {
    log.Log(failure);
    std::lock_guard lock(mutex_);
    postLocked(request, kKindFailed, 0, 0);
    return;
  }
  std::lock_guard lock(mutex_);
  // A stopped capture ends silently, with no success log and no finished report.
  if (stopped_) return;
  if (variant.logSteps)
    log.Log(request.convertType == 1 ? "[NAM] convertType=1 completed OK" : "[NAM] convertType=2 completed OK");
  postLocked(request, kKindFinished, 0, 0);
}

}  // namespace zr
