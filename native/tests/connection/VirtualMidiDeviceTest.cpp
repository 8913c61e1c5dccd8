// The virtual device as the library sees it through the port seam.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "link/MidiBackendChoice.h"
#include "virtual/VirtualMidiDevice.h"

namespace zr::virt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records every frame an input port delivers, with the port's identifier and the delivering
// thread, so tests can check order, origin and thread. Delivery runs on the device's input thread,
// so readers lock `mutex` before touching the vectors.
class Collector : public ZrMidiInputHandler {
public:
  // Copies the bytes out of the span, so the record does not depend on the caller's buffer. The
  // three vectors grow together, so index i in each describes the same frame.
  void handleIncomingSysEx(const ZrMidiInputPort& source, std::span<const std::uint8_t> frame) override {
    std::lock_guard lock(mutex);
    frames.emplace_back(frame.begin(), frame.end());
    sources.push_back(source.identifier());
    threads.push_back(std::this_thread::get_id());
  }
  std::mutex mutex;
  std::vector<Bytes> frames;
  std::vector<std::string> sources;
  std::vector<std::thread::id> threads;
};

// Reduces a port list to its names in order, so a test can compare the listing with a vector
// literal.
std::vector<std::string> names(const std::vector<MidiPortInfo>& ports) {
  std::vector<std::string> result;
  for (const auto& p : ports) result.push_back(p.name);
  return result;
}

// A complete frame reused as a sample message. The recording test expects the device to read it as
// a Direct frame at 0x12000000, and in update mode it is answered with a frame equal to it.
const Bytes kReply = {0xF0, 0x21, 0x25, 0x7E, 'K', 'Q', '-', '9', 0x11, 0x12, 0x00, 0x00, 0x00, 0xF7};

// The device's own port comes first in each direction. Added ports follow in the order they were
// added, and a rename keeps the position. The device's input and output share a name but not an
// identifier, so ports must be chosen by identifier.
TEST(VirtualMidiDevice, OffersTheDevicePortsByDefaultAndExtraPortsAfterThem) {
  VirtualMidiDevice device;
  device.addOutputPort("Zelphy II Stomp");
  const auto synth = device.addInputPort("USB Synth");
  device.renamePort(synth, "Other Synth");

  EXPECT_EQ(names(device.inputs()), (std::vector<std::string>{"Korvane II PRO", "Other Synth"}));
  EXPECT_EQ(names(device.outputs()), (std::vector<std::string>{"Korvane II PRO", "Zelphy II Stomp"}));
  EXPECT_NE(device.inputs()[0].identifier, device.outputs()[0].identifier);
}

TEST(VirtualMidiDevice, TakesAnotherDeviceName) {
  VirtualMidiDevice device("Zelphy II Stomp");
  EXPECT_EQ(names(device.inputs()), std::vector<std::string>{"Zelphy II Stomp"});
}

// Replugging gives a new identifier, so an identifier taken before the unplug no longer names the
// port.
TEST(VirtualMidiDevice, UnplugRemovesThePortAndReplugGivesANewIdentifier) {
  VirtualMidiDevice device;
  const std::string before = device.inputs()[0].identifier;
  device.unplug(device.deviceInput());
  EXPECT_TRUE(device.inputs().empty());
  EXPECT_FALSE(device.isPlugged(device.deviceInput()));
  device.plug(device.deviceInput());
  ASSERT_EQ(device.inputs().size(), 1u);
  EXPECT_NE(device.inputs()[0].identifier, before);
}

// Each open returns nullptr rather than failing loudly in four cases: a port told to refuse, an
// unknown identifier, an empty identifier, or an output identifier passed to openInput. Clearing
// the refusal lets the same open succeed.
TEST(VirtualMidiDevice, RefusesToOpenWhenToldToOrWhenThePortIsUnknown) {
  VirtualMidiDevice device;
  Collector collector;
  device.setRefuseOpen(device.deviceInput(), true);
  EXPECT_EQ(device.openInput(device.inputs()[0].identifier, collector), nullptr);
  EXPECT_EQ(device.openOutput("no such port"), nullptr);
  EXPECT_EQ(device.openOutput(""), nullptr);
  EXPECT_EQ(device.openInput(device.outputs()[0].identifier, collector), nullptr);  // an output is no input
  device.setRefuseOpen(device.deviceInput(), false);
  EXPECT_NE(device.openInput(device.inputs()[0].identifier, collector), nullptr);
}

