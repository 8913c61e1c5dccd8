#pragma once
// How every writer of the data model reaches the device: through the
// instance's current device (ZrDeviceManager::getCurrentDevice).
//
// One rule for all of them: with no current device nothing is sent or
// queued, the call returns false and writes one console line naming the
// address. A message the device link cannot encode, or that the library
// refuses (its -1: a stale handle, no send path), is reported the same way;
// nothing is thrown to the caller, since the callers are the windows' event
// handlers.
//
// Threads: GUI thread of the owning instance only.

#include <cstdint>
#include <optional>

#include "common/usb_tools/ZrMapDataEle.h"

namespace zr {
class Instance;
}

// A write (kind 0x12). True when the library took it.
bool zrSendWrite(zr::Instance& instance, uint32_t address, ZrFieldMap fields);
// A read request (kind 0x11); without fields the payload is empty.
bool zrSendRequest(zr::Instance& instance, uint32_t address, std::optional<ZrFieldMap> fields = std::nullopt);

// A 4-byte "int" field.
ZrMapDataEle zrInt32Field(int64_t value);
// A 4-byte "float" field.
ZrMapDataEle zrFloatField(double value);
