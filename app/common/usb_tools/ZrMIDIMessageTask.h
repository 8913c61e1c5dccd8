#pragma once
// The record a device keeps of one message it sent.
//
// Threads: owned by one instance's device, GUI thread only.

#include <cstdint>
#include <memory>

#include "common/usb_tools/ZrMIDIMessage.h"

class ZrMIDIMessageTask {
 public:
  ZrMIDIMessageTask(uint32_t cmd, std::shared_ptr<const ZrFieldMap> data, int kind)
      : cmd(cmd), data(std::move(data)), kind(kind) {}

  // -1 until the native send returns, then the library's message id.
  int handle = -1;
  uint32_t cmd;
  // The fields that were encoded, shared with the caller, never copied.
  std::shared_ptr<const ZrFieldMap> data;
  ZrMIDIMessageState state = ZrMIDIMessageState::init;
  int kind;
};
