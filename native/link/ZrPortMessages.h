#pragma once
// The three messages the library posts to a device's message port, and the
// device callbacks that post them.
//
//   state:   [0 (Int32), state context (Int64), device (Int64), state (Int32)]
//   data:    [1 (Int32), data context (Int64), device (Int64), address (Int32),
//             reply bytes (ExternalBytes), length (Int32), type (Int32)]
//   process: [2 (Int32), process context (Int64), device (Int64), a, b, c, d (Int32)]
//
// The device element is the full 64-bit handle the host was given. The reply
// bytes travel with the message: once the post succeeds the receiver owns
// them and releases them through their finalizer; when it fails the library
// releases them.
//
// Thread safety: callable from any thread.

#include "link/ZrMIDIDevice.h"
#include "ZrPortApi.h"

#include <cstdint>
#include <memory>

namespace zr {

bool postStateMessage(ZrPort port, std::int64_t context, std::uint64_t device, std::int32_t state);
bool postDataMessage(ZrPort port, std::int64_t context, std::uint64_t device, std::int32_t address,
                     std::unique_ptr<std::uint8_t[]> bytes, std::int32_t length, std::int32_t type);
bool postProcessMessage(ZrPort port, std::int64_t context, std::uint64_t device, std::int32_t a, std::int32_t b,
                        std::int32_t c, std::int32_t d);

// Device callbacks that post to the device's registered port; nothing is
// posted while the port is 0, nor a state message while its context is 0.
ZrMIDIDevice::StateCallback makeStatePoster(std::int64_t context);
ZrMIDIDevice::DataCallback makeDataPoster(std::int64_t context);
ZrMIDIDevice::ProcessCallback makeProcessPoster(std::int64_t context);

}  // namespace zr
