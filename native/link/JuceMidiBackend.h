#pragma once
// The production MIDI ports: JUCE's MidiInput and MidiOutput.
//
// Thread safety: as the seam states. JUCE's ALSA output is not safe for
// concurrent sends, so every output port serialises its sends; JUCE's input
// stop() does not wait for a callback in progress, so every input port gates
// its callback with a lock of its own.

#include "link/MidiPortSeam.h"

namespace zr {

class JuceMidiBackend final : public ZrMidiBackend {
public:
  std::vector<MidiPortInfo> inputs() override;
  std::vector<MidiPortInfo> outputs() override;
  std::unique_ptr<ZrMidiInputPort> openInput(const std::string& identifier, ZrMidiInputHandler& handler) override;
  std::unique_ptr<ZrMidiOutputPort> openOutput(const std::string& identifier) override;
};

}  // namespace zr
