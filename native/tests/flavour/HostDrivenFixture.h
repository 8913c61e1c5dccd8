#pragma once
// The library as a host-driven build runs it (the Windows flavour), on
// Linux: the flavour installed, a HostDrivenScheduler on a virtual clock
// that the test moves, and the virtual device connected through the C
// interface. Nothing runs unless the test calls timerCallback, as a Windows
// host would.

#include "ZrUSBTools.h"
#include "link/HostDrivenScheduler.h"
#include "link/ZrFlavour.h"
#include "link/ZrLibraryRuntime.h"
#include "link/ZrMIDIDevice.h"
#include "support/PortMessageRecorder.h"
#include "virtual/VirtualMidiDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zr::test {

// (status, a, b, kind) of a process message.
using Process = std::array<std::int64_t, 4>;

class HostDrivenFixture : public ::testing::Test {
protected:
  static constexpr const char* kName = "Korvane II PRO";
  static constexpr std::int64_t kProcessContext = 0x0123456789ABCDEF;
  static constexpr ZrPort kPort = 0x7000000000000077;
  static constexpr int kPump = 0;
  static constexpr int kBootTick = 1;
  static constexpr int kFirmwareTick = 2;
  static constexpr int kHostTick = ZrFlavour::kHostTickId;

  HostDrivenFixture();
  ~HostDrivenFixture() override;

  // Connects the virtual device through the exports; null when it fails.
  ZrDeviceHandle connect();
  std::shared_ptr<ZrMIDIDevice> device() const;

  // Moves the virtual clock.
  void advance(std::int64_t ms) { now_ += ms; }
  std::int64_t now() const { return now_.load(); }
  // Every `stepMs` for `ms`: the given timerCallback ids, in order, each
  // once, then the device's answers are delivered.
  void drive(std::int64_t ms, std::int64_t stepMs, const std::vector<int>& ids);

  std::vector<Process> processMessages() const;
  std::vector<Process> endings() const;

  // The platform's own where it is host-driven (Windows: its message
  // dispatch runs too), else the host-driven timing alone.
  const ZrFlavour flavour_ =
      ZrFlavour::platform().hostDriven() ? ZrFlavour::platform() : ZrFlavour(ZrFlavour::Timing::HostDriven);
  ZrFlavour::Scoped scopedFlavour_{flavour_};
  std::atomic<std::int64_t> now_{0};
  HostDrivenScheduler scheduler{[this] { return now_.load(); }};
  virt::VirtualMidiDevice midi;
  ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  PortMessageRecorder host;
  ZrDeviceHandle handle = nullptr;
};

}  // namespace zr::test
