/*
 * Acts as an in-process MIDI backend that stands in for the device. Ports live in ports_ by PortId
 * and are visible only while plugged, meaning they hold an identifier. openInput and openOutput
 * hand out port objects that refer back here. Frames the host sends on the device's output port
 * are recorded, checked, reassembled into messages and passed to the responders. Replies are
 * turned into frames and queued, and a dedicated thread delivers them to every started input open
 * on the target port. mutex_ guards all shared state, and handlers and responders run without it
 * so they can call back in.
 */
#include "virtual/VirtualMidiDevice.h"

#include <algorithm>
#include <chrono>

namespace zr::virt {

// Shared by the Input object and openInputs_. The delivery thread copies the pointer, so the state
// outlives a port closed while a frame is in flight.
struct VirtualMidiDevice::InputState {
  std::string identifier;
  ZrMidiInputHandler* handler = nullptr;
  const ZrMidiInputPort* port = nullptr;
  // Held while the handler runs, so that stop() waits for a delivery in
  // progress. Recursive: the handler may stop its own port.
  std::recursive_mutex delivery;
  bool started = false;
};

class VirtualMidiDevice::Input final : public ZrMidiInputPort {
public:
  Input(VirtualMidiDevice& device, std::shared_ptr<InputState> state, std::string name)
      : device_(device), state_(std::move(state)), name_(std::move(name)) {}

  ~Input() override {
    // Stopping first waits for any delivery in progress, so once the port is unregistered its
    // handler is never called again.
    stop();
    device_.closeInput(state_.get());
  }

  const std::string& identifier() const override { return state_->identifier; }
  const std::string& name() const override { return name_; }

  void start() override {
    // Taking the delivery lock means start and stop change the flag only between handler calls.
    std::lock_guard lock(state_->delivery);
    state_->started = true;
  }

  void stop() override {
    std::lock_guard lock(state_->delivery);
    state_->started = false;
  }

private:
  VirtualMidiDevice& device_;
  std::shared_ptr<InputState> state_;
  std::string name_;
};

class VirtualMidiDevice::Output final : public ZrMidiOutputPort {
public:
  Output(VirtualMidiDevice& device, std::string identifier, std::string name)
      : device_(device), identifier_(std::move(identifier)), name_(std::move(name)) {}

  ~Output() override { device_.closeOutput(); }

