#pragma once
// An in-process stand-in for the USB-MIDI device and the system's MIDI port
// lists, seen by the library through the port seam. By default it offers the
// device's own pair of ports, both named "Korvane II PRO"; tests add other
// ports (a sibling model's output, an unrelated synth), rename, plug and
// unplug ports at any time, make ports refuse to open, read what the host
// sent and inject what the device sends.
//
// Port identifiers change with every plug-in, as a real system gives a
// re-plugged device new ones: a port opened before an unplug stays dead.
//
// Thread safety: every member may be called from any thread. Frames the
// device sends reach the host on the device's one input thread, in
// injection order. The device must outlive every port it opened.

#include "link/MidiPortSeam.h"
#include "virtual/VirtualBootResponder.h"
#include "virtual/VirtualDeviceServer.h"
#include "virtual/VirtualDeviceProtocol.h"
#include "virtual/VirtualFrames.h"
#include "virtual/VirtualOldUpdateResponder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zr::virt {

// One frame the host sent to a port of the virtual system.
struct ReceivedFrame {
  std::int64_t timeMs = 0;
  int port = 0;  // a VirtualMidiDevice::PortId
  std::string portName;
  std::vector<std::uint8_t> bytes;
  ReadFrame read;
};

class VirtualMidiDevice final : public ZrMidiBackend {
public:
  using PortId = int;
  static constexpr const char* kDefaultName = "Korvane II PRO";

  explicit VirtualMidiDevice(const std::string& deviceName = kDefaultName);
  ~VirtualMidiDevice() override;

  VirtualMidiDevice(const VirtualMidiDevice&) = delete;
  VirtualMidiDevice& operator=(const VirtualMidiDevice&) = delete;

  // ---- ports --------------------------------------------------------------
  PortId deviceInput() const { return deviceInput_; }    // the host's input from the device
  PortId deviceOutput() const { return deviceOutput_; }  // the host's output to the device
  // Adds a plugged port after the existing ones.
  PortId addInputPort(const std::string& name);
  PortId addOutputPort(const std::string& name);
  void renamePort(PortId port, const std::string& name);
  void plug(PortId port);
  void unplug(PortId port);
  // Both ports of the device itself.
  void plugDevice();
  void unplugDevice();
  bool isPlugged(PortId port) const;
  void setRefuseOpen(PortId port, bool refuse);

  // Port objects opened through the seam and not yet destroyed.
  std::size_t openInputCount() const;
  std::size_t openOutputCount() const;

  // ---- what the host sent -------------------------------------------------
  // Every frame sent to a plugged output port, in order, with its time.
  std::vector<ReceivedFrame> received() const;
  // Only the frames sent to the device's own output.
  std::vector<ReceivedFrame> receivedByDevice() const;
  // The chunked messages the device's output has received whole.
  std::vector<StreamMessage> receivedMessages() const;
  void clearReceived();
  // What the device found wrong with the frames its output received: a byte
  // of 0x80 or more between F0 and F7, a chunk or nibble checksum that does
  // not match. Empty while every frame was sound.
  std::vector<std::string> problems() const;
  // Time source of the records; milliseconds of a steady clock by default.
  void setClock(std::function<std::int64_t()> nowMs);

  // ---- what the device sends -----------------------------------------------
  // Delivers `frame` to every started host input open on the port (the
  // device's own input by default) on the input thread. Frames injected
  // while the port is unplugged are lost.
  void inject(std::vector<std::uint8_t> frame);
  void inject(PortId input, std::vector<std::uint8_t> frame);
  // Returns once every frame injected so far has been delivered or lost.
  void flushInput();

  // ---- normal mode ----------------------------------------------------------
  // Every whole message the device's output received, bodies decompressed
  // by the device's address rule, with the times of its first and last frame.
  std::vector<DeviceMessage> deviceMessages() const;
  // The device's compression switch (on by default), for both directions.
  void setCompression(bool on);
  // Answers each whole message the device receives; called on the thread
  // that sent the message's last frame, outside the device's lock.
  using Responder = std::function<std::vector<Reply>(const DeviceMessage&)>;
  void setResponder(Responder responder);
  // Sends `reply` unasked, chunked and compressed as the device does, on the
  // device's input or on another input port.
  void push(const Reply& reply);
  void push(PortId input, const Reply& reply);

  // ---- the device's state -----------------------------------------------------
  // From now on the device answers as the stateful "Korvane II PRO" (its
  // presets, settings, EQ, drum and user slots; see VirtualDeviceServer),
  // replacing any responder. Late answers wait on `scheduler` when one is
  // given. Later calls return the same server (and set its scheduler when
  // one is given).
  VirtualDeviceServer& serveDevice(ZrScheduler* scheduler = nullptr);

  // ---- firmware updates -----------------------------------------------------
  // Update mode: every frame the device's output receives also goes to the
  // boot code's `responder`, whose answers come back on the device's input.
  // Null ends update mode.
  void setOldUpdateResponder(std::shared_ptr<VirtualOldUpdateResponder> responder);
  // Boot acknowledgements: every chunked frame of the device's output also
  // goes to `responder`, whose acknowledgements come back on the input.
  void setBootResponder(std::shared_ptr<VirtualBootResponder> responder);

  // ---- ZrMidiBackend ------------------------------------------------------
  std::vector<MidiPortInfo> inputs() override;
  std::vector<MidiPortInfo> outputs() override;
  std::unique_ptr<ZrMidiInputPort> openInput(const std::string& identifier, ZrMidiInputHandler& handler) override;
  std::unique_ptr<ZrMidiOutputPort> openOutput(const std::string& identifier) override;

private:
  struct Port {
    std::string name;
    bool isInput = false;
    bool refuseOpen = false;
    std::string identifier;  // empty while unplugged
  };
  struct InputState;
  class Input;
  class Output;

  PortId addPort(const std::string& name, bool isInput);
  void plugLocked(Port& port);
  std::vector<MidiPortInfo> listLocked(bool isInput) const;
  void receiveFromHost(const std::string& identifier, std::span<const std::uint8_t> frame);
  void checkFrameLocked(const ReceivedFrame& record);
  void closeInput(const InputState* state);
  void closeOutput();
  void inputThreadRun();

  mutable std::mutex mutex_;
  std::map<PortId, Port> ports_;  // in system order
  PortId nextPort_ = 1;
  std::uint64_t nextSerial_ = 1;
  PortId deviceInput_ = 0;
  PortId deviceOutput_ = 0;
  std::function<std::int64_t()> clock_;

  std::vector<std::shared_ptr<InputState>> openInputs_;
  std::size_t openOutputs_ = 0;

  std::vector<ReceivedFrame> received_;
  std::vector<std::string> problems_;
  std::vector<StreamMessage> messages_;
  StreamAssembler assembler_;
  std::int64_t streamStartMs_ = 0;
  bool compression_ = true;
  std::vector<DeviceMessage> deviceMessages_;
  Responder responder_;
  std::shared_ptr<VirtualOldUpdateResponder> oldUpdateResponder_;
  std::shared_ptr<VirtualBootResponder> bootResponder_;

  std::condition_variable inputChanged_;
  std::deque<std::pair<PortId, std::vector<std::uint8_t>>> pending_;
  bool delivering_ = false;
  bool quit_ = false;
  std::thread inputThread_;

  // Last, so that it goes first: nothing answers through it while the rest ends.
  std::unique_ptr<VirtualDeviceServer> server_;
};

}  // namespace zr::virt
