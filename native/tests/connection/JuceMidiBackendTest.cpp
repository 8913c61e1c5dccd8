// The production ports on whatever MIDI system the machine has (often none):
// listing never fails and unknown ports do not open.

#include <gtest/gtest.h>

#include "link/JuceMidiBackend.h"

namespace zr {
namespace {

struct NoHandler : ZrMidiInputHandler {
  void handleIncomingSysEx(const ZrMidiInputPort&, std::span<const std::uint8_t>) override {}
};

TEST(JuceMidiBackend, UnknownPortsDoNotOpen) {
  JuceMidiBackend backend;
  NoHandler handler;
  for (const auto& port : backend.inputs()) EXPECT_FALSE(port.identifier.empty());
  for (const auto& port : backend.outputs()) EXPECT_FALSE(port.identifier.empty());
  EXPECT_EQ(backend.openInput("", handler), nullptr);
  EXPECT_EQ(backend.openOutput(""), nullptr);
  EXPECT_EQ(backend.openInput("no such port", handler), nullptr);
  EXPECT_EQ(backend.openOutput("no such port"), nullptr);
}

}  // namespace
}  // namespace zr
