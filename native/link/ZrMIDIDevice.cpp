#include "link/ZrMIDIDevice.h"

#include "link/SysExFrame.h"
#include "link/ZrDeviceConstants.h"
#include "link/ZrFileLog.h"
#include "link/ZrLzo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zr {

ZrMIDIDevice::ZrMIDIDevice(std::uint64_t handle, ZrScheduler& scheduler, const ZrFlavour& flavour)
    : ZrMultiTimer(scheduler), handle_(handle), flavour_(flavour) {
  firmware_ = std::make_unique<ZrFirmware>(
      scheduler, [this](std::span<const std::uint8_t> frame) { return sendFrame(frame); },
      flavour_.hostDriven() ? ZrFirmware::Pauses::EndOnTimerTick : ZrFirmware::Pauses::Scheduled);
  boot_ = std::make_unique<ZrBootUpdater>(
      scheduler, *this, updateState_, [this](ZrMIDIMessage& message) { return sendMessage(message); },
      [this](int status, int a, int b, int c) { reportProcess(status, a, b, c); });
}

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
  // Timers first: a tick in progress finishes before the ports go. The pump
  // is told to stop, and a thread still bringing its timer in line finishes
  // first: it sees the stop and leaves the timer stopped.
  bool sync = false;
  {
    std::lock_guard lock(pumpMutex_);
    queueTimerRunning_ = false;
    sync = queueTimerChangedLocked();
  }
  if (sync) syncQueueTimer();
  {
    std::unique_lock lock(pumpMutex_);
    queueTimerSynced_.wait(lock, [this] { return !queueTimerSyncing_; });
  }
  stopAllTimers();
  // The updaters stop their timers and loader threads; nothing they report
  // is posted any more.
  firmware_->shutdown();
  boot_->shutdown();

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
  sendQueue_.clear();
  // A host-driven library gets a turn of the platform's messages here.
  flavour_.dispatchOneMessage();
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

int ZrMIDIDevice::sendMidiMessage(std::uint32_t address, std::span<const std::uint8_t> payload, int type) {
  if (address == kNibbleFrameAddress) return sendFrame(buildNibbleFrame(address, payload)) ? 0 : -1;
  if (!isFrameType(type)) {
    // The type travels as one 7-bit byte of the frame: a larger one would
    // have to be altered, so it is refused.
    ZrFileLog::instance().Log("message type " + juce::String(type) + " does not fit a frame, address " +
                              juce::String::toHexString(static_cast<juce::int64>(address)));
    return -1;
  }
  if (isHandshakeAddress(address))
    return sendFrame(buildDirectFrame(address, static_cast<std::uint8_t>(type))) ? 0 : -1;
  if (stopping_.load()) return -1;

  auto message = ZrMIDIMessage::make(address, payload, static_cast<std::uint8_t>(type),
                                     compress_.load() && !isBootAddress(address));
  if (!message) {
    // The chunk header counts a stream in 14 bits: a longer one would go out corrupt.
    ZrFileLog::instance().Log("message too long for the chunk counters, address " +
                              juce::String::toHexString(static_cast<juce::int64>(address)) + " length " +
                              juce::String(static_cast<int>(payload.size())));
    return -1;
  }

  std::int32_t id = 0;
  bool sync = false;
  bool marked = false;
  {
    std::lock_guard lock(pumpMutex_);
    id = sendQueue_.push(std::move(*message), [this](std::int32_t removedId, int code, std::uint32_t removed) {
      reportSendResult(removedId, code, static_cast<std::int32_t>(removed));
    });
    const auto queued = juce::String(static_cast<int>(sendQueue_.size()));
    ZrFileLog::instance().Log("messageQueue.size():" + queued);
    ZrFileLog::instance().Log("startQueueTimer-----" + queued + "----" + (queueTimerRunning_ ? "true" : "false"));
    if (!queueTimerRunning_) {
      ZrFileLog::instance().Log("startQueueTimer-----1");
      queueTimerRunning_ = true;
      marked = true;
      // A host-driven pump has no timer: the host's timerCallback(0) ticks it.
      if (!flavour_.hostDriven()) {
        ZrFileLog::instance().Log(juce::String("isThisTheMessageThread-----") +
                                  (scheduler().isSchedulerThread() ? "true" : "false"));
        sync = queueTimerChangedLocked();
      }
    }
  }
  if (sync) syncQueueTimer();
  if (marked && flavour_.hostDriven()) flavour_.ensureMessageManager();
  return id;
}

bool ZrMIDIDevice::isQueuePumpRunning() {
  std::lock_guard lock(pumpMutex_);
  return queueTimerRunning_;
}

bool ZrMIDIDevice::queueTimerChangedLocked() {
  ++queueTimerChanges_;
  if (queueTimerSyncing_) return false;  // the thread at it goes round again
  queueTimerSyncing_ = true;
  return true;
}

void ZrMIDIDevice::syncQueueTimer() {
  std::uint64_t handled = 0;
  for (;;) {
    bool run = false;
    {
      std::lock_guard lock(pumpMutex_);
      if (handled == queueTimerChanges_) {
        queueTimerSyncing_ = false;
        queueTimerSynced_.notify_all();
        return;
      }
      handled = queueTimerChanges_;
      run = queueTimerRunning_;
    }
    if (!run || stopping_.load())
      stopTimer(kQueueTimer);
    else if (!isTimerRunning(kQueueTimer))
      startTimer(kQueueTimer, pumpIntervalMs());
  }
}

