/*
 * Adapts JUCE's MIDI device classes to the port seam. The backend lists devices as name and
 * identifier pairs and opens ports by identifier, returning null for an empty identifier or a
 * device JUCE cannot open. Input ports pass only SysEx messages to the handler, behind a started
 * flag and a recursive lock, so that stop() waits for a callback in progress and keeps later ones
 * out. Output ports accept only whole F0 to F7 frames and send them one at a time under a mutex.
 */
#include "link/JuceMidiBackend.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <mutex>

namespace zr {

namespace {

// Keeps JUCE's order, because a port's index in these lists is what the scans report.
std::vector<MidiPortInfo> toPortInfos(const juce::Array<juce::MidiDeviceInfo>& devices) {
  std::vector<MidiPortInfo> result;
  result.reserve(static_cast<std::size_t>(devices.size()));
  for (const auto& d : devices) result.push_back({d.name.toStdString(), d.identifier.toStdString()});
  return result;
}

class JuceInputPort final : public ZrMidiInputPort, private juce::MidiInputCallback {
public:
  explicit JuceInputPort(ZrMidiInputHandler& handler) : handler_(handler) {}

  // Stopping first means no callback reaches the handler while the JUCE input is being destroyed.
  ~JuceInputPort() override {
    stop();
    input_.reset();
  }

  // The port itself is the JUCE callback. On failure it returns false and leaves the identifier
  // and name empty.
  bool open(const std::string& identifier) {
    input_ = juce::MidiInput::openDevice(textFromOutside(identifier), this);
    if (input_ == nullptr) return false;
    identifier_ = identifier;
    name_ = input_->getName().toStdString();
    return true;
  }

  const std::string& identifier() const override { return identifier_; }
  const std::string& name() const override { return name_; }

  // The flag is set before the device starts, so the first incoming message is not dropped. This
  // requires a successful open(), because input_ is used without a check.
  void start() override {
    {
      std::lock_guard lock(callbackMutex_);
      started_ = true;
    }
    input_->start();
  }

  void stop() override {
    {
      // Waits for a callback in progress; the flag keeps later ones out.
      std::lock_guard lock(callbackMutex_);
      started_ = false;
    }
    // The null check lets the destructor stop a port whose open failed.
    if (input_ != nullptr) input_->stop();
  }

private:
  // Non-SysEx messages are dropped before the lock is taken. The whole raw message goes to the
  // handler while the lock is held, so a stop() from another thread blocks until the handler
  // returns.
  void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override {
    if (!message.isSysEx()) return;
    std::lock_guard lock(callbackMutex_);
    if (!started_) return;
    handler_.handleIncomingSysEx(
        *this, std::span<const std::uint8_t>(message.getRawData(), static_cast<std::size_t>(message.getRawDataSize())));
  }

  ZrMidiInputHandler& handler_;
  std::unique_ptr<juce::MidiInput> input_;
  std::string identifier_;
  std::string name_;
  std::recursive_mutex callbackMutex_;  // recursive: stop() may come from inside the handler
  bool started_ = false;
};

class JuceOutputPort final : public ZrMidiOutputPort {
public:
  // output_ is declared first, so it is already moved in when identifier_ and name_ read from it.
  explicit JuceOutputPort(std::unique_ptr<juce::MidiOutput> output)
      : output_(std::move(output)),
        identifier_(output_->getIdentifier().toStdString()),
        name_(output_->getName().toStdString()) {}

  const std::string& identifier() const override { return identifier_; }
  const std::string& name() const override { return name_; }

  void sendFrame(std::span<const std::uint8_t> frame) override {
    // MidiMessage would take anything else apart as running status.
    if (frame.size() < 2 || frame.front() != 0xF0 || frame.back() != 0xF7) return;
    const juce::MidiMessage message(frame.data(), static_cast<int>(frame.size()));
    std::lock_guard lock(sendMutex_);
    output_->sendMessageNow(message);
  }

private:
  std::unique_ptr<juce::MidiOutput> output_;
  std::string identifier_;
  std::string name_;
  std::mutex sendMutex_;
};

}  // namespace

std::vector<MidiPortInfo> JuceMidiBackend::inputs() { return toPortInfos(juce::MidiInput::getAvailableDevices()); }

std::vector<MidiPortInfo> JuceMidiBackend::outputs() { return toPortInfos(juce::MidiOutput::getAvailableDevices()); }

std::unique_ptr<ZrMidiInputPort> JuceMidiBackend::openInput(const std::string& identifier,
                                                            ZrMidiInputHandler& handler) {
  // An empty identifier is refused without asking JUCE.
  if (identifier.empty()) return nullptr;
  auto port = std::make_unique<JuceInputPort>(handler);
  if (!port->open(identifier)) return nullptr;
  return port;
}

std::unique_ptr<ZrMidiOutputPort> JuceMidiBackend::openOutput(const std::string& identifier) {
  if (identifier.empty()) return nullptr;
  auto output = juce::MidiOutput::openDevice(textFromOutside(identifier));
  if (output == nullptr) return nullptr;
  return std::make_unique<JuceOutputPort>(std::move(output));
}

}  // namespace zr
