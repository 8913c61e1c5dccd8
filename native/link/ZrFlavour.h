#pragma once
// How the library is driven on its platform: the one policy object behind
// every difference between the builds.
//
// - Self-timed (Linux, macOS): the library's own message thread runs its
//   timers and asynchronous calls; firmware files are read on load threads
//   and their errors arrive as process messages; a disconnected device is
//   released 200 ms later.
// - Host-driven (Windows): nothing runs unless the host calls timerCallback.
//   Id 0 is one tick of a device's queue pump (no timer 0), 1 and 2 tick its
//   updaters, 9 runs one due timer tick or task of the library
//   (HostDrivenScheduler) and dispatches one pending message of the
//   platform. Firmware and boot files are read and checked while the start
//   call waits, and a disconnected device is deleted at once.
//
// The platform's flavour is chosen at library start; tests install another
// with Scoped, created before ZrLibraryRuntime::ScopedSeams and ended after
// it (no device may live across a change of flavour).
//
// Thread safety: current() from any thread; a flavour never changes.

namespace zr {

class ZrFlavour {
public:
  enum class Timing { SelfTimed, HostDriven };

  // What the platform's message loop offers the library; no-ops by default.
  struct PlatformMessages {
    // Creates the message manager (on the calling thread) when missing.
    void (*ensureMessageManager)() = nullptr;
    // The same, then dispatches at most one pending message of the calling
    // thread without waiting.
    void (*dispatchOne)() = nullptr;
  };

  // The timerCallback id that runs the library's own timers and messages.
  static constexpr int kHostTickId = 9;

  constexpr explicit ZrFlavour(Timing timing) : timing_(timing) {}
  constexpr ZrFlavour(Timing timing, PlatformMessages messages) : timing_(timing), messages_(messages) {}

  static const ZrFlavour& current();
  // The flavour this build uses on its platform.
  static const ZrFlavour& platform();

  bool hostDriven() const { return timing_ == Timing::HostDriven; }
  void ensureMessageManager() const {
    if (messages_.ensureMessageManager != nullptr) messages_.ensureMessageManager();
  }
  void dispatchOneMessage() const {
    if (messages_.dispatchOne != nullptr) messages_.dispatchOne();
  }

  // Installs `flavour` as current() while it lives.
  class Scoped {
  public:
    explicit Scoped(const ZrFlavour& flavour);
    ~Scoped();
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

  private:
    const ZrFlavour* previous_;
  };

private:
  Timing timing_;
  PlatformMessages messages_{};
};

}  // namespace zr
