#pragma once
// The boot update of one device: the boot parts of an image (ZrBoot.h) sent
// as info, blocks and end message per part over the chunked protocol, one
// chunk per tick of the device's timer 1 (33 ms), each message acknowledged
// by the device before the next one goes out.
//
// Seams: a sender of one chunk of a ZrMIDIMessage (the device's
// sendMessage), a progress callback (status 1 block about to go out, 0
// complete, -1 refused, failed or not started; values status, a, b, c with
// c = 1), the device's timer 1 (the device forwards its tick to timerTick),
// and the device's update state (0 idle, 1 boot update, 2 old-protocol
// update), which this updater sets to 1 for as long as it runs.
//
// The load step reads the image on a thread of its own (4 MB stack; the
// image is read on a 16 MB one) and hands the jobs to the scheduler thread
// through a lifeline, so a shut-down updater never starts. Where the host
// drives the library (ZrFlavour) startNow reads the image on the calling
// thread instead and hands the jobs over before it returns.
//
// Thread safety:
// - start, startNow and waitForLoadStep: any thread.
// - timerTick: the scheduler's thread (or a host driving timer 1).
// - handleACK: the MIDI input thread.
// - shutdown and the destructor: any thread but the updater's callbacks.
// One lock guards the jobs and their steps; chunks are sent under it (so an
// acknowledgement is never taken before its message is complete), reports
// after it is released.

#include "link/ZrBoot.h"
#include "link/ZrDeviceConstants.h"
#include "link/ZrLoadStep.h"
#include "link/ZrMIDIMessage.h"
#include "link/ZrMultiTimer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zr {

class ZrBootUpdater {
public:
  static constexpr int kTimerId = 1;
  static constexpr int kTimerIntervalMs = 33;
  // Ticks a message waits for its acknowledgement (6.6 s). An info or end
  // message then goes out once more and a second wait as long ends the
  // update; a block's wait ends it at once.
  static constexpr int kAckTimeoutTicks = 200;

  using MessageSender = std::function<int(ZrMIDIMessage& message)>;  // SEND_* code
  using ProgressCallback = std::function<void(int status, int a, int b, int c)>;

  ZrBootUpdater(ZrScheduler& scheduler, ZrMultiTimer& timers, std::atomic<int>& updateState, MessageSender sender,
                ProgressCallback progress);
  ~ZrBootUpdater();

  ZrBootUpdater(const ZrBootUpdater&) = delete;
  ZrBootUpdater& operator=(const ZrBootUpdater&) = delete;

  // Starts the load step for `file` (which the caller found to be a file).
  // -1 when an old-protocol update runs or after shutdown, else 0; a file
  // that turns out unusable or without boot parts is reported as -1 later.
  int start(const juce::File& file);
  void waitForLoadStep();
  // Reads `file` on the calling thread and starts (or restarts) the update
  // with its boot parts: -4 when it runs; -2 when the file is not a valid
  // plain "FRMW" image; -1 when an old-protocol update runs, the image has
  // no boot parts (nothing is queued then) or after shutdown.
  int startNow(const juce::File& file);
  static constexpr int kStartedNow = -4;

  void timerTick();
  void handleACK(std::uint16_t code, std::uint16_t status);

  // For the device's stop: the update ends without a report, timer 1 stops
  // and no load step hands anything over any more.
  void shutdown();

  // Job steps.
  enum JobStep : int { InfoDue = 0, InfoSent = 1, BlockDue = -1, BlockSending = 2, BlockSent = 3 };

  struct Status {
    bool running = false;
    std::size_t jobsLeft = 0;
    int jobStep = InfoDue;
    bool jobFinished = false;
    bool endSent = false;
    int blocksSent = 0;
    int blocksTotal = 0;
  };
  Status status() const;

private:
  struct Job {
    BootJob boot;
    int jobStep = InfoDue;
    bool jobFinished = false;
    std::optional<ZrMIDIMessage> sending;
    int waitTicks = 0;   // ticks waiting for the acknowledgement
    bool resent = false; // the awaited info or end already went out twice
  };
  struct Report {
    int status, a, b, c;
  };

  void loadStep(std::uint64_t generation, const juce::File& file);
  // True when the jobs were taken and timer 1 started.
  bool handOver(std::uint64_t generation, std::vector<BootJob> jobs, int totalBlocks);
  static int blockCount(const std::vector<BootJob>& jobs);
  void report(const std::vector<Report>& reports);
  void reportFailure();

  // Under mutex_.
  void endLocked(int status, std::vector<Report>& out);
  int sendLocked(ZrMIDIMessage& message);
  bool waitedTooLongLocked(Job& job, std::vector<Report>& out);
  void acceptedLocked(Job& job);

  ZrMultiTimer& timers_;
  std::atomic<int>& updateState_;
  MessageSender sender_;
  ProgressCallback progress_;
  ZrLoadStep loadStep_;

  mutable std::mutex mutex_;
  std::uint64_t generation_ = 0;
  bool running_ = false;
  std::deque<Job> bootJobs_;
  int bootBlocksSent_ = 0;
  int bootBlocksTotal_ = 0;
  bool bootEndSent_ = false;
};

}  // namespace zr
