/*
 * Runs a boot update as a state machine driven by timer 1. Acknowledgements from handleACK advance
 * it. The front job goes info, then for each block due, sending and sent, then end. Its end
 * acknowledgement pops it and the next part begins. start (through the load step) and startNow
 * both end in handOver; a generation counter lets only the newest request install its jobs. All
 * state lives under mutex_; reports are gathered in a vector and delivered after the lock is
 * released. handOver claims the shared update state from idle to boot; endLocked and shutdown
 * return it to idle.
 */
#include "link/ZrBootUpdater.h"

#include "link/ZrFileLog.h"

namespace zr {

namespace {

ZrMIDIMessage bootMessage(std::uint32_t address, std::span<const std::uint8_t> body) {
  // Boot bodies are at most 1026 bytes: they always fit a chunk header.
  return ZrMIDIMessage::make(address, body, boot::kMessageType, false).value();
}

}  // namespace

ZrBootUpdater::ZrBootUpdater(ZrScheduler& scheduler, ZrMultiTimer& timers, std::atomic<int>& updateState,
                             MessageSender sender, ProgressCallback progress)
    : timers_(timers),
      updateState_(updateState),
      sender_(std::move(sender)),
      progress_(std::move(progress)),
      loadStep_(scheduler, "BootLoad") {}

ZrBootUpdater::~ZrBootUpdater() { shutdown(); }

int ZrBootUpdater::start(const juce::File& file) {
  if (loadStep_.isShutDown())
    return -1;
  // This is only an early refusal; handOver repeats the check with an atomic exchange, because the
  // state can change while the image loads.
  if (updateState_.load() == kUpdateOldProtocol) {
    ZrFileLog::instance().Log("boot update refused: a firmware update is running");
    return -1;
  }
  const bool started = loadStep_.start([&]() -> std::function<void()> {
    std::lock_guard lock(mutex_);
    // The generation is raised under the lock, so a later start or startNow makes this load step's
    // handOver return without effect.
    const std::uint64_t generation = ++generation_;
    return [this, generation, file] { loadStep(generation, file); };
  });
  return started ? 0 : -1;
}

void ZrBootUpdater::waitForLoadStep() { loadStep_.wait(); }

void ZrBootUpdater::loadStep(std::uint64_t generation, const juce::File& file) {
  // A superseded or shut-down load reports no failure, so it cannot send -1 on behalf of a newer
  // update.
  const auto current = [&] {
    std::lock_guard lock(mutex_);
    return generation == generation_ && !loadStep_.isShutDown();
  };
  std::optional<FirmwareImage> image;
  ZrWorkerThread::runAndWait("BootConvert", kConversionThreadStack, [&] {
    if (auto loaded = loadFirmwareImage(file))
      image = std::move(loaded.value());
  });
  if (!image) {
    ZrFileLog::instance().Log("boot update: " + file.getFullPathName() + " is not a usable firmware file");
    if (current())
      reportFailure();
    return;
  }
  // The closure below holds the jobs through a shared pointer, so copying it does not copy the
  // blocks; handOver then moves them out.
  auto jobs = std::make_shared<std::vector<BootJob>>(makeBootJobs(*image));
  if (jobs->empty()) {
    ZrFileLog::instance().Log("boot update: " + file.getFullPathName() + " has no boot parts");
    if (current())
      reportFailure();
    return;
  }
  const int totalBlocks = blockCount(*jobs);
  // The handover runs through loadStep_ on the scheduler's thread; after shutdown it does not run.
  loadStep_.callAfter(0, [this, generation, jobs, totalBlocks] { handOver(generation, std::move(*jobs), totalBlocks); });
}

// Parts of 3 and 2 blocks give 5, the total the progress reports count against.
int ZrBootUpdater::blockCount(const std::vector<BootJob>& jobs) {
  int total = 0;
  for (const auto& job : jobs)
    total += job.info.blockCount;
  return total;
}

int ZrBootUpdater::startNow(const juce::File& file) {
  if (loadStep_.isShutDown())
    return -1;
  // PlainOnly refuses containers; that failure, like any other load failure, gives -2 before the
  // state is checked.
  const auto image = loadFirmwareImage(file, FirmwareLayouts::PlainOnly);
  if (!image)
    return -2;
  if (updateState_.load() == kUpdateOldProtocol) {
    ZrFileLog::instance().Log("boot update refused: a firmware update is running");
    return -1;
  }
  auto jobs = makeBootJobs(image.value());
  if (jobs.empty()) {
    ZrFileLog::instance().Log("boot update: " + file.getFullPathName() + " has no boot parts");
    return -1;
  }
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    generation = ++generation_;  // a load step still under way is dropped
  }
  const int totalBlocks = blockCount(jobs);
  return handOver(generation, std::move(jobs), totalBlocks) ? kStartedNow : -1;
}

