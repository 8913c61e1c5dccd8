#pragma once
// One connected device: an opened input/output port pair, the callbacks
// through which it reports to the host, its timers and its stop.
//
// Thread safety:
// - openOutput, openInput and setProductId: only inside connectDevice,
//   before the device is published to other threads.
// - stopDevice: any thread, idempotent, the first call wins. When it
//   returns no report reaches a callback any more, no timer tick or input
//   callback is running, and the ports are closed. It must not be called
//   from inside a report callback.
// - Setters, getters, reports and sendFrame: any thread.
// - handleIncomingSysEx: the backend's input thread; timerCallback: the
//   scheduler's thread or a host driving the timers itself.
// - sendMidiMessage: any thread. Direct frames go out on the calling
//   thread; everything else is queued and leaves one frame per pump tick.
//
// The flavour (ZrFlavour) decides who ticks the pump: timer 0 on the
// scheduler, or the host through timerCallback(0) while the pump flag is
// set; and whether the firmware and boot updates read their files on load
// threads or on the calling thread.

#include "link/MidiPortSeam.h"
#include "link/ReplyAssembler.h"
#include "link/SendQueue.h"
#include "link/ZrFlavour.h"
#include "link/ZrBootUpdater.h"
#include "link/ZrFirmware.h"
#include "link/ZrMultiTimer.h"
#include "ZrPortApi.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>

namespace zr {

class ZrMIDIDevice final : public ZrMidiInputHandler, public ZrMultiTimer {
public:
  // A completed reply: the device's own copy of its bytes, handed over.
  using DataCallback = std::function<void(ZrMIDIDevice& device, std::int32_t address,
                                          std::unique_ptr<std::uint8_t[]> bytes, std::int32_t length,
                                          std::int32_t type)>;
  using SendResultCallback =
      std::function<void(ZrMIDIDevice& device, std::int32_t messageId, std::int32_t code, std::int32_t address)>;
  using StateCallback = std::function<void(ZrMIDIDevice& device, std::int32_t state)>;
  using ProcessCallback =
      std::function<void(ZrMIDIDevice& device, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)>;

  // `handle` is the token the host knows the device by.
  ZrMIDIDevice(std::uint64_t handle, ZrScheduler& scheduler, const ZrFlavour& flavour = ZrFlavour::current());
  ~ZrMIDIDevice() override;

  ZrMIDIDevice(const ZrMIDIDevice&) = delete;
  ZrMIDIDevice& operator=(const ZrMIDIDevice&) = delete;

  std::uint64_t handle() const { return handle_; }

  // ---- connection ---------------------------------------------------------
  // Each returns false, and sets connectResult to -1, when the port does not
  // open. A new input is started at once.
  bool openOutput(ZrMidiBackend& backend, const std::string& identifier);
  bool openInput(ZrMidiBackend& backend, const std::string& identifier);
  int connectResult() const { return connectResult_; }
  void setProductId(std::string productId) { productId_ = std::move(productId); }
  const std::string& productId() const { return productId_; }
  // Empty when that port did not open.
  const std::string& inputIdentifier() const { return inputIdentifier_; }
  const std::string& outputIdentifier() const { return outputIdentifier_; }
  const std::string& outputName() const { return outputName_; }

  void stopDevice();
  bool isStopping() const { return stopping_.load(); }

  // ---- host settings -------------------------------------------------------
  void setSendPort(ZrPort port) { sendPort_ = port; }
  ZrPort sendPort() const { return sendPort_.load(); }
  void setCompress(bool on) { compress_ = on; }
  bool compress() const { return compress_.load(); }
  std::int64_t processContext() const { return processContext_.load(); }

  void setDataCallback(DataCallback callback);
  void setSendResultCallback(SendResultCallback callback);
  void setStateCallback(StateCallback callback);
  // Replaces both the process context and the process callback.
  void setProcessCallback(std::int64_t context, ProcessCallback callback);

