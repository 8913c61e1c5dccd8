#pragma once
// Serves the virtual device's state (VirtualDeviceState) on a
// VirtualMidiDevice: every whole message the device receives is applied
// and answered as the table of VirtualDeviceAnswers says, and tests script
// what the device does on its own (select a preset, turn a parameter,
// overload, factory reset) and what goes wrong with the answers to chosen
// requests (silence, lateness in virtual time, a truncated body, wire
// faults).
//
// Reach it through the device: `midi.serveDevice(&scheduler)`.
//
// Update mode: 0x0500000E makes the device restart as its boot code. The
// server re-plugs it (new port identifiers), hands every frame to the boot
// code's old update protocol and answers only the handshake; once the
// update's jump arrived it restarts in normal mode, re-plugged again, with
// its state as it was.
//
// Thread safety: every member may be called from any thread. Answers are
// computed on the thread that sent a message's last frame (the library's
// pump); late answers are sent from the scheduler's thread. The module
// values hook and the function given to edit() run under the server's lock
// and must not call the server.

#include "link/ZrScheduler.h"
#include "virtual/VirtualDeviceState.h"
#include "virtual/VirtualOldUpdateResponder.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zr::virt {

class VirtualMidiDevice;

// A message or an answer by address and, when given, its code (the int32
// at its body's start: a sub-command, a type code).
struct MessageMatch {
  std::uint32_t address = 0;
  std::optional<std::uint32_t> code;
};

enum class FaultKind {
  Silent,     // the message is applied, its answers are not sent
  Late,       // the answers go out `delayMs` later in the scheduler's time
  Truncated,  // each answer's body is cut to `keepBytes` (a whole, short reply)
  Wire,       // each answer goes out with `wire` faults in its frames
  Unheard,    // the message never reaches the device (a frame lost on its
              // way in): not applied, not answered
};

struct ScriptedFault {
  MessageMatch request;               // the next message(s) this matches...
  std::optional<MessageMatch> reply;  // ...and of their answers only these (all when empty)
  FaultKind kind = FaultKind::Silent;
  std::int64_t delayMs = 0;
  std::size_t keepBytes = 0;
  ReplyFaults wire;
  int times = 1;  // how many matching messages it spoils

  static ScriptedFault silent(MessageMatch request) { return make(request, FaultKind::Silent); }
  static ScriptedFault late(MessageMatch request, std::int64_t delayMs) {
    ScriptedFault f = make(request, FaultKind::Late);
    f.delayMs = delayMs;
    return f;
  }
  static ScriptedFault truncated(MessageMatch request, std::size_t keepBytes) {
    ScriptedFault f = make(request, FaultKind::Truncated);
    f.keepBytes = keepBytes;
    return f;
  }
  static ScriptedFault unheard(MessageMatch request) { return make(request, FaultKind::Unheard); }
  static ScriptedFault onWire(MessageMatch request, ReplyFaults faults) {
    ScriptedFault f = make(request, FaultKind::Wire);
    f.wire = faults;
    return f;
  }
  ScriptedFault& onlyAnswer(MessageMatch answer) {
    reply = answer;
    return *this;
  }
  ScriptedFault& repeated(int count) {
    times = count;
    return *this;
  }

private:
  static ScriptedFault make(MessageMatch request, FaultKind kind) {
    ScriptedFault f;
    f.request = request;
    f.kind = kind;
    return f;
  }
};

class VirtualDeviceServer {
public:
  explicit VirtualDeviceServer(VirtualMidiDevice& midi);
  ~VirtualDeviceServer();
  VirtualDeviceServer(const VirtualDeviceServer&) = delete;
  VirtualDeviceServer& operator=(const VirtualDeviceServer&) = delete;

  // Where late answers wait; without one they go out at once.
  void setScheduler(ZrScheduler* scheduler);
  // By default a late answer holds back every answer and push after it
  // until it has gone: the device answers in order, over its one cable.
  // Without `keepOrder` later answers overtake it, which the device does
  // not do (a fault beyond the device's own).
  void setLateAnswersKeepOrder(bool keepOrder);

  // ---- faults ---------------------------------------------------------------
  // Faults apply in the order added; a message takes the first that matches.
  void addFault(const ScriptedFault& fault);
  void clearFaults();
  std::size_t pendingFaults() const;

  // ---- on the device itself: each sends its pushes at once -----------------
  void select(int index);
  void turn(int slot, int parameter, float value);
  void overload(int value);
  void factoryReset();

