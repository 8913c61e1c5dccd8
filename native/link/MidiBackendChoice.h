#pragma once
// Which MIDI ports the library uses: the system's (JUCE) or, when the
// environment variable ZR_MIDI_BACKEND is "virtual", an in-process virtual
// device with the device's own ports plugged in and its state served (it
// answers every load and applies every write), so that a host can run end
// to end without hardware. "virtual-update" starts that device in update
// mode: it answers the handshake and takes a firmware update, after which it
// comes back in normal mode. "virtual-lost-echoes" serves a device that
// makes every preset move but never echoes it, to see by hand what the
// program does when the answers about its list go missing.
//
// Thread safety: callable from any thread.

#include "link/MidiPortSeam.h"

#include <memory>

namespace zr {

inline constexpr const char* kMidiBackendVariable = "ZR_MIDI_BACKEND";

std::unique_ptr<ZrMidiBackend> makeMidiBackendFromEnvironment();

}  // namespace zr
