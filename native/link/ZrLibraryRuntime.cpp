/*
 * Builds the process-wide runtime lazily. The manager reaches the scheduler and the MIDI backend
 * only through callbacks into this object, which creates each on first use under one mutex or
 * returns the overrides that ScopedSeams set. At teardown every device is disconnected before the
 * scheduler and the backend are released.
 */
#include "link/ZrLibraryRuntime.h"

#include "link/HostDrivenScheduler.h"
#include "link/LibraryMessageThread.h"
#include "link/MessageThreadScheduler.h"
#include "link/MidiBackendChoice.h"
#include "link/ZrFileLog.h"
#include "link/ZrFlavour.h"

namespace zr {

ZrLibraryRuntime& ZrLibraryRuntime::instance() {
  static ZrLibraryRuntime runtime;
  return runtime;
}

ZrLibraryRuntime::ZrLibraryRuntime()
    : manager_([this]() -> ZrMidiBackend& { return midiBackend(); },
               [this]() -> ZrScheduler& { return scheduler(); }) {
  // What the unload below relies on must outlive the runtime, so it is
  // created first: devices stopped at unload still log, and the message
  // thread ends through JUCE's shutdown list.
  ZrFileLog::instance();
  LibraryMessageThread::prepareOwner();
}

ZrLibraryRuntime::~ZrLibraryRuntime() {
  // Devices go first, while the scheduler and backend they use still exist.
  manager_.disconnectAll();
  // Deletions still waiting on the message thread happen as it ends.
  std::unique_ptr<MessageThreadScheduler> messageThread;
  std::unique_ptr<HostDrivenScheduler> hostScheduler;
  std::unique_ptr<ZrMidiBackend> backend;
  {
    std::lock_guard lock(mutex_);
    messageThread = std::move(messageThread_);
    hostScheduler = std::move(hostScheduler_);
    backend = std::move(backend_);
  }
  // Destroyed only after the lock is released, so their teardown never runs while mutex_ is held.
  messageThread.reset();
  hostScheduler.reset();
  backend.reset();
}

ZrScheduler& ZrLibraryRuntime::scheduler() {
  std::lock_guard lock(mutex_);
  if (schedulerOverride_ != nullptr) return *schedulerOverride_;
  // The flavour is read on each call; each kind of scheduler is created once and then kept.
  if (ZrFlavour::current().hostDriven()) {
    if (hostScheduler_ == nullptr) hostScheduler_ = std::make_unique<HostDrivenScheduler>();
    return *hostScheduler_;
  }
  if (messageThread_ == nullptr) messageThread_ = std::make_unique<MessageThreadScheduler>();
  return *messageThread_;
}

ZrMIDIManager& ZrLibraryRuntime::manager() {
  // Only the first call in the process dispatches a message; with the self-timed platform flavour
  // that does nothing.
  std::call_once(managerUsed_, [] { ZrFlavour::current().dispatchOneMessage(); });
  return manager_;
}

void ZrLibraryRuntime::hostTick() {
  const ZrFlavour& flavour = ZrFlavour::current();
  if (!flavour.hostDriven()) return;
  // One id-9 call runs one due task and then one platform message, in that order.
  scheduler().runOneDue();
  flavour.dispatchOneMessage();
}

ZrMidiBackend& ZrLibraryRuntime::midiBackend() {
  std::lock_guard lock(mutex_);
  if (backendOverride_ != nullptr) return *backendOverride_;
  if (backend_ == nullptr) backend_ = makeMidiBackendFromEnvironment();
  return *backend_;
}

ZrLibraryRuntime::ScopedSeams::ScopedSeams(ZrScheduler& scheduler, ZrMidiBackend& backend) {
  auto& runtime = instance();
  std::lock_guard lock(runtime.mutex_);
  runtime.schedulerOverride_ = &scheduler;
  runtime.backendOverride_ = &backend;
}

ZrLibraryRuntime::ScopedSeams::~ScopedSeams() {
  auto& runtime = instance();
  // Disconnects outside the lock and before the overrides are cleared, so devices stop on the
  // test's scheduler and backend. The manager may ask for scheduler() or midiBackend(), and both
  // take this lock.
  runtime.manager_.disconnectAll();
  std::lock_guard lock(runtime.mutex_);
  runtime.schedulerOverride_ = nullptr;
  runtime.backendOverride_ = nullptr;
}

}  // namespace zr