bool ZrBootUpdater::handOver(std::uint64_t generation, std::vector<BootJob> jobs, int totalBlocks) {
  std::vector<Report> reports;
  bool startTimer = false;
  {
    std::lock_guard lock(mutex_);
    // A stale generation or shutdown changes nothing and reports nothing.
    if (generation != generation_ || loadStep_.isShutDown())
      return false;
    // Jobs of an earlier, refused or replaced update are never sent.
    bootJobs_.clear();
    bootEndSent_ = false;
    bootBlocksSent_ = 0;
    bootBlocksTotal_ = totalBlocks;
    int expected = kUpdateIdle;
    // The exchange fails and rewrites expected with the current state. If that state is already
    // boot, this request restarts the running boot update; if it is the old-protocol update, the
    // request is refused with a -1 report.
    if (!updateState_.compare_exchange_strong(expected, kUpdateBoot) && expected != kUpdateBoot) {
      ZrFileLog::instance().Log("boot update dropped: a firmware update is running");
      running_ = false;
      reports.push_back({-1, 0, 0, boot::kProgressKind});
    } else {
      for (auto& job : jobs) {
        bootJobs_.emplace_back();
        bootJobs_.back().boot = std::move(job);
      }
      running_ = true;
      startTimer = true;
    }
  }
  // The timer is started after the lock is released, like the reports.
  if (startTimer)
    timers_.startTimer(kTimerId, kTimerIntervalMs);
  report(reports);
  return startTimer;
}

void ZrBootUpdater::timerTick() {
  std::vector<Report> out;
  bool stop = false;
  {
    std::lock_guard lock(mutex_);
    // If something else moved the update state away from boot, the update stops without a report.
    if (running_ && updateState_.load() != kUpdateBoot)
      running_ = false;
    if (!running_) {
      stop = true;
    } else if (bootJobs_.empty()) {
      // Every job's end was acknowledged, so 0 (complete) is reported and the state returns to
      // idle.
      endLocked(0, out);
      stop = true;
    } else {
      Job& job = bootJobs_.front();
      if (job.jobFinished) {
        if (!bootEndSent_) {
          bootEndSent_ = true;
          job.waitTicks = 0;
          auto end = bootMessage(boot::kEndAddress, job.boot.endBody());
          sendLocked(end);
        } else if (waitedTooLongLocked(job, out)) {
          bootEndSent_ = false;  // the end goes out again on the next tick
        }
      } else {
        switch (job.jobStep) {
          case InfoDue: {
            job.jobStep = InfoSent;
            job.waitTicks = 0;
            const auto body = job.boot.info.getSendValues();
            auto info = bootMessage(boot::kInfoAddress, body);
            sendLocked(info);
            break;
          }
          case InfoSent:
            if (waitedTooLongLocked(job, out))
              job.jobStep = InfoDue;
            break;
          case BlockDue:
            if (!job.boot.records.empty()) {
              job.sending = bootMessage(boot::kBlockAddress, job.boot.records.front().getSendValues());
              job.boot.records.pop_front();
              job.jobStep = BlockSending;
              job.waitTicks = 0;
              // Any result other than SEND_LAST_CHUNK leaves the step at BlockSending, so the next
              // tick sends the next chunk; this gives one chunk per tick.
              if (sendLocked(*job.sending) == SEND_LAST_CHUNK)
                job.jobStep = BlockSent;
              // The report carries the index before the increment, so the first block is reported
              // as 0 of the total.
              out.push_back({1, bootBlocksSent_, bootBlocksTotal_, boot::kProgressKind});
              ++bootBlocksSent_;
            }
            break;
          case BlockSending:
            if (job.sending && sendLocked(*job.sending) == SEND_LAST_CHUNK)
              job.jobStep = BlockSent;
            break;
          case BlockSent:
            // Blocks carry no number: sent again after a lost acknowledgement,
            // a block the device did take would be written twice.
            if (job.waitTicks++ >= kAckTimeoutTicks) {
              ZrFileLog::instance().Log("boot update: block " + juce::String(bootBlocksSent_ - 1) +
                                        " was not acknowledged");
              endLocked(-1, out);
            }
            break;
          default:
            break;
        }
      }
      // endLocked may have run during this tick; the timer then stops.
      stop = !running_;
    }
  }
  if (stop)
    timers_.stopTimer(kTimerId);
  report(out);
}

