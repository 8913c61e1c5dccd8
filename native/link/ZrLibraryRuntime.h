#pragma once
// What the library keeps per process for the device link: the MIDI ports in
// use, the scheduler of its timers (self-timed flavour: its own JUCE message
// thread, started on first use; host-driven: a HostDrivenScheduler that the
// host's timerCallback id 9 runs) and the device manager. Destroyed at unload: every
// device is stopped and released, then the message thread is stopped and
// joined.
//
// Thread safety: every member may be called from any thread.
// ScopedSeams is for tests: create it before any device of the test and end
// it after the test's last call.

#include "link/MidiPortSeam.h"
#include "link/ZrMIDIManager.h"
#include "link/ZrScheduler.h"

#include <memory>
#include <mutex>

namespace zr {

class HostDrivenScheduler;
class MessageThreadScheduler;

class ZrLibraryRuntime {
public:
  static ZrLibraryRuntime& instance();

  ZrScheduler& scheduler();
  ZrMidiBackend& midiBackend();
  // The first use gives a host-driven library's platform messages a turn.
  ZrMIDIManager& manager();

  // The host's timerCallback with id 9: one due timer tick or task of the
  // library, then one pending message of the platform. Nothing in the
  // self-timed flavour.
  void hostTick();

  // Replaces the scheduler and the MIDI ports while it lives; at its end
  // every device still listed is stopped and released.
  class ScopedSeams {
  public:
    ScopedSeams(ZrScheduler& scheduler, ZrMidiBackend& backend);
    ~ScopedSeams();
    ScopedSeams(const ScopedSeams&) = delete;
    ScopedSeams& operator=(const ScopedSeams&) = delete;
  };

  ZrLibraryRuntime(const ZrLibraryRuntime&) = delete;
  ZrLibraryRuntime& operator=(const ZrLibraryRuntime&) = delete;

private:
  ZrLibraryRuntime();
  ~ZrLibraryRuntime();

  std::mutex mutex_;
  ZrScheduler* schedulerOverride_ = nullptr;
  ZrMidiBackend* backendOverride_ = nullptr;
  std::unique_ptr<MessageThreadScheduler> messageThread_;
  std::unique_ptr<HostDrivenScheduler> hostScheduler_;
  std::once_flag managerUsed_;
  std::unique_ptr<ZrMidiBackend> backend_;
  ZrMIDIManager manager_;
};

}  // namespace zr
