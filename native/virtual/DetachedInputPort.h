#pragma once
// An input port that is open nowhere: only a name and an identifier, so that
// a test or a fuzz target can hand a frame to an input handler as if it came
// from that port (the device's own, or another port of the same system).
//
// Thread safety: immutable; any thread.

#include "link/MidiPortSeam.h"

#include <string>

namespace zr::virt {

class DetachedInputPort final : public ZrMidiInputPort {
public:
  explicit DetachedInputPort(std::string identifier, std::string name = "detached")
      : identifier_(std::move(identifier)), name_(std::move(name)) {}
  const std::string& identifier() const override { return identifier_; }
  const std::string& name() const override { return name_; }
  void start() override {}
  void stop() override {}

private:
  std::string identifier_;
  std::string name_;
};

}  // namespace zr::virt
