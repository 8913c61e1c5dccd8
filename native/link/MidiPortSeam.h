#pragma once
// The narrow seam through which the library reaches MIDI ports. Production
// uses JUCE's ports (JuceMidiBackend); tests and the environment switch use
// the in-process virtual device (native/virtual).
//
// A frame is one whole SysEx message, F0 to F7 inclusive.
//
// Thread safety:
// - ZrMidiBackend: inputs(), outputs(), openInput() and openOutput() may be
//   called from any thread.
// - ZrMidiInputPort: start() and stop() from any thread; after stop() returns
//   the handler is not called again (stop() called from inside the handler
//   returns without waiting for that one call to end). Destroying the port
//   stops it first.
// - ZrMidiOutputPort: sendFrame() from any thread; frames are sent whole and
//   one at a time.
// - ZrMidiInputHandler: called on the backend's one input thread, one frame
//   at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zr {

struct MidiPortInfo {
  std::string name;        // UTF-8, what the scans match
  std::string identifier;  // what a connection keeps and compares
};

class ZrMidiInputPort;

class ZrMidiInputHandler {
public:
  virtual ~ZrMidiInputHandler() = default;
  virtual void handleIncomingSysEx(const ZrMidiInputPort& source, std::span<const std::uint8_t> frame) = 0;
};

class ZrMidiInputPort {
public:
  virtual ~ZrMidiInputPort() = default;
  virtual const std::string& identifier() const = 0;
  virtual const std::string& name() const = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
};

class ZrMidiOutputPort {
public:
  virtual ~ZrMidiOutputPort() = default;
  virtual const std::string& identifier() const = 0;
  virtual const std::string& name() const = 0;
  virtual void sendFrame(std::span<const std::uint8_t> frame) = 0;
};

class ZrMidiBackend {
public:
  virtual ~ZrMidiBackend() = default;

  // The system's current ports, in the system's order; a port's index in
  // these lists is what the scans report.
  virtual std::vector<MidiPortInfo> inputs() = 0;
  virtual std::vector<MidiPortInfo> outputs() = 0;

  // Null when no such port exists or it cannot be opened. A new input port is
  // stopped; `handler` must outlive it.
  virtual std::unique_ptr<ZrMidiInputPort> openInput(const std::string& identifier,
                                                     ZrMidiInputHandler& handler) = 0;
  virtual std::unique_ptr<ZrMidiOutputPort> openOutput(const std::string& identifier) = 0;
};

}  // namespace zr