  const std::string& identifier() const override { return identifier_; }
  const std::string& name() const override { return name_; }
  // Frames are routed by identifier, not by port object. After an unplug and replug the port gets
  // a new serial, so frames sent through an older Output are dropped in receiveFromHost.
  void sendFrame(std::span<const std::uint8_t> frame) override { device_.receiveFromHost(identifier_, frame); }

private:
  VirtualMidiDevice& device_;
  std::string identifier_;
  std::string name_;
};

VirtualMidiDevice::VirtualMidiDevice(const std::string& deviceName) {
  // Milliseconds on the steady clock by default. setClock can replace it for reproducible
  // timestamps.
  clock_ = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  deviceInput_ = addInputPort(deviceName);
  deviceOutput_ = addOutputPort(deviceName);
  // The device's ports exist before the thread starts, so the first queued frame always finds
  // them.
  inputThread_ = std::thread([this] { inputThreadRun(); });
}

VirtualMidiDevice::~VirtualMidiDevice() {
  {
    std::lock_guard lock(mutex_);
    // quit_ is checked before the queue, so frames still pending at destruction are never
    // delivered.
    quit_ = true;
  }
  inputChanged_.notify_all();
  inputThread_.join();
}

// ---- ports -------------------------------------------------------------------

VirtualMidiDevice::PortId VirtualMidiDevice::addPort(const std::string& name, bool isInput) {
  std::lock_guard lock(mutex_);
  const PortId id = nextPort_++;
  Port& port = ports_[id];
  port.name = name;
  port.isInput = isInput;
  // A new port is plugged at once and shows up in inputs() or outputs().
  plugLocked(port);
  return id;
}

VirtualMidiDevice::PortId VirtualMidiDevice::addInputPort(const std::string& name) { return addPort(name, true); }

VirtualMidiDevice::PortId VirtualMidiDevice::addOutputPort(const std::string& name) { return addPort(name, false); }

void VirtualMidiDevice::plugLocked(Port& port) {
  // An already plugged port keeps its identifier. Only a replug after unplug draws a new serial.
  if (!port.identifier.empty()) return;
  port.identifier = std::string("virtual:") + (port.isInput ? "in:" : "out:") + std::to_string(nextSerial_++);
}

void VirtualMidiDevice::renamePort(PortId port, const std::string& name) {
  std::lock_guard lock(mutex_);
  if (auto it = ports_.find(port); it != ports_.end()) it->second.name = name;
}

void VirtualMidiDevice::plug(PortId port) {
  std::lock_guard lock(mutex_);
  if (auto it = ports_.find(port); it != ports_.end()) plugLocked(it->second);
}

void VirtualMidiDevice::unplug(PortId port) {
  std::lock_guard lock(mutex_);
  // Clearing the identifier hides the port from the lists and from identifier lookups. Open
  // handles stay alive but stop matching.
  if (auto it = ports_.find(port); it != ports_.end()) it->second.identifier.clear();
}

void VirtualMidiDevice::plugDevice() {
  plug(deviceInput_);
  plug(deviceOutput_);
}

void VirtualMidiDevice::unplugDevice() {
  unplug(deviceInput_);
  unplug(deviceOutput_);
}

bool VirtualMidiDevice::isPlugged(PortId port) const {
  std::lock_guard lock(mutex_);
  const auto it = ports_.find(port);
  return it != ports_.end() && !it->second.identifier.empty();
}

void VirtualMidiDevice::setRefuseOpen(PortId port, bool refuse) {
  std::lock_guard lock(mutex_);
  if (auto it = ports_.find(port); it != ports_.end()) it->second.refuseOpen = refuse;
}

std::size_t VirtualMidiDevice::openInputCount() const {
  std::lock_guard lock(mutex_);
  return openInputs_.size();
}

std::size_t VirtualMidiDevice::openOutputCount() const {
  std::lock_guard lock(mutex_);
  return openOutputs_;
}

// ---- seam ----------------------------------------------------------------------

std::vector<MidiPortInfo> VirtualMidiDevice::listLocked(bool isInput) const {
  std::vector<MidiPortInfo> list;
  for (const auto& [id, port] : ports_) {
    if (port.isInput == isInput && !port.identifier.empty()) list.push_back({port.name, port.identifier});
  }
  return list;
}

std::vector<MidiPortInfo> VirtualMidiDevice::inputs() {
  std::lock_guard lock(mutex_);
  return listLocked(true);
}

std::vector<MidiPortInfo> VirtualMidiDevice::outputs() {
  std::lock_guard lock(mutex_);
  return listLocked(false);
}

std::unique_ptr<ZrMidiInputPort> VirtualMidiDevice::openInput(const std::string& identifier,
                                                              ZrMidiInputHandler& handler) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(ports_.begin(), ports_.end(), [&](const auto& entry) {
    // The empty-identifier test keeps an unplugged port, whose identifier is empty, from matching
    // an empty request.
    return entry.second.isInput && !identifier.empty() && entry.second.identifier == identifier;
  });
  if (it == ports_.end() || it->second.refuseOpen) return nullptr;
  auto state = std::make_shared<InputState>();
  state->identifier = identifier;
  state->handler = &handler;
  // The port's name is copied at open time, so a later renamePort does not reach ports already
  // open.
  auto input = std::make_unique<Input>(*this, state, it->second.name);
  state->port = input.get();
  openInputs_.push_back(std::move(state));
  return input;
}

std::unique_ptr<ZrMidiOutputPort> VirtualMidiDevice::openOutput(const std::string& identifier) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(ports_.begin(), ports_.end(), [&](const auto& entry) {
    return !entry.second.isInput && !identifier.empty() && entry.second.identifier == identifier;
  });
  if (it == ports_.end() || it->second.refuseOpen) return nullptr;
  // openOutputs_ is only a counter, decremented by each Output's destructor.
  ++openOutputs_;
  return std::make_unique<Output>(*this, identifier, it->second.name);
}

void VirtualMidiDevice::closeInput(const InputState* state) {
  std::lock_guard lock(mutex_);
  std::erase_if(openInputs_, [state](const auto& s) { return s.get() == state; });
}

void VirtualMidiDevice::closeOutput() {
  std::lock_guard lock(mutex_);
  --openOutputs_;
}

// ---- host to device ------------------------------------------------------------