// The counts follow the lifetime of the returned port objects. Resetting the unique_ptrs is what
// brings them back to zero.
TEST(VirtualMidiDevice, CountsOpenPortsUntilTheyAreDestroyed) {
  VirtualMidiDevice device;
  Collector collector;
  auto in = device.openInput(device.inputs()[0].identifier, collector);
  auto out = device.openOutput(device.outputs()[0].identifier);
  EXPECT_EQ(device.openInputCount(), 1u);
  EXPECT_EQ(device.openOutputCount(), 1u);
  in.reset();
  out.reset();
  EXPECT_EQ(device.openInputCount(), 0u);
  EXPECT_EQ(device.openOutputCount(), 0u);
}

// setClock swaps the time source for a lambda that reads `now` by reference, so each frame is
// stamped with the value at the moment it is sent: 1000, then 1033. receivedByDevice keeps only
// the frames sent to the device's own output, one of the two here.
TEST(VirtualMidiDevice, RecordsEveryFrameWithItsTimeAndPort) {
  VirtualMidiDevice device;
  const auto sibling = device.addOutputPort("Zelphy II Stomp");
  std::int64_t now = 1000;
  device.setClock([&now] { return now; });
  auto out = device.openOutput(device.outputs()[0].identifier);
  auto other = device.openOutput(device.outputs()[1].identifier);

  out->sendFrame(kReply);
  now = 1033;
  other->sendFrame(kReply);

  const auto all = device.received();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].timeMs, 1000);
  EXPECT_EQ(all[0].port, device.deviceOutput());
  EXPECT_EQ(all[0].bytes, kReply);
  EXPECT_EQ(all[0].read.kind, FrameKind::Direct);
  EXPECT_EQ(all[0].read.address, 0x12000000u);
  EXPECT_EQ(all[1].timeMs, 1033);
  EXPECT_EQ(all[1].port, sibling);
  EXPECT_EQ(all[1].portName, "Zelphy II Stomp");
  EXPECT_EQ(device.receivedByDevice().size(), 1u);

  // Clears the whole log, not only the device's frames.
  device.clearReceived();
  EXPECT_TRUE(device.received().empty());
}

// A port object opened before an unplug stays dead after the replug, so a new open is needed.
// Neither send is recorded.
TEST(VirtualMidiDevice, LosesWhatIsSentToAnUnpluggedPortEvenAfterReplug) {
  VirtualMidiDevice device;
  auto out = device.openOutput(device.outputs()[0].identifier);
  device.unplug(device.deviceOutput());
  out->sendFrame(kReply);
  device.plug(device.deviceOutput());
  out->sendFrame(kReply);  // opened before the unplug: dead
  EXPECT_TRUE(device.received().empty());
}

TEST(VirtualMidiDevice, ReassemblesChunkedMessagesSentToTheDevice) {
  VirtualMidiDevice device;
  auto out = device.openOutput(device.outputs()[0].identifier);
  // A changing byte pattern, so a chunk that is lost or taken out of order would alter the
  // reassembled body.
  Bytes body(400);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
  // The 400-byte body goes out as three frames. receivedMessages joins them into one message with
  // the chunks' address and type, while received() still lists each frame.
  for (const auto& frame : makeChunkFrames(0x12, 0x10000001, body)) out->sendFrame(frame);

  const auto messages = device.receivedMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].address, 0x10000001u);
  EXPECT_EQ(messages[0].type, 0x12);
  EXPECT_EQ(messages[0].body, body);
  EXPECT_EQ(device.received().size(), 3u);
}

