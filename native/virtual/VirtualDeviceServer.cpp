/*
 * Runs the virtual device's side of the conversation. respond takes each whole message and first
 * checks Unheard faults, then lets the state handle it. spoilLocked reshapes the replies by the
 * first matching scripted fault, and respond then sends them at once, queues them in held_ behind
 * earlier replies, or schedules them late. While this happens, respond records which host writes
 * were taken before the host could know of a switch made on the device or of unsaved edits.
 * heardLocked keeps the last edited flag the host was told and when. Scheduled callbacks check the
 * weak alive_ pointer so that nothing runs after destruction. Entering and leaving update mode
 * swaps the MIDI device's boot-code responder and re-plugs it.
 */
#include "virtual/VirtualDeviceServer.h"

#include "virtual/VirtualAddresses.h"
#include "virtual/VirtualMidiDevice.h"

#include <algorithm>
#include <climits>

namespace zr::virt {

namespace {

// A match without a code compares the address alone. With a code, the body must hold at least 4
// bytes whose leading int32 equals the code, so a shorter body never matches.
bool matches(const MessageMatch& match, std::uint32_t address, std::span<const std::uint8_t> body) {
  if (match.address != address) return false;
  if (!match.code) return true;
  return body.size() >= 4 && static_cast<std::uint32_t>(readLe32(body, 0)) == *match.code;
}

// What a push tells the host of the working copy's edited flag, if anything.
std::optional<bool> toldEdited(const Reply& reply) {
  // Only a push at kGlobalSingle with kEditedCode and at least 8 bytes counts. A nonzero second
  // int32 means edited.
  if (!matches({kGlobalSingle, kEditedCode}, reply.address, reply.body) || reply.body.size() < 8) return std::nullopt;
  return readLe32(reply.body, 4) != 0;
}

}  // namespace

VirtualDeviceServer::VirtualDeviceServer(VirtualMidiDevice& midi) : midi_(midi) {}

VirtualDeviceServer::~VirtualDeviceServer() = default;

void VirtualDeviceServer::setScheduler(ZrScheduler* scheduler) {
  std::lock_guard lock(mutex_);
  scheduler_ = scheduler;
}

void VirtualDeviceServer::setLateAnswersKeepOrder(bool keepOrder) {
  std::lock_guard lock(mutex_);
  lateKeepsOrder_ = keepOrder;
}

void VirtualDeviceServer::addFault(const ScriptedFault& fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(fault);
}

void VirtualDeviceServer::clearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::size_t VirtualDeviceServer::pendingFaults() const {
  std::lock_guard lock(mutex_);
  return faults_.size();
}

std::vector<Reply> VirtualDeviceServer::respond(const DeviceMessage& message) {
  std::lock_guard lock(mutex_);
  std::vector<Reply> late;
  // Read before handling, so that a message that switches into update mode can be detected.
  // Unheard faults are checked before the state changes, so an unheard message leaves the state
  // untouched.
  const bool wasUpdating = state_.inUpdateMode();
  if (unheardLocked(message)) return {};
  const std::size_t writesBefore = state_.writesTaken().size();
  std::vector<Reply> now = spoilLocked(message, state_.handle(message), late);
  // While any held reply carries a switch made on the device, every write this message caused is
  // recorded by its index in writesTaken.
  if (std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.ownSwitch; })) {
    for (std::size_t w = writesBefore; w < state_.writesTaken().size(); ++w) writesBeforeOwnSwitchHeard_.push_back(w);
  }
  for (std::size_t w = writesBefore; w < state_.writesTaken().size(); ++w) {
    const VirtualDeviceState::Write& write = state_.writesTaken()[w];
    // Told only when the push went out before the host could have decided
    // to send this message (it came whole now).
    const std::int64_t now = scheduler_ != nullptr ? scheduler_->nowMs() : 0;
    // Example: the host was told copy 3 is edited at 1000 ms. A write on copy 3 taken at 1150
    // counts as told (1000+100 ≤ 1150), but one taken at 1050 does not, and is recorded if edited.
    const bool told = write.workingCopy == heardEditedCopy_ && heardEditedAtMs_ + kHostLagMs <= now;
    if (write.edited && !told) writesBeforeEditedHeard_.push_back(w);
  }
  // Captured after handling, so the replies below record the working copy as this message left it.
  const std::int64_t copy = state_.workingCopy();
  if (!wasUpdating && state_.inUpdateMode()) enterUpdateModeLocked(true);
  sent_.insert(sent_.end(), now.begin(), now.end());
  // The in-order path is taken only when something is late or already held. Replies go out in the
  // return value while nothing is held; once anything is held, each later reply queues behind it.
  // Late replies are due lateDelayMs_ from now, and holdLocked raises that to the last queued due
  // time.
  if (lateKeepsOrder_ && scheduler_ != nullptr && !(late.empty() && held_.empty())) {
    const std::int64_t at = scheduler_->nowMs();
    std::vector<Reply> out;
    for (Reply& reply : now) {
      if (held_.empty()) {
        heardLocked(reply, copy);
        out.push_back(std::move(reply));
      } else {
        holdLocked(std::move(reply), at);
      }
    }
    // Late replies enter sent_ when queued, though they reach the host later.
    sent_.insert(sent_.end(), late.begin(), late.end());
    for (Reply& reply : late) holdLocked(std::move(reply), at + lateDelayMs_);
    return out;
  }
  // Out of order (or at once without a scheduler): told as sent.
  for (const std::vector<Reply>* replies : {&now, &late})
    for (const Reply& reply : *replies) heardLocked(reply, copy);
  if (late.empty()) return now;
  sent_.insert(sent_.end(), late.begin(), late.end());
  if (scheduler_ == nullptr) {
    // Without a scheduler, late replies simply follow the immediate ones in the returned list.
    now.insert(now.end(), late.begin(), late.end());
    return now;
  }
  const auto delay = static_cast<int>(std::clamp<std::int64_t>(lateDelayMs_, 0, INT32_MAX));
  // Once the server is destroyed, the expired weak pointer skips these replies. They go straight
  // to the MIDI device, bypassing held_ and heardLocked.
  scheduler_->callAfter(delay, [alive = std::weak_ptr<int>(alive_), midi = &midi_, late = std::move(late)] {
    if (alive.expired()) return;
    for (const Reply& reply : late) midi->push(reply);
  });
  return now;
}

