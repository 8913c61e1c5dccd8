#pragma once
// The old-protocol firmware updater of one device. While it runs the device
// speaks only the short old-protocol messages (OldProtocolFrames.h), one at
// a time, each answered: device query, location, header, version check, data
// frames, section end, per section; then the MCU id request and the jump.
//
// Seams: frames leave through a sink (the device's output), progress through
// a callback (status 1 progress, 0 done, -1 failed; values status,
// frames done, total frames, 2), time through timer 2 on a scheduler. The
// device gets 200 ms after every version check before the updater sends or
// takes anything more: the rest of that step runs as a scheduler task and
// messages arriving meanwhile wait for it, so no thread sleeps. The task
// then handles the waiting messages in arrival order, and messages arriving
// while it does so wait behind them. The load step
// reads and encodes the image on a thread of its own (4 MB stack) and hands
// over to the scheduler thread through a lifeline, so a shut-down updater
// never starts again.
//
// Where the host drives the library (ZrFlavour) the update starts with
// startNow instead: the image is read, checked and encoded on the calling
// thread, and the version check goes out before it returns. Timer 2 is then
// the host's (timerCallback id 2), and a version check's pause ends at the
// first tick at or after its due time rather than by a scheduler task.
//
// Thread safety:
// - startLoad, startNow, setProgressCallback, setDeviceVersions, reset, status and
//   waitForLoadStep: any thread.
// - handleMessage: the MIDI input thread (one message at a time). Messages
//   held during a version check's pause are handled on the scheduler's
//   thread, by the task that ends the pause; the input thread only queues
//   behind them until then.
// - timerCallback: the scheduler's thread, or a host driving timer 2.
// - shutdown and the destructor: any thread but the updater's own callbacks.
// One lock guards the update state; frames and reports go out after it is
// released, so sinks and callbacks may take locks of their own.

#include "link/FirmwareImage.h"
#include "link/ZrLoadStep.h"
#include "link/ZrMultiTimer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace zr {

class ZrFirmware final : public ZrMultiTimer {
public:
  static constexpr int kTimerId = 2;
  static constexpr int kTimerIntervalMs = 33;
  // Ticks without a usable answer (query) or without any message (later
  // steps) before the update fails: 3.3 s.
  static constexpr int kTimeoutTicks = 100;
  static constexpr int kQueryEveryTicks = 10;
  static constexpr int kVersionCheckPauseMs = 200;
  // A data frame refused this many times more than once ends the update.
  static constexpr int kMaxFrameResends = 5;
  static constexpr int kProgressKind = 2;

  enum Step : int {
    Querying = 0,
    LocationSent = 1,
    HeaderSent = 2,
    DataSent = 3,
    SectionEndSent = 4,
    McuIdRequested = 5,
    JumpSent = 7,
    Idle = 9,
  };

  // True when the frame reached the output.
  using FrameSink = std::function<bool(std::span<const std::uint8_t> frame)>;
  using ProgressCallback = std::function<void(int status, int a, int b, int c)>;

  // How a version check's pause ends: by a scheduler task, or at the first
  // timer-2 tick at or after its due time.
  enum class Pauses { Scheduled, EndOnTimerTick };

  ZrFirmware(ZrScheduler& scheduler, FrameSink output, Pauses pauses = Pauses::Scheduled);
  ~ZrFirmware() override;

  void setProgressCallback(ProgressCallback callback);

  // Starts the load step for `file` (which the caller found to be a file);
  // a running update is started again. False after shutdown.
  bool startLoad(const juce::File& file);
  // Returns once the last started load step has ended.
  void waitForLoadStep();
  // Reads, checks and encodes `file` on the calling thread, then starts the
  // update with a version check; a running update is started again. 0;
  // -2 when the file is not a valid plain "FRMW" image (a running update
  // goes on); -1 after shutdown. Starts no timer.
  int startNow(const juce::File& file);

  void handleMessage(std::span<const std::uint8_t> message);
  void timerCallback(int id) override;

  // Ends an update: idle, report -1 when one was running, encoded sections
  // dropped; timer 2 stops at its next tick.
  void reset();
  // For the device's stop: no update and no timer from now on, and no load
  // step hands anything over any more.
  void shutdown();

  // A direct frame of the device ("KQ-9" header at bytes 1..7).
  static bool isSyncMessage(std::span<const std::uint8_t> message);

  // Versions reported for the device by the boot check.
  void setDeviceVersions(const std::array<std::int32_t, 8>& versions);
  std::array<std::int32_t, 8> deviceVersions() const;

  struct Status {
    int step = Idle;
    int sectionKind = 0;
    std::uint16_t frameDataSize = 0;
    std::uint32_t frameIndex = 0;
    std::uint32_t framesDone = 0;
    std::uint32_t totalFrames = 0;
    bool fromContainer = false;
  };
  Status status() const;

private:
  struct Action;
  using Actions = std::vector<Action>;

  struct Encoded {
    FirmwareHeader header;
    bool fromContainer = false;
    std::array<std::vector<std::uint8_t>, 4> sections;
    std::array<std::uint32_t, 4> sizes{};
  };
  static Encoded encode(const FirmwareImage& image);

  void loadStep(std::uint64_t generation, const juce::File& file);
  void perform(Actions& actions);
  // A pause that ends at a timer tick: ends it when due. False while it
  // lasts (the tick has nothing more to do).
  bool endDuePause();
  void resume(std::uint64_t pause, Actions actions);

  // Everything below runs under mutex_.
  void beginLocked(Encoded encoded);
  void takeMessageLocked(std::span<const std::uint8_t> message, Actions& out);
  void resetLocked(Actions& out);
  void sendHeaderLocked(Actions& out);
  void sendDataLocked(Actions& out);
  void sendLocationLocked(int kind, Actions& out);
  void reportLocked(int status, Actions& out) const;
  std::uint32_t totalFramesLocked() const;
  std::uint32_t framesBeforeLocked(std::size_t kindIndex) const;
  int kindIndexLocked() const;

  FrameSink output_;
  const Pauses pauseEnd_;
  ZrLoadStep loadStep_{scheduler(), "FirmwareLoad"};

  mutable std::mutex mutex_;
  ProgressCallback progressCallback_;
  std::uint64_t generation_ = 0;
  int sectionKind_ = 0;
  int locationKind_ = 0;  // the kind of the location last sent
  int updateStep_ = Idle;
  int replyTicks_ = 0;
  int queryTicks_ = 0;
  int frameResends_ = 0;
  // A version check's pause: its number (0 none), and the device's messages
  // that arrived during it.
  std::uint64_t pausedBy_ = 0;
  std::uint64_t pauses_ = 0;
  std::deque<std::vector<std::uint8_t>> held_;
  // A pause that ends at a timer tick: when, and what it holds back.
  std::int64_t pauseDueMs_ = 0;
  std::shared_ptr<Actions> pausedActions_;
  std::uint16_t frameDataSize_ = 0;
  std::array<std::uint32_t, 4> sectionFrames_{};
  std::array<std::uint32_t, 4> sectionSizes_{};
  std::uint32_t framesDone_ = 0;
  std::uint32_t frameIndex_ = 0;
  std::array<std::vector<std::uint8_t>, 4> encodedSections_;
  std::array<std::int32_t, 8> deviceVersions_{};
  FirmwareHeader imageHeader_;
  bool fromContainer_ = false;
};

}  // namespace zr
