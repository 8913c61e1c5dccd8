/*
 * Runs the old-protocol update as a state machine held under mutex_. startLoad (through the load
 * step) or startNow encodes the image's four sections and calls beginLocked; after that, device
 * messages (takeMessageLocked) and timer ticks (timerCallback) advance updateStep_. Each state
 * change only appends Actions, which perform carries out after the lock is released. A Pause
 * action stops perform and hands the remaining actions to resume, either through a scheduled task
 * or at a tick through endDuePause, while arriving messages wait in held_. generation_ and the
 * pause numbers let late tasks see that their update has ended or started again.
 */
#include "link/ZrFirmware.h"

#include "link/OldProtocolFrames.h"
#include "link/SysExFrame.h"
#include "link/ZrFileLog.h"

#include <algorithm>

namespace zr {

namespace op = old_protocol;

// One effect of a state change, carried out after the state lock is released.
struct ZrFirmware::Action {
  enum class Kind { Send, Pause, Report, StopTimer };
  Kind kind = Kind::Send;
  std::vector<std::uint8_t> frame;
  int pauseMs = 0;
  // The four values handed to the callback; the callback itself is copied when reportLocked runs,
  // so a later setProgressCallback does not change a report already queued.
  std::array<int, 4> report{};
  ProgressCallback callback;