bool VirtualDeviceServer::unheardLocked(const DeviceMessage& message) {
  const auto fault = std::find_if(faults_.begin(), faults_.end(), [&](const ScriptedFault& f) {
    return matches(f.request, message.address, message.body);
  });
  if (fault == faults_.end() || fault->kind != FaultKind::Unheard) return false;
  // A fault with times 1 is erased after its first match, while repeated(n) keeps it for n
  // messages.
  if (--fault->times <= 0) faults_.erase(fault);
  unheard_.push_back(message);
  // What it would have done, on a copy of the state.
  VirtualDeviceState would = state_;
  const std::size_t before = would.writesTaken().size();
  static_cast<void>(would.handle(message));
  if (would.writesTaken().size() > before) unheardWrites_.push_back({before, would.writesTaken().back()});
  return true;
}

std::vector<Reply> VirtualDeviceServer::spoilLocked(const DeviceMessage& message, std::vector<Reply> replies,
                                                    std::vector<Reply>& late) {
  const auto fault = std::find_if(faults_.begin(), faults_.end(), [&](const ScriptedFault& f) {
    return matches(f.request, message.address, message.body);
  });
  if (fault == faults_.end()) return replies;
  // The first matching fault is copied before it may be erased.
  const ScriptedFault spoiler = *fault;
  if (--fault->times <= 0) faults_.erase(fault);

  std::vector<Reply> now;
  // Set by every matched fault, not only Late ones, and read by respond for this message's late
  // list.
  lateDelayMs_ = spoiler.delayMs;
  for (Reply& reply : replies) {
    if (spoiler.reply && !matches(*spoiler.reply, reply.address, reply.body)) {
      // An answer made after a late one leaves after it, over the one cable.
      (lateKeepsOrder_ && !late.empty() ? late : now).push_back(std::move(reply));
      continue;
    }
    switch (spoiler.kind) {
      case FaultKind::Silent:
        lost_.push_back(std::move(reply));
        break;
      case FaultKind::Late:
        late.push_back(std::move(reply));
        break;
      case FaultKind::Truncated:
        // Only replies the cut actually shortens are recorded as lost, in their uncut form.
        if (reply.body.size() > spoiler.keepBytes) lost_.push_back(reply);
        reply.body.resize(std::min(reply.body.size(), spoiler.keepBytes));
        now.push_back(std::move(reply));
        break;
      case FaultKind::Wire:
        reply.faults = spoiler.wire;
        now.push_back(std::move(reply));
        break;
      case FaultKind::Unheard:
        break;
    }
  }
  return now;
}

void VirtualDeviceServer::sendLocked(std::vector<Reply> replies, bool ownSwitch) {
  for (Reply& reply : replies) {
    sent_.push_back(reply);
    if (held_.empty()) {
      heardLocked(reply, state_.workingCopy());
      midi_.push(reply);
    } else {
      // A push made while replies are held queues behind them, due now, keeping cable order.
      holdLocked(std::move(reply), scheduler_->nowMs(), ownSwitch);
    }
  }
}