void VirtualMidiDevice::receiveFromHost(const std::string& identifier, std::span<const std::uint8_t> frame) {
  std::optional<DeviceMessage> understood;
  Responder responder;
  std::shared_ptr<VirtualOldUpdateResponder> oldUpdate;
  std::shared_ptr<VirtualBootResponder> boot;
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(ports_.begin(), ports_.end(), [&](const auto& entry) {
      return !entry.second.isInput && entry.second.identifier == identifier;
    });
    // The port is looked up by its current identifier, so a port unplugged or replugged since it
    // was opened finds nothing.
    if (it == ports_.end()) return;  // unplugged since it was opened: the frame is lost
    ReceivedFrame record;
    record.timeMs = clock_();
    record.port = it->first;
    record.portName = it->second.name;
    record.bytes.assign(frame.begin(), frame.end());
    record.read = readFrame(frame);
    // Only frames sent to the device's own port are checked and parsed. Frames on other output
    // ports are only recorded.
    if (it->first == deviceOutput_) checkFrameLocked(record);
    if (it->first == deviceOutput_ && record.read.kind == FrameKind::Chunk) {
      // The time of the chunk at offset 0 is kept so the finished message reports when its first
      // chunk arrived, not its last.
      if (record.read.offset == 0) streamStartMs_ = record.timeMs;
      if (auto message = assembler_.add(record.read)) {
        understood = readStreamMessage(*message, compression_);
        understood->firstFrameMs = streamStartMs_;
        messages_.push_back(std::move(*message));
      }
    } else if (it->first == deviceOutput_ && record.read.kind == FrameKind::Direct) {
      understood = readDirectMessage(record.read);
      understood->firstFrameMs = record.timeMs;
    }
    if (understood) {
      understood->lastFrameMs = record.timeMs;
      deviceMessages_.push_back(*understood);
      // The responder is copied under the lock so it can be called after the lock is released
      // without racing setResponder.
      responder = responder_;
    }
    if (it->first == deviceOutput_) {
      oldUpdate = oldUpdateResponder_;
      // The old-update responder sees every frame sent to the device, while the boot responder
      // sees only chunked ones.
      if (record.read.kind == FrameKind::Chunk) boot = bootResponder_;
    }
    received_.push_back(std::move(record));
  }
  // Outside the lock: a responder may re-plug the device.
  if (oldUpdate) {
    // Answers are queued in a fixed order: old-update first, then boot, then the responder's
    // replies. The delivery thread sends them in that order.
    for (auto& answer : oldUpdate->receive(frame)) inject(std::move(answer));
  }
  if (boot) {
    for (auto& answer : boot->receive(frame)) inject(std::move(answer));
  }
  if (understood && responder) {
    for (const Reply& reply : responder(*understood)) push(reply);
  }
}

void VirtualMidiDevice::checkFrameLocked(const ReceivedFrame& record) {
  const auto& bytes = record.bytes;
  // received_.size() here is the index this record will take once it is appended below.
  const std::string where = "frame " + std::to_string(received_.size()) + " (" + std::to_string(bytes.size()) + " bytes)";
  // The first and last bytes, F0 and F7, are skipped. Only the first byte of 0x80 or more is
  // reported per frame.
  for (std::size_t i = 1; i + 1 < bytes.size(); ++i) {
    if (bytes[i] >= 0x80) {
      problems_.push_back(where + ": byte " + std::to_string(bytes[i]) + " at offset " + std::to_string(i) +
                          " is not a 7-bit data byte");
      break;
    }
  }
  const bool nibbleDirect = record.read.kind == FrameKind::Direct && record.read.address == 0x3800;
  if ((record.read.kind == FrameKind::Chunk || nibbleDirect) && !record.read.checksumOk)
    problems_.push_back(where + ": checksum does not match");
}

std::vector<std::string> VirtualMidiDevice::problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}

std::vector<ReceivedFrame> VirtualMidiDevice::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<ReceivedFrame> VirtualMidiDevice::receivedByDevice() const {
  std::lock_guard lock(mutex_);
  std::vector<ReceivedFrame> result;
  std::copy_if(received_.begin(), received_.end(), std::back_inserter(result),
               [this](const ReceivedFrame& f) { return f.port == deviceOutput_; });
  return result;
}