  // ---- update mode ----------------------------------------------------------
  // The boot code the device meets its next update with; by default a fresh
  // VirtualOldUpdateResponder without a script each time. Its jump hook is
  // the server's.
  void setBootCode(std::shared_ptr<VirtualOldUpdateResponder> bootCode);
  // Update mode from now on, without a re-plug: a device that starts in it.
  void startInUpdateMode();
  bool inUpdateMode() const;

  // ---- the state ------------------------------------------------------------
  void setNewModuleValues(VirtualDeviceState::NewModuleValues hook);
  // A copy of the state, for assertions.
  VirtualDeviceState snapshot() const;
  // Changes the state directly (no answers are sent), to set a test up.
  void edit(const std::function<void(VirtualDeviceState&)>& change);
  // Every answer and push that went out (or is waiting to), after faults, in order.
  std::vector<Reply> sent() const;
  void clearSent();
  // Every answer a fault kept from the other side whole (silenced, or cut
  // short), as it would have gone out, in order. Late answers are not lost.
  std::vector<Reply> lost() const;
  // Every message an Unheard fault kept from the device, in order.
  std::vector<DeviceMessage> unheard() const;
  // The change or switch each of those would have made (those that would
  // have made one), with the number of writes the device had taken then.
  struct UnheardWrite {
    std::size_t writesBefore;
    VirtualDeviceState::Write write;
  };
  std::vector<UnheardWrite> unheardWrites() const;
  // The host's changes and switches (by their place in the state's
  // writesTaken) the device took while word of a switch made on the device
  // itself still waited behind a late answer: the host could not yet know
  // that the device played another preset.
  std::vector<std::size_t> writesBeforeOwnSwitchHeard() const;
  // Those taken while the working copy held edits the host had not been
  // told of when it sent them: the push saying so (0x11000001 {0x800, 1},
  // after a knob turned on the device or the host's own edit, or answering
  // a read of the flag) still waited behind a late answer, a fault kept it
  // from the host, or it went out too shortly before the message came (the
  // host's own edit still on its way when it sent a switch). The host could
  // not know that a switch would drop edits.
  std::vector<std::size_t> writesBeforeEditedHeard() const;

  // The responder the device calls for each whole message.
  std::vector<Reply> respond(const DeviceMessage& message);

private:
  // `ownSwitch`: the pushes of a switch made on the device itself.
  void sendLocked(std::vector<Reply> replies, bool ownSwitch = false);
  // Queues `reply` to go out at `dueMs`, not before those queued already.
  void holdLocked(Reply reply, std::int64_t dueMs, bool ownSwitch = false);
  // Sends the queued answers that are due, in order.
  void sendDueLocked();
  // The answers to send now; those held back go to `late` (lateDelayMs_).
  // Hands frames to the boot code; `replug`: with new ports.
  void enterUpdateModeLocked(bool replug);
  void leaveUpdateMode();
  std::vector<Reply> spoilLocked(const DeviceMessage& message, std::vector<Reply> replies, std::vector<Reply>& late);
  // Whether an Unheard fault takes `message` (then kept in unheard_).
  bool unheardLocked(const DeviceMessage& message);

  VirtualMidiDevice& midi_;
  mutable std::mutex mutex_;
  VirtualDeviceState state_;
  ZrScheduler* scheduler_ = nullptr;
  std::deque<ScriptedFault> faults_;
  std::int64_t lateDelayMs_ = 0;
  bool lateKeepsOrder_ = true;
  struct Held {
    std::int64_t dueMs;
    Reply reply;
    bool ownSwitch;
    std::int64_t copy;  // the working copy as it was made
  };
  // A reply the host gets now, made while `copy` was the working copy.
  void heardLocked(const Reply& reply, std::int64_t copy);
  std::deque<Held> held_;  // due times not decreasing
  std::vector<std::size_t> writesBeforeOwnSwitchHeard_;
  std::vector<std::size_t> writesBeforeEditedHeard_;
  std::int64_t heardEditedCopy_ = -1;  // the working copy the host was last told is edited
  std::int64_t heardEditedAtMs_ = 0;   // when
  // How long before a short message came whole the host may have decided
  // to send it (a tick of the library's pump before its first frame, one
  // for its chunk, and the host's own delivery of what came in): a push
  // sent later than that came too late for it. In the scheduler's time.
  static constexpr std::int64_t kHostLagMs = 100;
  std::vector<UnheardWrite> unheardWrites_;
  std::vector<Reply> sent_;
  std::vector<Reply> lost_;
  std::vector<DeviceMessage> unheard_;
  std::shared_ptr<VirtualOldUpdateResponder> bootCode_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // late answers check it before sending
};

}  // namespace zr::virt