  // ---- reports: each does nothing once the device is stopping --------------
  // Hands one completed reply on (copying its bytes) to the data callback.
  void reciveMidiData(std::int32_t address, std::span<const std::uint8_t> bytes, std::int32_t type);
  void reportState(std::int32_t state);
  void reportProcess(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
  void reportSendResult(std::int32_t messageId, std::int32_t code, std::int32_t address);

  // Sends one whole frame at once. False when the device is stopping or has
  // no output.
  bool sendFrame(std::span<const std::uint8_t> frame);

  // ---- send path ------------------------------------------------------------
  // The three direct-frame addresses go out at once (0, or -1 without an
  // output); any other message is queued and its id returned (-1 when the
  // device is stopping or the message is too long for the chunk counters).
  // A type outside 0 to 0x7F is refused with -1 (0x3800 always goes out as
  // type 0x11 and ignores it).
  int sendMidiMessage(std::uint32_t address, std::span<const std::uint8_t> payload, int type);
  // Sends the next chunk of `message`: SEND_CHUNK_SENT, SEND_LAST_CHUNK or
  // SEND_NOT_POSSIBLE (stopping, or a port missing).
  int sendMessage(ZrMIDIMessage& message);
  // Queue pump interval: slower for the sibling model's output.
  int pumpIntervalMs() const;
  std::size_t queuedMessageCount() const { return sendQueue_.size(); }
  // The pump flag: set from the first queued message until a pump tick
  // finds the queue empty.
  bool isQueuePumpRunning();

  // 0 idle, 1 boot update, 2 old-protocol update: the queue waits while not 0.
  int updateState() const { return updateState_.load(); }
  void setUpdateState(int state) { updateState_ = state; }

  // ---- firmware updates -------------------------------------------------------
  // The old-protocol update: -1 while a boot update runs or after the stop,
  // else 0 (a running one starts again). Reports come as process messages
  // (status, frames done, total, 2). Host-driven: the file is read first and
  // -2 answers one that is not a plain image; the update state is then as
  // it was.
  int startFirmwareUpdate(const juce::File& file);
  // The boot update: -1 while an old-protocol update runs or after the stop,
  // else 0. Reports come as process messages (status, a, b, 1). Host-driven:
  // as ZrBootUpdater::startNow (-4 started).
  int startBootUpdate(const juce::File& file);
  // Keeps the device's eight version numbers and compares the file's boot
  // versions with them (blocks while the file is read).
  bool checkNeedUpdateBoot(const juce::File& file, const std::array<std::int32_t, 8>& versions);
  ZrFirmware& firmware() { return *firmware_; }
  ZrBootUpdater& bootUpdater() { return *boot_; }

  // ---- threads of the ports and the scheduler -------------------------------
  void timerCallback(int id) override;
  void handleIncomingSysEx(const ZrMidiInputPort& source, std::span<const std::uint8_t> frame) override;

  static constexpr int kQueueTimer = 0;
  static constexpr int kBootTimer = ZrBootUpdater::kTimerId;
  // Timer 2 is the old-protocol updater's own; a host driving the timers
  // reaches it through timerCallback(2).
  static constexpr int kFirmwareTimer = ZrFirmware::kTimerId;

private:
  void pumpQueue();
  // Under pumpMutex_: records that the pump's wanted state changed; true
  // when the caller is to bring timer 0 in line (syncQueueTimer, after
  // releasing the lock).
  bool queueTimerChangedLocked();
  void syncQueueTimer();
  bool hasBothPorts();
  void handleAcknowledgement(const BootAcknowledgement& ack);

  const std::uint64_t handle_;
  const ZrFlavour flavour_;
  int connectResult_ = 0;
  std::string productId_;
  std::string inputIdentifier_;
  std::string outputIdentifier_;
  std::string outputName_;

  std::atomic<ZrPort> sendPort_{0};
  std::atomic<std::int64_t> processContext_{0};
  std::atomic<bool> compress_{true};
  std::atomic<bool> stopping_{false};
  std::atomic<int> updateState_{0};

  // Serialises appending with the pump's decision to stop when the queue is
  // empty, so that no message is left behind a stopped pump. Timer 0 itself
  // is started and stopped with the lock released: stopping waits for a tick
  // in progress, and that tick may be waiting for this lock (a host ticking
  // the pump through timerCallback while the scheduler's own tick is due).
  // One thread at a time brings the timer in line with queueTimerRunning_,
  // and goes round again while other threads changed it meanwhile.
  std::mutex pumpMutex_;
  std::condition_variable queueTimerSynced_;
  bool queueTimerRunning_ = false;  // wanted: a message is queued
  std::uint64_t queueTimerChanges_ = 0;
  bool queueTimerSyncing_ = false;
  SendQueue sendQueue_;

  // Input thread only.
  ReplyAssembler assembler_;

  // Guards the callbacks. Reports hold it shared while they call out;
  // stopDevice takes it exclusively to set `stopping_`, so no report that
  // saw the device running is still under way once the stop has begun.
  mutable std::shared_mutex callbackMutex_;
  DataCallback dataCallback_;
  SendResultCallback sendResultCallback_;
  StateCallback stateCallback_;
  ProcessCallback processCallback_;

  // Guards the ports: a send in progress ends before the stop closes them.
  std::mutex portMutex_;
  std::unique_ptr<ZrMidiOutputPort> midiOutput_;
  std::unique_ptr<ZrMidiInputPort> midiInput_;

  // Last: they stop (and join their loader threads) before anything they
  // report through goes.
  std::unique_ptr<ZrFirmware> firmware_;
  std::unique_ptr<ZrBootUpdater> boot_;
};

}  // namespace zr