  static Action send(std::vector<std::uint8_t> frame) {
    Action a;
    a.frame = std::move(frame);
    return a;
  }
  static Action pause(int ms) {
    Action a;
    a.kind = Kind::Pause;
    a.pauseMs = ms;
    return a;
  }
  static Action stopTimer() {
    Action a;
    a.kind = Kind::StopTimer;
    return a;
  }
};

namespace {

// Returns the position of `kind` in kSectionKinds, or 4 when it is not one of the four kinds.
std::size_t kindIndexOf(int kind) {
  for (std::size_t i = 0; i < 4; ++i)
    if (op::kSectionKinds[i] == kind)
      return i;
  return 4;
}

// Returns the kind after `kind`. Past the fourth, or for an unknown kind (index 4, and 4 + 1 < 4
// fails), the result is kAllSectionsDone.
int nextKind(int kind) {
  const auto i = kindIndexOf(kind);
  return i + 1 < 4 ? op::kSectionKinds[i + 1] : op::kAllSectionsDone;
}

}  // namespace

ZrFirmware::ZrFirmware(ZrScheduler& scheduler, FrameSink output, Pauses pauses)
    : ZrMultiTimer(scheduler), output_(std::move(output)), pauseEnd_(pauses) {}

// shutdown runs first, so no load step or pause task hands work over; only then do all timers
// stop.
ZrFirmware::~ZrFirmware() {
  shutdown();
  stopAllTimers();
}

void ZrFirmware::setProgressCallback(ProgressCallback callback) {
  std::lock_guard lock(mutex_);
  progressCallback_ = std::move(callback);
}

bool ZrFirmware::startLoad(const juce::File& file) {
  const bool started = loadStep_.start([&]() -> std::function<void()> {
    std::lock_guard lock(mutex_);
    // The generation is raised under the lock, so an earlier load step still reading its file sees
    // that it is no longer current.
    const std::uint64_t generation = ++generation_;
    return [this, generation, file] { loadStep(generation, file); };
  });
  // A refused start that is not due to shutdown ends any running update, which then reports -1.
  if (!started && !loadStep_.isShutDown()) reset();
  return started;
}

void ZrFirmware::waitForLoadStep() { loadStep_.wait(); }

void ZrFirmware::loadStep(std::uint64_t generation, const juce::File& file) {
  ZrFileLog::instance().Log("firmware load " + file.getFullPathName());
  auto image = loadFirmwareImage(file);
  // Checked under the lock before any state is touched, because startLoad, startNow or shutdown
  // may have run while the image was being read.
  const auto current = [&] { return generation == generation_ && !loadStep_.isShutDown(); };
  if (!image) {
    Actions actions;
    {
      std::lock_guard lock(mutex_);
      if (!current())
        return;
      // The update that was to start failed, whatever ran before.
      resetLocked(actions);
      // resetLocked reports only for a running update; when the updater was idle it added nothing,
      // so -1 is reported here and the caller still learns that this load failed.
      if (actions.empty())
        reportLocked(-1, actions);
    }
    perform(actions);
    return;
  }

  // The encoding is done outside the lock, so messages and ticks are not held up while it runs.
  auto encoded = encode(image.value());
  {
    std::lock_guard lock(mutex_);
    if (!current())
      return;
    beginLocked(std::move(encoded));
  }
  ZrFileLog::instance().Log("firmware loaded, starting the update");
  // The timer starts in a later task; that task checks again, because a reset or a newer start may
  // come first, and in that case no timer starts.
  loadStep_.callAfter(0, [this, generation] {
    {
      std::lock_guard lock(mutex_);
      if (generation != generation_ || updateStep_ == Idle)
        return;
    }
    startTimer(kTimerId, kTimerIntervalMs);
  });
}

ZrFirmware::Encoded ZrFirmware::encode(const FirmwareImage& image) {
  Encoded encoded;
  encoded.header = image.header;
  encoded.fromContainer = image.fromContainer;
  // sizes keep the raw byte counts, which give the header and the frame counts; sections keep the
  // encoded SysEx form that dataFrame cuts into frames.
  for (std::size_t i = 0; i < 4; ++i) {
    const auto section = image.section(static_cast<FirmwarePart>(i));
    encoded.sections[i] = op::encodeToSysEx(section);
    encoded.sizes[i] = static_cast<std::uint32_t>(section.size());
  }
  return encoded;
}

int ZrFirmware::startNow(const juce::File& file) {
  if (loadStep_.isShutDown())
    return -1;
  ZrFileLog::instance().Log("firmware load " + file.getFullPathName());
  const auto image = loadFirmwareImage(file, FirmwareLayouts::PlainOnly);
  if (!image)
    return -2;
  auto encoded = encode(image.value());
  Actions actions;
  {
    std::lock_guard lock(mutex_);
    // Checked again under the lock, because shutdown may have happened while the file was being
    // read.
    if (loadStep_.isShutDown())
      return -1;
    ++generation_;  // a load step still under way is dropped
    beginLocked(std::move(encoded));
    // Unlike the load step, the version check goes out at once; the caller's ticks drive timer 2.
    actions.push_back(Action::send(op::versionCheck(imageHeader_)));
    actions.push_back(Action::pause(kVersionCheckPauseMs));
  }
  ZrFileLog::instance().Log("firmware loaded, starting the update");
  perform(actions);
  return 0;
}

void ZrFirmware::handleMessage(std::span<const std::uint8_t> message) {
  if (!op::isOldProtocolMessage(message))
    return;
  Actions actions;
  {
    std::lock_guard lock(mutex_);
    // While a version check's pause lasts, messages are queued for resume instead of being taken
    // now.
    if (pausedBy_ != 0) {
      held_.emplace_back(message.begin(), message.end());
      return;
    }
    takeMessageLocked(message, actions);
  }
  perform(actions);
}

void ZrFirmware::beginLocked(Encoded encoded) {
  imageHeader_ = encoded.header;
  fromContainer_ = encoded.fromContainer;
  encodedSections_ = std::move(encoded.sections);
  sectionSizes_ = encoded.sizes;
  // Frame counts stay 0 until the query answer supplies the frame data size.
  sectionFrames_ = {};
  frameDataSize_ = 0;
  frameIndex_ = 0;
  frameResends_ = 0;
  pausedBy_ = 0;
  pausedActions_.reset();
  held_.clear();
  sectionKind_ = 0;
  locationKind_ = 0;
  updateStep_ = Querying;
  queryTicks_ = 0;
  replyTicks_ = 0;
  framesDone_ = 0;
}

void ZrFirmware::takeMessageLocked(std::span<const std::uint8_t> message, Actions& actions) {
  // Any old-protocol message restarts the reply timeout.
  replyTicks_ = 0;
  const bool ack = op::isAcknowledgement(message);
  switch (updateStep_) {
    case Querying: {
      const auto h = op::queryAnswerFrameDataSize(message);
      if (h == 0)
        break;  // too short, or a size no frame can have: keep asking
      frameDataSize_ = h;
      // Each section's frame count comes from its byte size and the frame data size the device
      // reported.
      for (std::size_t i = 0; i < 4; ++i)
        sectionFrames_[i] = op::frameCountFor(sectionSizes_[i], h);
      sectionKind_ = 0;
      // With sectionKind_ at 0, sendHeaderLocked later begins its search at the position of kind
      // 0.
      sendLocationLocked(0, actions);
      break;
    }
    case LocationSent:
      // Only a NAK at the verdict offset fails; any other reply, including one too short to carry
      // a verdict, counts as acceptance.
      if (message.size() > op::kLocationReplyVerdictOffset &&
          message[op::kLocationReplyVerdictOffset] == op::kNak)
        resetLocked(actions);
      else
        sendHeaderLocked(actions);
      break;
    case HeaderSent:
      if (!ack) {
        resetLocked(actions);
        break;
      }
      // perform stops at the pause, so the first data frame leaves only after the 200 ms.
      actions.push_back(Action::send(op::versionCheck(imageHeader_)));
      actions.push_back(Action::pause(kVersionCheckPauseMs));
      sendDataLocked(actions);
      break;
    case DataSent:
      if (ack) {
        ++frameIndex_;
        replyTicks_ = 0;
        frameResends_ = 0;
        // Counts the frames of the earlier sections plus the frames acknowledged in this one: with
        // sections of 10 and 5 frames, in the second section and with frameIndex_ at 3, this gives
        // 13.
        framesDone_ = framesBeforeLocked(static_cast<std::size_t>(kindIndexLocked())) + frameIndex_;
        sendDataLocked(actions);
      } else if (++frameResends_ > kMaxFrameResends) {
        ZrFileLog::instance().Log("firmware frame refused too often, update ended");
        resetLocked(actions);
      } else {
        replyTicks_ = 1;
        sendDataLocked(actions);
      }
      break;
    case SectionEndSent:
      if (!ack)
        resetLocked(actions);
      else if (sectionKind_ == op::kAllSectionsDone) {
        updateStep_ = McuIdRequested;
        actions.push_back(Action::send(op::mcuIdRequest()));
      } else {
        sendLocationLocked(sectionKind_, actions);
      }
      break;
    case McuIdRequested:
      // Only a reply carrying the MCU id command leads to the jump and the done report; any other
      // reply fails the update.
      if (message.size() > op::kCommandOffset && message[op::kCommandOffset] == op::kCmdMcuId) {
        updateStep_ = JumpSent;
        actions.push_back(Action::send(op::jump()));
        reportLocked(0, actions);
      } else {
        resetLocked(actions);
      }
      break;
    case JumpSent:
      reportLocked(0, actions);
      break;
    default:
      break;
  }
}

bool ZrFirmware::endDuePause() {
  std::uint64_t pause = 0;
  std::shared_ptr<Actions> rest;
  {
    std::lock_guard lock(mutex_);
    if (pausedBy_ == 0 || pausedActions_ == nullptr)
      return true;
    // The pause is not due yet, so the tick does nothing else; reply timeouts do not count during
    // a pause.
    if (scheduler().nowMs() < pauseDueMs_)
      return false;
    pause = pausedBy_;
    rest = std::move(pausedActions_);
  }
  // Resumed outside the lock, because resume takes the lock itself and performs actions.
  resume(pause, std::move(*rest));
  return true;
}

void ZrFirmware::timerCallback(int id) {
  if (id != kTimerId)
    return;
  if (pauseEnd_ == Pauses::EndOnTimerTick && !endDuePause())
    return;
  Actions actions;
  {
    std::lock_guard lock(mutex_);
    switch (updateStep_) {
      case Querying:
        if (queryTicks_ >= kTimeoutTicks) {
          ZrFileLog::instance().Log("firmware update: no answer to the device query");
          resetLocked(actions);
          break;
        }
        // Queries go out on ticks 0, 10, …, 90: ten queries before the 100-tick timeout.
        if (queryTicks_ % kQueryEveryTicks == 0)
          actions.push_back(Action::send(op::deviceQuery()));
        ++queryTicks_;
        break;
      case LocationSent:
      case HeaderSent:
      case DataSent:
      case SectionEndSent:
      case McuIdRequested:
        // Every message sets replyTicks_ back to 0, so this fails only after 100 ticks without any
        // message.
        if (replyTicks_ >= kTimeoutTicks) {
          ZrFileLog::instance().Log("firmware update: the device stopped answering");
          resetLocked(actions);
        } else {
          ++replyTicks_;
        }
        break;
      default:
        break;
    }
    // The timer runs only while an update waits for the device.
    if (updateStep_ == Idle || updateStep_ == JumpSent)
      actions.push_back(Action::stopTimer());
  }
  perform(actions);
}

void ZrFirmware::reset() {
  Actions actions;
  {
    std::lock_guard lock(mutex_);
    resetLocked(actions);
  }
  perform(actions);
}

void ZrFirmware::shutdown() {
  // The load step is shut first, so no task can restart the timer; reset then reports -1 if an
  // update was running.
  loadStep_.shutdown();
  stopTimer(kTimerId);
  reset();
}

bool ZrFirmware::isSyncMessage(std::span<const std::uint8_t> message) { return zr::isSyncMessage(message); }

void ZrFirmware::setDeviceVersions(const std::array<std::int32_t, 8>& versions) {
  std::lock_guard lock(mutex_);
  deviceVersions_ = versions;
}

std::array<std::int32_t, 8> ZrFirmware::deviceVersions() const {
  std::lock_guard lock(mutex_);
  return deviceVersions_;
}

ZrFirmware::Status ZrFirmware::status() const {
  std::lock_guard lock(mutex_);
  return {updateStep_, sectionKind_, frameDataSize_, frameIndex_, framesDone_, totalFramesLocked(), fromContainer_};
}

void ZrFirmware::perform(Actions& actions) {
  for (std::size_t i = 0; i < actions.size(); ++i) {
    auto& action = actions[i];
    switch (action.kind) {
      case Action::Kind::Send:
        if (output_)
          output_(action.frame);
        break;
      case Action::Kind::Pause: {
        // The actions after the pause are moved out, and perform returns; they run only when
        // resume performs them.
        Actions rest(std::make_move_iterator(actions.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                     std::make_move_iterator(actions.end()));
        std::uint64_t pause = 0;
        {
          std::lock_guard lock(mutex_);
          // An update that ended before the pause began drops the rest.
          if (updateStep_ == Idle)
            return;  // ended meanwhile: nothing left to send
          // Each pause gets a fresh number; a resume carrying an older number finds pausedBy_
          // changed and does nothing.
          pause = pausedBy_ = ++pauses_;
          if (pauseEnd_ == Pauses::EndOnTimerTick) {
            pauseDueMs_ = scheduler().nowMs() + action.pauseMs;
            pausedActions_ = std::make_shared<Actions>(std::move(rest));
            return;
          }
        }
        // In Scheduled mode the rest runs as a load-step task after pauseMs.
        loadStep_.callAfter(action.pauseMs,
                            [this, pause, rest = std::make_shared<Actions>(std::move(rest))] { resume(pause, std::move(*rest)); });
        return;
      }
      case Action::Kind::Report:
        if (action.callback)
          action.callback(action.report[0], action.report[1], action.report[2], action.report[3]);
        break;
      case Action::Kind::StopTimer:
        stopTimer(kTimerId);
        break;
    }
  }
}

void ZrFirmware::resume(std::uint64_t pause, Actions actions) {
  {
    std::lock_guard lock(mutex_);
    if (pausedBy_ != pause)
      return;  // the update ended or started again during the pause
  }
  perform(actions);
  // The messages held during the pause are handled one at a time in arrival
  // order, and the pause lasts until the last of them is: one arriving on
  // the input thread meanwhile queues up behind them instead of overtaking
  // them.
  for (;;) {
    Actions next;
    {
      std::lock_guard lock(mutex_);
      // Ended, started again, or another pause began (it holds the rest).
      if (pausedBy_ != pause)
        return;
      if (held_.empty()) {
        pausedBy_ = 0;
        return;
      }
      const std::vector<std::uint8_t> message = std::move(held_.front());
      held_.pop_front();
      // If this message starts a new pause, pausedBy_ changes, and this loop stops at its next
      // check; the new pause's resume goes on draining held_.
      takeMessageLocked(message, next);
    }
    perform(next);
  }
}

// ---- under mutex_ ------------------------------------------------------------

void ZrFirmware::resetLocked(Actions& out) {
  // Only an update that runs can fail; a reset of an idle updater (at
  // shutdown, after an earlier failure) reports nothing.
  if (updateStep_ != Idle)
    reportLocked(-1, out);
  updateStep_ = Idle;
  pausedBy_ = 0;
  pausedActions_.reset();
  held_.clear();
  sectionKind_ = 0;
  framesDone_ = 0;
  frameIndex_ = 0;
  frameResends_ = 0;
  frameDataSize_ = 0;
  sectionFrames_ = {};
  // Swapping with an empty vector releases the capacity, which clear would keep.
  for (auto& section : encodedSections_)
    std::vector<std::uint8_t>().swap(section);
}

void ZrFirmware::sendLocationLocked(int kind, Actions& out) {
  updateStep_ = LocationSent;
  // Recorded so that sendHeaderLocked can tell whether the device already knows where the section
  // goes.
  locationKind_ = kind;
  out.push_back(Action::send(op::location(static_cast<std::uint8_t>(kind))));
}

void ZrFirmware::sendHeaderLocked(Actions& out) {
  frameIndex_ = 0;
  frameResends_ = 0;
  // Searches from the current kind's position for the first section that has frames, skipping the
  // empty ones.
  for (auto i = kindIndexOf(sectionKind_); i < 4; ++i) {
    if (sectionFrames_[i] == 0)
      continue;
    sectionKind_ = op::kSectionKinds[i];
    // An empty section was skipped: the device learns where this one goes
    // before its header, so that its data is not written to the empty one's
    // place.
    if (locationKind_ != sectionKind_) {
      sendLocationLocked(sectionKind_, out);
      return;
    }
    updateStep_ = HeaderSent;
    out.push_back(Action::send(op::header(sectionSizes_[i], sectionFrames_[i])));
    return;
  }
  // No section with frames is left, so the next acknowledgement leads to the MCU id request.
  sectionKind_ = op::kAllSectionsDone;
  updateStep_ = SectionEndSent;
  out.push_back(Action::send(op::sectionEnd()));
}

void ZrFirmware::sendDataLocked(Actions& out) {
  const int index = kindIndexLocked();
  if (index < 0) {
    resetLocked(out);
    return;
  }
  const auto i = static_cast<std::size_t>(index);
  // All frames of the section are sent: a section end follows, then a version check and its pause,
  // and sectionKind_ moves to the next kind ahead of the acknowledgement.
  if (frameIndex_ >= sectionFrames_[i]) {
    frameIndex_ = 0;
    sectionKind_ = nextKind(sectionKind_);
    updateStep_ = SectionEndSent;
    out.push_back(Action::send(op::sectionEnd()));
    out.push_back(Action::send(op::versionCheck(imageHeader_)));
    out.push_back(Action::pause(kVersionCheckPauseMs));
    return;
  }
  updateStep_ = DataSent;
  out.push_back(Action::send(op::dataFrame(encodedSections_[i], frameIndex_, frameDataSize_)));
  // A progress report (1) goes out with each frame sent, including a resent one.
  reportLocked(1, out);
}

void ZrFirmware::reportLocked(int status, Actions& out) const {
  Action report;
  report.kind = Action::Kind::Report;
  report.report = {status, static_cast<int>(framesDone_), static_cast<int>(totalFramesLocked()), kProgressKind};
  report.callback = progressCallback_;
  out.push_back(std::move(report));
}

// The total stays 0 until the query answer has set the frame counts.
std::uint32_t ZrFirmware::totalFramesLocked() const {
  std::uint32_t total = 0;
  for (const auto frames : sectionFrames_)
    total += frames;
  return total;
}

std::uint32_t ZrFirmware::framesBeforeLocked(std::size_t kindIndex) const {
  std::uint32_t before = 0;
  // Sums the frame counts of the sections before kindIndex; the `i < 4` check caps it at all four
  // sections.
  for (std::size_t i = 0; i < kindIndex && i < 4; ++i)
    before += sectionFrames_[i];
  return before;
}

int ZrFirmware::kindIndexLocked() const {
  const auto i = kindIndexOf(sectionKind_);
  // -1 when sectionKind_ is not one of the four kinds, for example kAllSectionsDone;
  // sendDataLocked treats that as a failure.
  return i < 4 ? static_cast<int>(i) : -1;
}

}  // namespace zr