int ZrMIDIDevice::pumpIntervalMs() const {
  return outputName_.find(deviceName_510) != std::string::npos ? 60 : 33;
}

bool ZrMIDIDevice::hasBothPorts() {
  std::lock_guard lock(portMutex_);
  return midiOutput_ != nullptr && midiInput_ != nullptr;
}

int ZrMIDIDevice::sendMessage(ZrMIDIMessage& message) {
  if (stopping_.load() || !hasBothPorts()) return SEND_NOT_POSSIBLE;
  if (message.sendState == 2) return SEND_LAST_CHUNK;
  ZrFileLog::instance().Log("sendMessage----");
  std::vector<std::uint8_t> frame;
  const int result = message.takeNextChunk(frame);
  if (!frame.empty()) sendFrame(frame);
  return result;
}

void ZrMIDIDevice::pumpQueue() {
  ZrFileLog::instance().Log("ZrMIDIDevice::timerCallback-----");
  // A firmware or boot update owns the wire; the queue waits for it.
  if (updateState_.load() != kUpdateIdle) return;
  bool sync = false;
  {
    std::lock_guard lock(pumpMutex_);
    const bool empty = sendQueue_.pumpOnce(
        [this](ZrMIDIMessage& message) { return sendMessage(message); },
        [this](std::int32_t id, int code, std::uint32_t address) {
          reportSendResult(id, code, static_cast<std::int32_t>(address));
        });
    if (empty && queueTimerRunning_) {
      queueTimerRunning_ = false;
      sync = !flavour_.hostDriven() && queueTimerChangedLocked();
    }
  }
  // The stop waits for a tick in progress, which may itself be waiting for
  // the lock just released.
  if (sync) syncQueueTimer();
}

void ZrMIDIDevice::timerCallback(int id) {
  if (id == kQueueTimer)
    pumpQueue();
  else if (id == kBootTimer)
    boot_->timerTick();
  else if (id == kFirmwareTimer)
    firmware_->timerCallback(id);
}

int ZrMIDIDevice::startFirmwareUpdate(const juce::File& file) {
  if (stopping_.load()) return -1;
  int previous = kUpdateIdle;
  if (!updateState_.compare_exchange_strong(previous, kUpdateOldProtocol) &&
      previous != kUpdateOldProtocol)
    return -1;  // a boot update owns the wire
  firmware_->setProgressCallback([this](int status, int a, int b, int c) {
    // Any end of the update gives the wire back to the queue.
    if (status != 1) {
      int running = kUpdateOldProtocol;
      updateState_.compare_exchange_strong(running, kUpdateIdle);
    }
    reportProcess(status, a, b, c);
  });
  const int started = flavour_.hostDriven() ? firmware_->startNow(file) : (firmware_->startLoad(file) ? 0 : -1);
  if (started != 0) {
    // A file refused before anything was sent leaves the wire as it was:
    // otherwise the pump would wait for an update that never runs.
    int running = kUpdateOldProtocol;
    updateState_.compare_exchange_strong(running, previous);
  }
  return started;
}

int ZrMIDIDevice::startBootUpdate(const juce::File& file) {
  if (stopping_.load()) return -1;
  return flavour_.hostDriven() ? boot_->startNow(file) : boot_->start(file);
}

bool ZrMIDIDevice::checkNeedUpdateBoot(const juce::File& file, const std::array<std::int32_t, 8>& versions) {
  firmware_->setDeviceVersions(versions);
  const auto header = readBootCheckHeader(file);
  return header.has_value() && deviceNeedsBootUpdate(versions, *header);
}

void ZrMIDIDevice::handleIncomingSysEx(const ZrMidiInputPort& source, std::span<const std::uint8_t> frame) {
  if (stopping_.load()) return;
  ZrFileLog::instance().Log("handleIncomingMidiMessage");
  if (!isDeviceFrame(frame)) return;
  const bool compress = compress_.load();
  if (compress) initLizo();
  if (source.identifier() != inputIdentifier_) return;
  // During an old-protocol update every frame of the device is the updater's.
  if (updateState_.load() == kUpdateOldProtocol) {
    firmware_->handleMessage(frame);
    return;
  }

  const bool supported = std::find(SupportProductIds.begin(), SupportProductIds.end(), productId_) !=
                         SupportProductIds.end();
  const ReceiveResult result = assembler_.handle(frame, compress, supported);
  if (const auto* reply = std::get_if<IncomingReply>(&result)) {
    reciveMidiData(static_cast<std::int32_t>(reply->address), reply->bytes, reply->type);
  } else if (const auto* ack = std::get_if<BootAcknowledgement>(&result)) {
    handleAcknowledgement(*ack);
  }
}

void ZrMIDIDevice::handleAcknowledgement(const BootAcknowledgement& ack) {
  ZrFileLog::instance().Log("handleACK code:" + juce::String(ack.code) + " status:" + juce::String(ack.status));
  boot_->handleACK(ack.code, ack.status);
}

}  // namespace zr
