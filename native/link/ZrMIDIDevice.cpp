#include "link/ZrMIDIDevice.h"

#include "link/ZrFileLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zr {

ZrMIDIDevice::ZrMIDIDevice(std::uint64_t handle, ZrScheduler& scheduler)
    : ZrMultiTimer(scheduler), handle_(handle) {}

ZrMIDIDevice::~ZrMIDIDevice() {
  stopDevice();
  stopAllTimers();
}

bool ZrMIDIDevice::openOutput(ZrMidiBackend& backend, const std::string& identifier) {
  auto output = backend.openOutput(identifier);
  if (output == nullptr) {
    connectResult_ = -1;
    return false;
  }
  outputIdentifier_ = identifier;
  outputName_ = output->name();
  {
    std::lock_guard lock(portMutex_);
    midiOutput_ = std::move(output);
  }
  ZrFileLog::instance().Log("deviceMidiOutput startBackgroundThread");
  return true;
}

bool ZrMIDIDevice::openInput(ZrMidiBackend& backend, const std::string& identifier) {
  auto input = backend.openInput(identifier, *this);
  if (input == nullptr) {
    connectResult_ = -1;
    return false;
  }
  inputIdentifier_ = identifier;
  input->start();
  {
    std::lock_guard lock(portMutex_);
    midiInput_ = std::move(input);
  }
  ZrFileLog::instance().Log("deviceMidiInput stop and start");
  return true;
}

void ZrMIDIDevice::stopDevice() {
  {
    std::unique_lock lock(callbackMutex_);
    if (stopping_.exchange(true)) return;
  }
  ZrFileLog::instance().Log("stopDevice");
  // Timers first: a tick in progress finishes before the ports go.
  stopAllTimers();

  std::unique_ptr<ZrMidiInputPort> input;
  std::unique_ptr<ZrMidiOutputPort> output;
  {
    std::lock_guard lock(portMutex_);
    input = std::move(midiInput_);
    output = std::move(midiOutput_);
  }
  // Closed outside the port lock: an input callback in progress may be
  // sending, and stopping the input waits for it.
  if (input != nullptr) {
    ZrFileLog::instance().Log("Stop_DelInDevice");
    input->stop();
    input.reset();
  }
  if (output != nullptr) {
    ZrFileLog::instance().Log("Stop_DelOutDevice");
    output.reset();
  }
}

void ZrMIDIDevice::setDataCallback(DataCallback callback) {
  std::unique_lock lock(callbackMutex_);
  dataCallback_ = std::move(callback);
}

void ZrMIDIDevice::setSendResultCallback(SendResultCallback callback) {
  std::unique_lock lock(callbackMutex_);
  sendResultCallback_ = std::move(callback);
}

void ZrMIDIDevice::setStateCallback(StateCallback callback) {
  std::unique_lock lock(callbackMutex_);
  stateCallback_ = std::move(callback);
}

void ZrMIDIDevice::setProcessCallback(std::int64_t context, ProcessCallback callback) {
  std::unique_lock lock(callbackMutex_);
  processContext_ = context;
  processCallback_ = std::move(callback);
}

void ZrMIDIDevice::reciveMidiData(std::int32_t address, std::span<const std::uint8_t> bytes, std::int32_t type) {
  ZrFileLog::instance().Log("reciveMidiData-----");
  const auto length = static_cast<std::int32_t>(bytes.size());
  // Never a null pointer, even for an empty reply.
  auto copy = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(1, bytes.size()));
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  std::fputs("\n incoming: ", stdout);
  std::shared_lock lock(callbackMutex_);
  if (stopping_.load() || !dataCallback_) return;
  dataCallback_(*this, address, std::move(copy), length, type);
}

void ZrMIDIDevice::reportState(std::int32_t state) {
  std::shared_lock lock(callbackMutex_);
  if (stopping_.load() || !stateCallback_) return;
  stateCallback_(*this, state);
}

void ZrMIDIDevice::reportProcess(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  std::shared_lock lock(callbackMutex_);
  if (stopping_.load() || !processCallback_) return;
  processCallback_(*this, a, b, c, d);
}

void ZrMIDIDevice::reportSendResult(std::int32_t messageId, std::int32_t code, std::int32_t address) {
  std::shared_lock lock(callbackMutex_);
  if (stopping_.load() || !sendResultCallback_) return;
  sendResultCallback_(*this, messageId, code, address);
}

bool ZrMIDIDevice::sendFrame(std::span<const std::uint8_t> frame) {
  std::lock_guard lock(portMutex_);
  if (stopping_.load() || midiOutput_ == nullptr) return false;
  midiOutput_->sendFrame(frame);
  return true;
}

void ZrMIDIDevice::timerCallback(int /*id*/) {
  // The queue pump (timer 0) and the boot updater (timer 1) run here; a
  // device without them has nothing to do on a tick.
}

void ZrMIDIDevice::handleIncomingSysEx(const ZrMidiInputPort& /*source*/, std::span<const std::uint8_t> /*frame*/) {
  // Frames are read by the receive path; a device without it drops them.
}

}  // namespace zr