std::vector<StreamMessage> VirtualMidiDevice::receivedMessages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void VirtualMidiDevice::clearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
  problems_.clear();
  messages_.clear();
  deviceMessages_.clear();
  // A fresh assembler drops any partly received stream along with the records.
  assembler_ = StreamAssembler();
}

void VirtualMidiDevice::setClock(std::function<std::int64_t()> nowMs) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(nowMs);
}

// ---- device to host ------------------------------------------------------------

std::vector<DeviceMessage> VirtualMidiDevice::deviceMessages() const {
  std::lock_guard lock(mutex_);
  return deviceMessages_;
}

void VirtualMidiDevice::setCompression(bool on) {
  std::lock_guard lock(mutex_);
  compression_ = on;
}

void VirtualMidiDevice::setResponder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

VirtualDeviceServer& VirtualMidiDevice::serveDevice(ZrScheduler* scheduler) {
  VirtualDeviceServer* server = nullptr;
  {
    std::lock_guard lock(mutex_);
    // The server is created once. Its respond method then replaces any responder set earlier.
    if (!server_) {
      server_ = std::make_unique<VirtualDeviceServer>(*this);
      responder_ = [s = server_.get()](const DeviceMessage& message) { return s->respond(message); };
    }
    server = server_.get();
  }
  // The scheduler is set after the lock is released, and a null scheduler keeps the one already
  // set.
  if (scheduler != nullptr) server->setScheduler(scheduler);
  return *server;
}

void VirtualMidiDevice::setOldUpdateResponder(std::shared_ptr<VirtualOldUpdateResponder> responder) {
  std::lock_guard lock(mutex_);
  oldUpdateResponder_ = std::move(responder);
}

void VirtualMidiDevice::setBootResponder(std::shared_ptr<VirtualBootResponder> responder) {
  std::lock_guard lock(mutex_);
  bootResponder_ = std::move(responder);
}

void VirtualMidiDevice::push(const Reply& reply) { push(deviceInput_, reply); }

void VirtualMidiDevice::push(PortId input, const Reply& reply) {
  // Only the flag is read under the lock. Encoding and queuing happen outside it.
  bool compression = true;
  {
    std::lock_guard lock(mutex_);
    compression = compression_;
  }
  for (auto& frame : encodeReply(reply, compression)) inject(input, std::move(frame));
}

void VirtualMidiDevice::inject(std::vector<std::uint8_t> frame) { inject(deviceInput_, std::move(frame)); }

void VirtualMidiDevice::inject(PortId input, std::vector<std::uint8_t> frame) {
  {
    std::lock_guard lock(mutex_);
    pending_.emplace_back(input, std::move(frame));
  }
  inputChanged_.notify_all();
}

void VirtualMidiDevice::flushInput() {
  std::unique_lock lock(mutex_);
  // This returns only when the queue is empty and no frame is being handed out. That holds because
  // the thread sets delivering_ before releasing the lock and clears it, with a notify, after the
  // handlers return.
  inputChanged_.wait(lock, [this] { return pending_.empty() && !delivering_; });
}

void VirtualMidiDevice::inputThreadRun() {
  std::unique_lock lock(mutex_);
  for (;;) {
    inputChanged_.wait(lock, [this] { return quit_ || !pending_.empty(); });
    if (quit_) return;
    // Frames are taken one at a time in queue order, so replies reach handlers in the order they
    // were injected.
    auto [portId, frame] = std::move(pending_.front());
    pending_.pop_front();
    delivering_ = true;

    std::vector<std::shared_ptr<InputState>> targets;
    const auto port = ports_.find(portId);
    // A frame for an unplugged port, or a port with no open inputs, is dropped.
    if (port != ports_.end() && !port->second.identifier.empty()) {
      for (const auto& state : openInputs_) {
        if (state->identifier == port->second.identifier) targets.push_back(state);
      }
    }
    // Handlers run without mutex_, so they can call back into this class without deadlocking.
    lock.unlock();
    for (const auto& state : targets) {
      std::lock_guard delivery(state->delivery);
      // started is read under the delivery lock, so an input stopped before this point gets
      // nothing and stop() waits for a call already running.
      if (state->started) state->handler->handleIncomingSysEx(*state->port, frame);
    }
    targets.clear();
    lock.lock();
    delivering_ = false;
    inputChanged_.notify_all();
  }
}

}  // namespace zr::virt