void ZrBootUpdater::handleACK(std::uint16_t code, std::uint16_t status) {
  std::vector<Report> out;
  {
    std::lock_guard lock(mutex_);
    if (!running_ || bootJobs_.empty())
      return;
    Job& job = bootJobs_.front();
    // Any status other than accepted ends the whole update, whatever the code.
    if (status != boot::kStatusAccepted) {
      ZrFileLog::instance().Log("boot update refused by the device, code " + juce::String(code) + " status " +
                                juce::String(status));
      endLocked(-1, out);
    } else if (code == boot::kAckInfo) {
      // An acknowledgement that does not match the current step (late or repeated) is ignored.
      if (!job.jobFinished && job.jobStep == InfoSent)
        acceptedLocked(job);
    } else if (code == boot::kAckBlock) {
      if (!job.jobFinished && job.jobStep == BlockSent)
        acceptedLocked(job);
    } else if (code == boot::kAckEnd) {
      if (job.jobFinished && bootEndSent_) {
        // Popping starts the next part: its Job starts at InfoDue, so the next tick sends its
        // info, or reports completion when none is left.
        bootJobs_.pop_front();
        bootEndSent_ = false;
      }
    }
  }
  report(out);
}

void ZrBootUpdater::shutdown() {
  // The load step is shut down first, so a pending handover cannot install jobs after they are
  // cleared.
  loadStep_.shutdown();
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    bootJobs_.clear();
    bootEndSent_ = false;
    int expected = kUpdateBoot;
    // The state is reset only if it is still boot; an old-protocol update's state is left alone.
    updateState_.compare_exchange_strong(expected, kUpdateIdle);
  }
  timers_.stopTimer(kTimerId);
}

ZrBootUpdater::Status ZrBootUpdater::status() const {
  std::lock_guard lock(mutex_);
  Status s;
  s.running = running_;
  s.jobsLeft = bootJobs_.size();
  if (!bootJobs_.empty()) {
    s.jobStep = bootJobs_.front().jobStep;
    s.jobFinished = bootJobs_.front().jobFinished;
  }
  s.endSent = bootEndSent_;
  s.blocksSent = bootBlocksSent_;
  s.blocksTotal = bootBlocksTotal_;
  return s;
}

void ZrBootUpdater::report(const std::vector<Report>& reports) {
  // Without a callback the reports are dropped.
  if (!progress_)
    return;
  for (const auto& r : reports)
    progress_(r.status, r.a, r.b, r.c);
}

void ZrBootUpdater::reportFailure() { report({{-1, 0, 0, boot::kProgressKind}}); }

// ---- under mutex_ ------------------------------------------------------------

void ZrBootUpdater::endLocked(int status, std::vector<Report>& out) {
  running_ = false;
  bootJobs_.clear();
  bootEndSent_ = false;
  int expected = kUpdateBoot;
  updateState_.compare_exchange_strong(expected, kUpdateIdle);
  out.push_back({status, 0, 0, boot::kProgressKind});
}

// A missing sender gives SEND_NOT_POSSIBLE, which is not SEND_LAST_CHUNK, so a block stays at
// BlockSending until its wait runs out.
int ZrBootUpdater::sendLocked(ZrMIDIMessage& message) { return sender_ ? sender_(message) : SEND_NOT_POSSIBLE; }

bool ZrBootUpdater::waitedTooLongLocked(Job& job, std::vector<Report>& out) {
  // Returns false until waitTicks has counted kAckTimeoutTicks ticks since the last reset.
  if (job.waitTicks++ < kAckTimeoutTicks)
    return false;
  if (job.resent) {
    ZrFileLog::instance().Log("boot update: no acknowledgement from the device");
    endLocked(-1, out);
    // The second timeout ends the update; false tells the caller not to send again.
    return false;
  }
  job.resent = true;
  job.waitTicks = 0;
  return true;
}

void ZrBootUpdater::acceptedLocked(Job& job) {
  job.waitTicks = 0;
  job.resent = false;
  job.sending.reset();
  // A job's records are never empty at its info acknowledgement, because empty parts give no job;
  // so finishing always follows the last block's acknowledgement.
  if (job.boot.records.empty())
    job.jobFinished = true;
  else
    job.jobStep = BlockDue;
}

}  // namespace zr
