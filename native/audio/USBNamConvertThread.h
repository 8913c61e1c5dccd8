#pragma once
// The capture thread ("NamConvertThread"): runs one clone capture at a time
// (audio/NamCapture.h) and reports it on the message port of the device that
// asked for it, as process messages [2, context, device, kind, a, b, 111]:
// kind 2 progress (block, blocks) and (-1, -1) once the block is delivered,
// 3 finished, 4 failed (the reason goes to the log).
//
// How the reports travel is the request's variant (audio/CaptureVariant.h):
// posted at once from the capture thread to the port and context copied at
// the request (nothing while either is 0); or handed to the library's
// scheduler, whose task gives them to the process callback of the device
// the handle names when it runs (a host-driven library runs it inside the
// host's timerCallback id 9). There nothing is handed over without a device,
// and a report whose device is gone by then is dropped.
//
// A capture that is stopped posts nothing more and no longer writes its
// result buffer or the caller's files: its posts and its deliveries test the
// stop under the same lock that stop() takes, and the stop ends the lifeline
// of its reports still waiting in the scheduler. Every capture, however it
// ends, removes its working files from the cache folder before it reports
// its end. A start is refused while a capture runs
// that was not stopped; one that comes while a stopped capture is still
// finishing is kept and runs after it. Nothing here waits for a capture but the
// destructor, which stops the running one and joins the thread.
//
// Thread safety: start() and stop() may be called from any thread; the
// captures run on the object's own thread, started on the first start().

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "audio/CaptureVariant.h"
#include "audio/NamCapture.h"
#include "link/ZrLifeline.h"

namespace zr {

struct CaptureRequest {
  std::int64_t port = 0;     // the device's message port at the request; 0 without a device
  std::int64_t context = 0;  // its process context at the request; 0 without a device
  std::uint64_t device = 0;  // the handle, posted as element 2
  juce::String inputWavPath;
  juce::String outputWavPath;
  juce::String namPath;
  juce::String cloneFilePath;             // convertType 1
  std::uint8_t* resultBuffer = nullptr;   // any other convertType; 8840 bytes
  std::int64_t lengthOutAddress = 0;      // kept, never written
  int convertType = 0;
  CaptureVariant variant;                 // the library's flavour at the request
};

class USBNamConvertThread final : private juce::Thread {
public:
  static constexpr std::int32_t kKindProgress = 2;
  static constexpr std::int32_t kKindFinished = 3;
  static constexpr std::int32_t kKindFailed = 4;
  static constexpr std::int32_t kProcessTag = 111;

  // The library's one capture thread (`usbConverThread`), stopped and joined
  // when the library unloads.
  static USBNamConvertThread& instance();

  USBNamConvertThread();
  ~USBNamConvertThread() override;

  // Takes the request unless a capture that was not stopped is running or
  // waiting; `onAccepted` runs first, under the lock, so nothing of the
  // request is seen before it. False, with nothing done, when refused.
  template <typename OnAccepted>
  bool start(CaptureRequest request, OnAccepted&& onAccepted) {
    std::lock_guard lock(mutex_);
    if (busyLocked() || !threadReadyLocked()) return false;
    onAccepted();
    waiting_ = std::move(request);
    changed_.notify_all();
    return true;
  }
  bool start(CaptureRequest request) {
    return start(std::move(request), [] {});
  }

  // Stops the running capture and drops a waiting one. When it returns the
  // capture posts nothing more and no longer touches its result buffer.
  // True when a capture was running (not stopped yet) or waiting.
  bool stop();

  // For tests: waits until no capture runs or waits; whether none does.
  void waitUntilIdle();
  bool idle();

private:
  class Control;

  void run() override;
  void runCapture(const CaptureRequest& request);
  bool busyLocked() const;
  // Starts the thread on first use; false when it cannot be started.
  bool threadReadyLocked();
  // Reports (kind, a, b) unless the running capture was stopped, by the
  // request's route; under the lock.
  void postLocked(const CaptureRequest& request, std::int32_t kind, std::int32_t a, std::int32_t b);
  void handOverLocked(std::uint64_t device, std::int32_t kind, std::int32_t a, std::int32_t b);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<CaptureRequest> waiting_;
  bool running_ = false;  // a capture is on the thread
  bool stopped_ = false;  // the running capture was stopped
  bool exiting_ = false;
  // The running capture's reports handed to the scheduler run while it lives.
  std::shared_ptr<ZrLifeline> reports_ = ZrLifeline::make();
};

}  // namespace zr
