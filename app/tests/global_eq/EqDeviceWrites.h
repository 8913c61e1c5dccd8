#pragma once
// What the Global EQ's writes look like on the virtual device: the body of a
// value write, the bodies of a run of value writes, and the messages that
// arrived since the last look.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "../support/RealLibraryHarness.h"
#include "common/usb_tools/ZrMIDIMessage.h"
#include "model/ZrGlobalEQModel.h"
#include "virtual/VirtualDeviceProtocol.h"

namespace zr::test {

using EqBytes = std::vector<uint8_t>;

// The parameter index, then the value as a little-endian float.
inline EqBytes eqValueWrite(int index, double value) {
  const auto bits = std::bit_cast<uint32_t>(static_cast<float>(value));
  return {static_cast<uint8_t>(index), 0, 0, 0, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

// The bodies of `messages`, each checked to be a value write.
inline std::vector<EqBytes> eqValueBodies(const std::vector<zr::virt::DeviceMessage>& messages) {
  std::vector<EqBytes> out;
  for (const auto& m : messages) {
    EXPECT_EQ(m.address, ZrGlobalEQModel::kValueAddress);
    EXPECT_EQ(m.type, MSG_KIND_WRITE);
    out.push_back(m.body);
  }
  return out;
}

// What the device received since the last call (`seen` counts what was
// returned before), once half a second has let the writes out.
inline std::vector<zr::virt::DeviceMessage> freshDeviceMessages(RealLibraryHarness& harness, std::size_t& seen) {
  harness.advance(500);
  auto all = harness.midi.deviceMessages();
  std::vector<zr::virt::DeviceMessage> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
  seen = all.size();
  return fresh;
}

}  // namespace zr::test