// The device adds one problem string per malformed frame, in sending order, and none for the good
// chunk frames or kReply. Each string names its fault: a checksum, or the offset of a byte whose
// high bit is set.
TEST(VirtualMidiDevice, RecordsAProblemForEveryUnsoundFrameItReceives) {
  VirtualMidiDevice device;
  auto out = device.openOutput(device.outputs()[0].identifier);
  const Bytes body{0x12, 0xAB, 0x34};
  Bytes badSum = makeChunkFrames(0x12, 0x10000001, body)[0];
  // Flipping one bit of byte 7 leaves the frame's shape intact; the test expects it to be reported
  // as a checksum problem.
  badSum[7] ^= 0x01;
  Bytes highByte = makeChunkFrames(0x12, 0x10000001, body)[0];
  highByte[9] |= 0x80;  // inside the header
  // A type with its high bit set; the expected problem places it at offset 8.
  Bytes highType = makeDirectFrame(0x91, 0x12000000);
  Bytes badNibbleSum{0xF0, 0x21, 0x25, 0x7E, 'K', 'Q', '-', '9', 0x11, 0x00, 0x00, 0x38, 0x00, 0x01, 0x02, 0x00, 0x00, 0xF7};

  for (const auto& good : makeChunkFrames(0x12, 0x10000001, body)) out->sendFrame(good);
  out->sendFrame(kReply);
  EXPECT_TRUE(device.problems().empty());

  for (const auto& frame : {badSum, highByte, highType, badNibbleSum}) out->sendFrame(frame);
  const auto problems = device.problems();
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("checksum"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("offset 9"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("offset 8"), std::string::npos) << problems[2];
  EXPECT_NE(problems[3].find("checksum"), std::string::npos) << problems[3];

  // clearReceived empties the problem list along with the frames.
  device.clearReceived();
  EXPECT_TRUE(device.problems().empty());
}

// The test reads the collector right after flushInput, so flushInput must return only once every
// injected frame has been handed to the handler. Frames arrive in injection order, all on one
// thread other than the test's.
TEST(VirtualMidiDevice, DeliversInjectedFramesInOrderOnOneInputThread) {
  VirtualMidiDevice device;
  Collector collector;
  auto in = device.openInput(device.inputs()[0].identifier, collector);
  // Without start nothing is delivered; frames injected before start are dropped, not held.
  in->start();
  for (std::uint8_t i = 0; i < 5; ++i) device.inject({0xF0, 0x21, 0x25, i, 0xF7});
  device.flushInput();

  std::lock_guard lock(collector.mutex);
  ASSERT_EQ(collector.frames.size(), 5u);
  for (std::uint8_t i = 0; i < 5; ++i) EXPECT_EQ(collector.frames[i][3], i);
  // The handler's source is the same port object the test opened.
  EXPECT_EQ(collector.sources.front(), in->identifier());
  for (const auto& t : collector.threads) {
    EXPECT_EQ(t, collector.threads.front());
    EXPECT_NE(t, std::this_thread::get_id());
  }
}

// Frames injected while an input is not started, is stopped or has its port unplugged are dropped,
// not kept for later: after a restart the flush delivers none of them. inject without a port
// targets only the device's own input, so the other collector stays empty until a frame is
// injected on its port.
TEST(VirtualMidiDevice, DeliversNothingToStoppedOrForeignInputsOrWhileUnplugged) {
  VirtualMidiDevice device;
  const auto synth = device.addInputPort("USB Synth");
  Collector ours;
  Collector theirs;
  auto in = device.openInput(device.inputs()[0].identifier, ours);
  auto other = device.openInput(device.inputs()[1].identifier, theirs);
  other->start();

  device.inject(kReply);  // not started yet
  device.flushInput();
  in->start();
  in->stop();
  device.inject(kReply);  // stopped
  device.unplug(device.deviceInput());
  in->start();
  device.inject(kReply);  // unplugged
  device.flushInput();
  EXPECT_TRUE(ours.frames.empty());
  EXPECT_TRUE(theirs.frames.empty());

  device.inject(synth, kReply);
  device.flushInput();
  EXPECT_EQ(theirs.frames.size(), 1u);
}

// stop must block while a handler call is running and allow no further call once it returns, even
// though a second frame is still queued. If stop returned early, `inside` would still be true at
// the check, and a later delivery would set calledAfterStop.
TEST(VirtualMidiDevice, StopWaitsForADeliveryInProgress) {
  VirtualMidiDevice device;
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  std::atomic<bool> calledAfterStop{false};
  std::atomic<bool> stopped{false};
  struct Slow : ZrMidiInputHandler {
    std::atomic<bool>& inside;
    std::atomic<bool>& release;
    std::atomic<bool>& stopped;
    std::atomic<bool>& calledAfterStop;
    Slow(std::atomic<bool>& i, std::atomic<bool>& r, std::atomic<bool>& s, std::atomic<bool>& c)
        : inside(i), release(r), stopped(s), calledAfterStop(c) {}
    void handleIncomingSysEx(const ZrMidiInputPort&, std::span<const std::uint8_t>) override {
      // Checked on entry, so any call that starts after stop has returned is caught.
      if (stopped) calledAfterStop = true;
      inside = true;
      while (!release) std::this_thread::yield();
      inside = false;
    }
  } slow(inside, release, stopped, calledAfterStop);
  auto in = device.openInput(device.inputs()[0].identifier, slow);
  in->start();
  device.inject(kReply);
  // Two frames, so one is still queued while the first is held in the handler.
  device.inject(kReply);
  while (!inside) std::this_thread::yield();

  // The release comes from another thread because this one is about to block inside stop.
  std::thread releaser([&] { release = true; });
  in->stop();
  stopped = true;
  EXPECT_FALSE(inside);
  releaser.join();
  // Gives the queued second frame every chance to arrive before the check.
  device.flushInput();
  EXPECT_FALSE(calledAfterStop);
}

// The environment variable picks the backend. It is unset at once so later tests see the default.
// In update mode a request for global data gets no answer, while kReply is answered with a frame
// equal to it.
TEST(VirtualMidiDevice, TheEnvironmentsUpdateModeAnswersTheHandshakeOnly) {
  ASSERT_EQ(setenv(kMidiBackendVariable, "virtual-update", 1), 0);
  auto backend = makeMidiBackendFromEnvironment();
  unsetenv(kMidiBackendVariable);
  // The factory returns the backend interface; a null cast means the environment picked another
  // backend.
  auto* device = dynamic_cast<VirtualMidiDevice*>(backend.get());
  ASSERT_NE(device, nullptr);
  Collector host;
  auto in = device->openInput(device->inputs()[0].identifier, host);
  auto out = device->openOutput(device->outputs()[0].identifier);
  in->start();

  // A direct request of the global data: the boot code knows nothing of it.
  out->sendFrame(makeDirectFrame(0x11, 0x11000000));
  device->flushInput();
  EXPECT_TRUE(host.frames.empty());

  out->sendFrame(kReply);
  device->flushInput();
  std::lock_guard lock(host.mutex);
  ASSERT_EQ(host.frames.size(), 1u);
  EXPECT_EQ(host.frames[0], kReply);
}

// The host's side of one plug-in of the device: its two ports, opened.
struct HostPorts {
  // Opens the first port of each direction as listed at construction time and starts the input.
  // After the device re-enumerates, a new HostPorts is needed to reach the new ports.
  HostPorts(VirtualMidiDevice& device, Collector& host)
      : in(device.openInput(device.inputs().at(0).identifier, host)),
        out(device.openOutput(device.outputs().at(0).identifier)) {
    in->start();
  }
  // Encodes a message that has only an address and a type, with no body, and sends every frame the
  // encoding yields.
  void send(std::uint32_t address, std::uint8_t type) {
    Reply message;
    message.address = address;
    message.type = type;
    for (const auto& frame : encodeReply(message, true)) out->sendFrame(frame);
  }
  std::unique_ptr<ZrMidiInputPort> in;
  std::unique_ptr<ZrMidiOutputPort> out;
};

// Locks because the delivery thread may still be appending.
std::size_t framesOf(Collector& host) {
  std::lock_guard lock(host.mutex);
  return host.frames.size();
}

// A write to 0x0500000E switches the server into update mode, where the boot code answers, and the
// device re-enumerates on new identifiers. The frame the test calls the update's jump returns it
// to normal mode, again on new identifiers.
TEST(VirtualMidiDevice, TheUpdateRequestRestartsItAsItsBootCodeOnNewPortsUntilTheUpdatesJump) {
  VirtualMidiDevice device;
  VirtualDeviceServer& server = device.serveDevice();
  auto boot = std::make_shared<VirtualOldUpdateResponder>();
  server.setBootCode(boot);
  Collector host;
  // Taken before the update request so the change of identifier can be shown.
  const std::string normalPort = device.outputs().at(0).identifier;
  HostPorts first(device, host);
  first.send(0x0500000E, 0x12);
  device.flushInput();
  EXPECT_TRUE(server.inUpdateMode());
  EXPECT_EQ(framesOf(host), 0u);
  const std::string updatePort = device.outputs().at(0).identifier;
  EXPECT_NE(updatePort, normalPort);

  // The boot code answers the handshake only; the old ports are dead.
  first.out->sendFrame(kReply);
  device.flushInput();
  EXPECT_EQ(framesOf(host), 0u);
  HostPorts second(device, host);
  second.send(0x11000000, 0x11);
  device.flushInput();
  EXPECT_EQ(framesOf(host), 0u);
  second.out->sendFrame(kReply);
  device.flushInput();
  ASSERT_EQ(framesOf(host), 1u);
  EXPECT_EQ(host.frames[0], kReply);
  EXPECT_EQ(boot->log().front(), "other");

  // The update's jump: normal mode again, on new ports, the state served.
  second.out->sendFrame(Bytes{0xF0, 0x7E, 0x48, 0x09, 0xF7});
  device.flushInput();
  EXPECT_TRUE(boot->jumped());
  EXPECT_FALSE(server.inUpdateMode());
  EXPECT_NE(device.outputs().at(0).identifier, updatePort);
  HostPorts third(device, host);
  third.out->sendFrame(kReply);
  third.send(0x11000000, 0x11);
  device.flushInput();
  // The host already holds the boot code's one answer. So more than one frame, with a last frame
  // other than kReply, shows that the normal state answered the third ports.
  EXPECT_GT(framesOf(host), 1u);
  std::lock_guard lock(host.mutex);
  EXPECT_NE(host.frames.back(), kReply);
}

}  // namespace
}  // namespace zr::virt
