#pragma once
// The virtual device's state through the real library, for its tests: a
// host that sends requests and writes through the C interface, the device
// answering from its state, and the replies as the host's port receives
// them, in virtual time; and the byte readers the tests check replies with.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "CommandBytes.h"
#include "PortMessageRecorder.h"
#include "ZrUSBTools.h"
#include "link/MidiBackendChoice.h"
#include "link/ZrLibraryRuntime.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

namespace zr {
namespace {

using test::Bytes;
using test::floats;
using test::ints;
using test::text;
using test::operator+;
using test::PortMessageRecorder;
using test::PostedMessage;
using virt::ScriptedFault;
using virt::VirtualDeviceServer;
using virt::VirtualDeviceState;
using virt::VirtualMidiDevice;
using virt::VirtualScheduler;

constexpr int kRequest = 0x11;
constexpr int kWrite = 0x12;
constexpr ZrPort kPort = 0x7000000000000043;
constexpr std::uint32_t kPresetData = 0x10000000;
constexpr std::uint32_t kSingle = 0x10000001;
constexpr std::uint32_t kExport = 0x10000002;
constexpr std::uint32_t kGlobal = 0x11000000;
constexpr std::uint32_t kGlobalSingle = 0x11000001;

std::vector<int> scanned;
void collect(int* indices, int count) { scanned.assign(indices, indices + count); }

// ---- bytes ---------------------------------------------------------------------

std::int32_t at32(const Bytes& b, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b.at(offset + i)) << (8 * i);
  return static_cast<std::int32_t>(v);
}
int at16(const Bytes& b, std::size_t offset) { return static_cast<std::int16_t>(b.at(offset) | (b.at(offset + 1) << 8)); }
float atFloat(const Bytes& b, std::size_t offset) { return std::bit_cast<float>(static_cast<std::uint32_t>(at32(b, offset))); }
Bytes slice(const Bytes& b, std::size_t offset, std::size_t length) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset), b.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// The payload of the first block of `type` in a block list, read here
// from the block layout (not with the device's own reader).
Bytes block(const Bytes& list, int type) {
  std::size_t at = 0;
  while (at + 12 <= list.size()) {
    const auto length = static_cast<std::size_t>(at32(list, at + 4));
    if (((at32(list, at + 8) >> 16) & 0xFF) == type) return slice(list, at + 12, length - 4);
    at += 12 + length - 4;
  }
  return {};
}

// ---- a host and the device -------------------------------------------------------

struct Received {
  std::uint32_t address;
  Bytes bytes;
  // The sub-command or type code, where the reply has one.
  std::uint32_t code() const { return bytes.size() >= 4 ? static_cast<std::uint32_t>(at32(bytes, 0)) : 0; }
};

class DeviceState : public ::testing::Test {
public:
  VirtualScheduler scheduler;
  VirtualMidiDevice midi;
  ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  PortMessageRecorder host;
  VirtualDeviceServer& device = midi.serveDevice(&scheduler);
  ZrDeviceHandle handle = nullptr;

  void SetUp() override {
    scanInDevice("Korvane II PRO", &collect);
    const int in = scanned.empty() ? -1 : scanned.front();
    scanOutDevice("Korvane II PRO", &collect);
    const int out = scanned.empty() ? -1 : scanned.front();
    handle = connectDevice(in, out, "97", 1, 2, 3);
    ASSERT_NE(handle, nullptr);
    registerSendPort(handle, kPort);
  }

  void TearDown() override { EXPECT_EQ(midi.problems(), std::vector<std::string>{}); }

  // Sends one message and lets the pump carry it whole; returns what came
  // back for it (and for anything else since the last call).
  std::vector<Received> exchange(std::uint32_t address, const Bytes& body, int kind) {
    EXPECT_GE(sendMidiMessage(handle, address, body.data(), static_cast<int>(body.size()), kind), 0);
    return settle();
  }
  std::vector<Received> request(std::uint32_t address, const Bytes& body = {}) {
    return exchange(address, body, kRequest);
  }
  std::vector<Received> write(std::uint32_t address, const Bytes& body) { return exchange(address, body, kWrite); }

  // Runs the pump until nothing is queued and returns the replies since
  // the last call.
  std::vector<Received> settle(int ms = 1000) {
    for (int t = 0; t < ms; t += 33) scheduler.advance(33);
    return takeReplies();
  }
  std::vector<Received> takeReplies() {
    midi.flushInput();
    std::vector<Received> out;
    for (const PostedMessage& m : host.messages()) {
      if (m.elements.size() != 7 || m.elements[0].value != ZR_PORT_SHAPE_DATA) continue;
      out.push_back({static_cast<std::uint32_t>(m.elements[3].value), m.elements[4].bytes});
    }
    host.clear();
    return out;
  }

  // The one reply to a request, or a failure.
  Bytes only(const std::vector<Received>& replies, std::uint32_t address) {
    EXPECT_EQ(replies.size(), 1u);
    if (replies.size() != 1 || replies[0].address != address) {
      ADD_FAILURE() << "no single reply at " << std::hex << address;
      return Bytes(8000, 0);
    }
    return replies[0].bytes;
  }
  Bytes presetList() { return only(request(kSingle, ints({0x010A0000})), kSingle); }
  Bytes presetBlocks(int index) { return tail(only(request(kPresetData, ints({index})), kPresetData)); }
  static Bytes tail(const Bytes& reply) { return reply.size() < 4 ? Bytes{} : slice(reply, 4, reply.size() - 4); }
  Bytes exported(int index) { return tail(only(request(kExport, ints({index})), kExport)); }
};

// Replies as (address, code) pairs, for order checks.
std::vector<std::pair<std::uint32_t, std::uint32_t>> shape(const std::vector<Received>& replies) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const Received& r : replies) out.emplace_back(r.address, r.code());
  return out;
}

}  // namespace
}  // namespace zr