void VirtualDeviceServer::holdLocked(Reply reply, std::int64_t dueMs, bool ownSwitch) {
  // Due times are raised to the last queued one, which keeps held_ non-decreasing and lets
  // sendDueLocked stop at the first reply not yet due. For example, a reply due at 300 behind one
  // due at 500 becomes due at 500.
  if (!held_.empty()) dueMs = std::max(dueMs, held_.back().dueMs);
  held_.push_back({dueMs, std::move(reply), ownSwitch, state_.workingCopy()});
  const auto delay = static_cast<int>(std::clamp<std::int64_t>(dueMs - scheduler_->nowMs(), 0, INT32_MAX));
  // Each held reply schedules its own wake-up. A wake that finds nothing due sends nothing, and
  // one that finds several due sends them in queue order.
  scheduler_->callAfter(delay, [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    std::lock_guard lock(mutex_);
    sendDueLocked();
  });
}

void VirtualDeviceServer::sendDueLocked() {
  const std::int64_t now = scheduler_->nowMs();
  while (!held_.empty() && held_.front().dueMs <= now) {
    // Credited to the working copy recorded when the reply was queued, not the current one.
    heardLocked(held_.front().reply, held_.front().copy);
    midi_.push(held_.front().reply);
    held_.pop_front();
  }
}

void VirtualDeviceServer::select(int index) {
  std::lock_guard lock(mutex_);
  sendLocked(state_.select(index), /*ownSwitch=*/true);
}

void VirtualDeviceServer::turn(int slot, int parameter, float value) {
  std::lock_guard lock(mutex_);
  sendLocked(state_.turn(slot, parameter, value));
}

void VirtualDeviceServer::overload(int value) {
  std::lock_guard lock(mutex_);
  sendLocked(state_.overload(value));
}

void VirtualDeviceServer::factoryReset() {
  std::lock_guard lock(mutex_);
  sendLocked(state_.factoryReset());
}

void VirtualDeviceServer::setBootCode(std::shared_ptr<VirtualOldUpdateResponder> bootCode) {
  std::lock_guard lock(mutex_);
  bootCode_ = std::move(bootCode);
}

void VirtualDeviceServer::startInUpdateMode() {
  std::lock_guard lock(mutex_);
  if (state_.inUpdateMode()) return;
  state_.setUpdateMode(true);
  enterUpdateModeLocked(false);
}

bool VirtualDeviceServer::inUpdateMode() const {
  std::lock_guard lock(mutex_);
  return state_.inUpdateMode();
}

void VirtualDeviceServer::enterUpdateModeLocked(bool replug) {
  // Without a set boot code, a fresh responder is made on each entry.
  auto boot = bootCode_ ? bootCode_ : std::make_shared<VirtualOldUpdateResponder>();
  // The hook runs on the thread that sent the jump, outside every lock.
  boot->setJumpHook([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) leaveUpdateMode();
  });
  midi_.setOldUpdateResponder(std::move(boot));
  if (replug) {
    midi_.unplugDevice();
    midi_.plugDevice();
  }
}

void VirtualDeviceServer::leaveUpdateMode() {
  std::lock_guard lock(mutex_);
  // Only the mode flag changes; the rest of the state stays as it was before the update.
  state_.setUpdateMode(false);
  midi_.setOldUpdateResponder(nullptr);
  midi_.unplugDevice();
  midi_.plugDevice();
}

void VirtualDeviceServer::setNewModuleValues(VirtualDeviceState::NewModuleValues hook) {
  std::lock_guard lock(mutex_);
  state_.setNewModuleValues(std::move(hook));
}

VirtualDeviceState VirtualDeviceServer::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void VirtualDeviceServer::edit(const std::function<void(VirtualDeviceState&)>& change) {
  std::lock_guard lock(mutex_);
  change(state_);
}

std::vector<Reply> VirtualDeviceServer::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<Reply> VirtualDeviceServer::lost() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

std::vector<DeviceMessage> VirtualDeviceServer::unheard() const {
  std::lock_guard lock(mutex_);
  return unheard_;
}

std::vector<std::size_t> VirtualDeviceServer::writesBeforeOwnSwitchHeard() const {
  std::lock_guard lock(mutex_);
  return writesBeforeOwnSwitchHeard_;
}

void VirtualDeviceServer::heardLocked(const Reply& reply, std::int64_t copy) {
  const std::optional<bool> edited = toldEdited(reply);
  if (!edited) return;
  // A not-edited push stores -1 instead of a copy, along with the time it was heard (0 without a
  // scheduler).
  heardEditedCopy_ = *edited ? copy : -1;
  heardEditedAtMs_ = scheduler_ != nullptr ? scheduler_->nowMs() : 0;
}

std::vector<VirtualDeviceServer::UnheardWrite> VirtualDeviceServer::unheardWrites() const {
  std::lock_guard lock(mutex_);
  return unheardWrites_;
}

std::vector<std::size_t> VirtualDeviceServer::writesBeforeEditedHeard() const {
  std::lock_guard lock(mutex_);
  return writesBeforeEditedHeard_;
}

void VirtualDeviceServer::clearSent() {
  std::lock_guard lock(mutex_);
  sent_.clear();
}

}  // namespace zr::virt
