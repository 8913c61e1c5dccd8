// The send and receive paths end to end: the C interface on one side, the
// virtual device (its own frame reader and writer) on the other, timers in
// virtual time.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "CommandBytes.h"
#include "PortMessageRecorder.h"
#include "ProcessCacheFolder.h"
#include "ZrUSBTools.h"
#include "link/ZrFileLog.h"
#include "link/ZrLibraryRuntime.h"
#include "link/ZrMIDIDevice.h"
#include "virtual/DetachedInputPort.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::PortMessageRecorder;
using test::PostedMessage;
using virt::DeviceMessage;
using virt::Reply;
using virt::VirtualMidiDevice;
using virt::VirtualScheduler;

// Posted to the host as element 1 of every data message; replies() checks that it comes back
// unchanged.
constexpr std::int64_t kDataContext = 0x0D0D0D0D;
// Registered as the send port after each successful connect; replies() expects every data message
// on it.
constexpr ZrPort kPort = 0x7000000000000042;

// Filled by collect, the callback given to the scan functions; connect takes its first entry.
std::vector<int> scanned;
// Copies the scan result before the library's array can go away.
void collect(int* indices, int count) { scanned.assign(indices, indices + count); }

// A fixed seed makes the bytes repeatable. Random bytes do not compress, which the compression
// tests rely on.
Bytes randomBytes(std::size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

Bytes textLike(std::size_t n) {
  Bytes b(n);
  // Repeats a 12-character phrase, so the bytes compress well; 40000 of them pass a limit that
  // 16376 random bytes fail.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>("Clean Boost "[i % 12]);
  return b;
}

// Reply without faults; tests set reply.faults afterwards to disturb its frames.
Reply makeReply(std::uint32_t address, Bytes body) {
  Reply reply;
  reply.address = address;
  reply.body = std::move(body);
  return reply;
}

// A data message as the host reads it.
struct Data {
  // Element 3 of the posted message.
  std::int64_t address;
  Bytes bytes;
  // Element 6 of the posted message.
  std::int64_t type;
};

class Transport : public ::testing::Test {
protected:
  // Before anything of the library logs: the log tests read this process's own log.
  const bool ownCacheFolder = (test::useProcessOwnCacheFolder(), true);
  VirtualScheduler scheduler;
  VirtualMidiDevice midi;
  // Declared after scheduler and midi, which it takes, so both exist when it is built and still
  // exist when it is destroyed.
  ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  PortMessageRecorder host;
  ZrDeviceHandle handle = nullptr;

  void SetUp() override {
    // Ties the device's clock to virtual time, so frame times such as timeMs and firstFrameMs
    // count virtual milliseconds.
    midi.setClock([this] { return scheduler.nowMs(); });
    handle = connect("Korvane II PRO");
    ASSERT_NE(handle, nullptr);
  }

  // Every frame the library sent was sound: 7-bit bytes, matching checksums.
  void TearDown() override { EXPECT_EQ(midi.problems(), std::vector<std::string>{}); }

  // A failed scan leaves -1 as the index; registerSendPort is called only for a handle that was
  // actually returned.
  ZrDeviceHandle connect(const char* outputFilter) {
    scanInDevice("Korvane II PRO", &collect);
    const int in = scanned.empty() ? -1 : scanned.front();
    scanOutDevice(outputFilter, &collect);
    const int out = scanned.empty() ? -1 : scanned.front();
    ZrDeviceHandle h = connectDevice(in, out, "97", kDataContext, 0x5, 0x6);
    if (h != nullptr) registerSendPort(h, kPort);
    return h;
  }

  // Type defaults to 0x12, the type the tests use for writes, while reads pass 0x11.
  int send(std::uint32_t address, const Bytes& body, int type = 0x12) {
    return sendMidiMessage(handle, address, body.data(), static_cast<int>(body.size()), type);
  }

  // Runs the pump until the queue is empty and the last message retired.
  void drain(int maxTicks = 200) {
    // Advances a fixed number of 33 ms steps and does not watch the queue, so maxTicks must cover
    // every chunk plus one retire tick per message.
    for (int i = 0; i < maxTicks; ++i) scheduler.advance(33);
  }

  std::vector<Data> replies() {
    // Delivers frames the virtual device has pushed, so the host recorder sees the resulting
    // posts.
    midi.flushInput();
    std::vector<Data> out;
    for (const PostedMessage& m : host.messages()) {
      // Only 7-element messages of the data shape count. Element 5 must equal element 4's byte
      // count, and element 2 is not checked.
      if (m.elements.size() != 7 || m.elements[0].value != ZR_PORT_SHAPE_DATA) continue;
      EXPECT_EQ(m.port, kPort);
      EXPECT_EQ(m.elements[1].value, kDataContext);
      EXPECT_EQ(m.elements[5].value, static_cast<std::int64_t>(m.elements[4].bytes.size()));
      out.push_back({m.elements[3].value, m.elements[4].bytes, m.elements[6].value});
    }
    return out;
  }
};

// ---- send path -----------------------------------------------------------------

TEST_F(Transport, DirectFramesGoOutAtOnceAndTakeNoMessageId) {
  EXPECT_EQ(send(0x12000000, {}, 0x11), 0);
  // The 3 payload bytes are dropped, so this frame is 14 bytes, as long as the empty one before
  // it.
  EXPECT_EQ(send(0x12002000, Bytes{1, 2, 3}, 0x12), 0);  // the payload is not sent
  // This direct frame does carry its body, which the device reads back as address 0x3800 with a
  // matching checksum.
  EXPECT_EQ(send(0x3800, Bytes{0xAB, 0x01}), 0);
  const auto frames = midi.receivedByDevice();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].bytes, (Bytes{0xF0, 0x21, 0x25, 0x7E, 'K', 'Q', '-', '9', 0x11, 0x12, 0, 0, 0, 0xF7}));
  EXPECT_EQ(frames[1].bytes.size(), 14u);
  const auto messages = midi.deviceMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2].address, 0x3800u);
  EXPECT_EQ(messages[2].body, (Bytes{0xAB, 0x01}));
  EXPECT_EQ(frames[2].read.checksumOk, true);
  // The three direct sends took no ids, so the first queued message still gets id 0.
  EXPECT_EQ(send(0x11000000, {}), 0);  // the first queued message
  EXPECT_EQ(scheduler.nowMs(), 0);
}

TEST_F(Transport, SendingThroughAStaleHandleFails) {
  disConnectDevice(handle);
  EXPECT_EQ(send(0x12000000, {}, 0x11), -1);
  EXPECT_EQ(send(0x11000000, {}), -1);
  EXPECT_EQ(sendMidiMessage(nullptr, 0x11000000, nullptr, 0, 0x11), -1);
}

TEST_F(Transport, TypeThatDoesNotFitAFrameIsRefusedNotMasked) {
  // 0x80 and above, values over a byte and negatives are refused on both the direct and the queued
  // path, not cut down to 7 bits.
  for (const int type : {0x80, 0x91, 0xFF, 0x111, -1}) {
    EXPECT_EQ(send(0x12000000, {}, type), -1) << type;
    EXPECT_EQ(send(0x11000000, {}, type), -1) << type;
  }
  drain(5);
  EXPECT_TRUE(midi.receivedByDevice().empty());
  // The refused sends used up no id, and 0x7F, the largest 7-bit value, goes through unchanged.
  EXPECT_EQ(send(0x11000000, {}, 0x7F), 0);  // the first queued message
  drain(2);
  ASSERT_EQ(midi.deviceMessages().size(), 1u);
  EXPECT_EQ(midi.deviceMessages()[0].type, 0x7F);
}

TEST_F(Transport, BadPayloadArgumentsAreRefused) {
  EXPECT_EQ(sendMidiMessage(handle, 0x11000000, nullptr, 4, 0x11), -1);
  const Bytes body = {1};
  EXPECT_EQ(sendMidiMessage(handle, 0x11000000, body.data(), -1, 0x11), -1);
}

TEST_F(Transport, QueuedMessagesLeaveOneFramePerTickAndRetireOnTheNext) {
  setDeviceCompress(handle, 0);
  // Compression is off, so the 392-byte body becomes a 400-byte stream of three frames.
  EXPECT_EQ(send(0x10000002, randomBytes(392)), 0);  // 400-byte stream: three frames
  EXPECT_EQ(send(0x11000000, {}, 0x11), 1);
  // Queuing sends nothing; the first frame leaves on the first tick.
  EXPECT_TRUE(midi.receivedByDevice().empty());

  std::vector<std::size_t> framesAfterTick;
  for (int tick = 1; tick <= 7; ++tick) {
    scheduler.advance(33);
    framesAfterTick.push_back(midi.receivedByDevice().size());
  }
  // chunk, chunk, last chunk, retire, the second message, retire, idle
  EXPECT_EQ(framesAfterTick, (std::vector<std::size_t>{1, 2, 3, 3, 4, 4, 4}));
  const auto messages = midi.deviceMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].firstFrameMs, 33);
  EXPECT_EQ(messages[0].lastFrameMs, 99);
  EXPECT_EQ(messages[1].firstFrameMs, 165);
  // The pump timer is only scheduled while the queue holds messages.
  EXPECT_EQ(scheduler.scheduledCount(), 0u);  // the pump stopped with the queue empty
  // Ids keep counting across the idle period: this is the third queued message.
  EXPECT_EQ(send(0x11000000, {}, 0x11), 2);   // and starts again
  scheduler.advance(33);
  EXPECT_EQ(midi.receivedByDevice().size(), 5u);
}

TEST_F(Transport, SiblingModelOutputIsPumpedEverySixtyMilliseconds) {
  disConnectDevice(handle);
  midi.renamePort(midi.deviceOutput(), "Zelphy II Stomp");
  handle = connect("Zelphy II Stomp");
  ASSERT_NE(handle, nullptr);
  send(0x11000000, {}, 0x11);
  // This output's name gives a 60 ms pump period, so nothing has gone out at 59 ms and the first
  // frame leaves at exactly 60.
  scheduler.advance(59);
  EXPECT_TRUE(midi.receivedByDevice().empty());
  scheduler.advance(1);
  ASSERT_EQ(midi.receivedByDevice().size(), 1u);
  EXPECT_EQ(midi.receivedByDevice()[0].timeMs, 60);
}

TEST_F(Transport, RepeatedSliderEditsCollapseButOtherEditsAllArrive) {
  using test::operator+;
  const auto edit = [](int parameter, float value) {
    return test::ints({0x01050001, 2, parameter}) + test::floats({value});
  };
  // Same bytes as chainChange(1, -1, 0, 0) in the queue tests: a removal at chain position 1.
  const Bytes removeSecondModule = test::ints({0x01040001}) + Bytes{1, 0xFF, 0} + test::ints({0});
  // Busy head, so the edits behind it are the ones that can be collapsed.
  send(0x11000000, {}, 0x11);  // busy head
  // The first two edits of parameter 3 are replaced by the 0.3 one; the edit of parameter 4 and
  // both removals stay.
  send(0x10000001, edit(3, 0.1F));
  send(0x10000001, edit(3, 0.2F));
  send(0x10000001, edit(3, 0.3F));
  send(0x10000001, edit(4, 0.5F));
  send(0x10000001, removeSecondModule);
  send(0x10000001, removeSecondModule);
  // Type 0x11 on the write address; dedup never drops a pending read.
  send(0x10000001, {}, 0x11);  // a read of the same address stays
  drain();
  const auto messages = midi.deviceMessages();
  // Busy head, the last edit of parameter 3, the edit of parameter 4, two removals and the read:
  // six messages.
  ASSERT_EQ(messages.size(), 6u);
  EXPECT_EQ(messages[1].body, edit(3, 0.3F));
  EXPECT_EQ(messages[2].body, edit(4, 0.5F));
  EXPECT_EQ(messages[3].body, removeSecondModule);
  EXPECT_EQ(messages[4].body, removeSecondModule);
  EXPECT_EQ(messages[5].type, 0x11);
}

TEST_F(Transport, StreamsLongerThanTheCountersAllowAreRefused) {
  setDeviceCompress(handle, 0);
  // Plain, 16376 bytes is over the chunk counters' limit; RoundTrip shows 16375 still passes.
  EXPECT_EQ(send(0x10000002, randomBytes(16376)), -1);
  setDeviceCompress(handle, 1);
  // The limit applies to the stream after compression, and random bytes only grow when compressed.
  EXPECT_EQ(send(0x10000002, randomBytes(16376)), -1);  // incompressible: grows
  // 40000 bytes of text shrink far enough to fit and arrive intact after decompression on the
  // device side.
  EXPECT_EQ(send(0x10000002, textLike(40000)), 0);       // compresses well below
  drain(30);
  ASSERT_EQ(midi.deviceMessages().size(), 1u);
  EXPECT_EQ(midi.deviceMessages()[0].body, textLike(40000));
}

// ---- round trips -----------------------------------------------------------------

struct RoundTripCase {
  std::size_t size;
  bool compression;
};

class RoundTrip : public Transport, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, BodiesArriveByteExactInBothDirections) {
  const RoundTripCase c = GetParam();
  // Both sides are set alike, so the library and the virtual device agree on whether bodies are
  // compressed.
  setDeviceCompress(handle, c.compression ? 1 : 0);
  midi.setCompression(c.compression);
  // Compressed cases use text so large bodies fit the counters, while plain cases use random bytes
  // seeded by size.
  const Bytes body = c.compression ? textLike(c.size) : randomBytes(c.size, static_cast<unsigned>(c.size));

  // Sent to a queued address; drain(100) covers the 16375-byte plain case's chunks at one per
  // tick.
  ASSERT_GE(send(0x14000000, body), 0);
  drain(100);
  const auto messages = midi.deviceMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].bodyUnreadable);
  EXPECT_EQ(messages[0].body, body);

  // The same body comes back the other way and must be posted to the host with type 0x12 and no
  // byte changed.
  midi.push(makeReply(0x14000000, body));
  const auto got = replies();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].address, 0x14000000);
  EXPECT_EQ(got[0].type, 0x12);
  EXPECT_EQ(got[0].bytes, body);
}

// The sizes cover empty, one byte and 182 to 184 around 183, plus the largest plain body (16375,
// one below the refused 16376) and a large compressed one.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         ::testing::Values(RoundTripCase{0, false}, RoundTripCase{1, false},
                                           RoundTripCase{182, false}, RoundTripCase{183, false},
                                           RoundTripCase{184, false}, RoundTripCase{16375, false},
                                           RoundTripCase{0, true}, RoundTripCase{1, true}, RoundTripCase{182, true},
                                           RoundTripCase{183, true}, RoundTripCase{184, true},
                                           RoundTripCase{40000, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.size) + (info.param.compression ? "Compressed" : "Plain");
                         });

TEST_F(Transport, RepliesOfTheDeviceAnswerRequests) {
  // Answers each message with its own address and a one-byte body holding its body length, so 3
  // bytes sent come back as {3}.
  midi.setResponder([](const DeviceMessage& m) {
    return std::vector<Reply>{makeReply(m.address, Bytes{static_cast<std::uint8_t>(m.body.size())})};
  });
  send(0x11000000, {}, 0x11);
  send(0x16000000, Bytes{1, 2, 3}, 0x11);
  drain(10);
  const auto got = replies();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].address, 0x11000000);
  EXPECT_EQ(got[1].bytes, Bytes{3});
}

// ---- faults of the device --------------------------------------------------------

enum class Outcome { Recovered, Dropped, EmptyReply };

struct FaultCase {
  std::string name;
  virt::ReplyFaults faults;
  Outcome outcome;
  std::uint32_t address = 0x10000000;
  std::size_t bodySize = 3000;
};

class DeviceFault : public Transport, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DeviceFault, ReplyIsRecoveredOrDroppedWithoutHarm) {
  const FaultCase& c = GetParam();
  // Random bytes do not compress, so 3000 of them span several chunks and the chunk faults have
  // chunks to hit.
  const Bytes body = randomBytes(c.bodySize, 9);  // incompressible: several chunks
  Reply reply = makeReply(c.address, body);
  reply.faults = c.faults;
  midi.push(reply);
  // A good reply afterwards is always handed on: nothing was left broken.
  midi.push(makeReply(0x18000000, Bytes{42}));

  std::vector<Data> got = replies();
  // The DirectFrameInTheMiddle fault injects frames at 0x12000000; they are dropped so every case
  // compares only the two replies.
  std::erase_if(got, [](const Data& d) { return d.address == 0x12000000; });  // injected direct frames
  ASSERT_FALSE(got.empty());
  // The good reply always comes last, so the faulty one can leave no state that blocks the next.
  EXPECT_EQ(got.back().address, 0x18000000);
  EXPECT_EQ(got.back().bytes, Bytes{42});
  got.pop_back();
  switch (c.outcome) {
    case Outcome::Recovered:
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].bytes, body);
      break;
    case Outcome::Dropped:
      EXPECT_TRUE(got.empty());
      break;
    case Outcome::EmptyReply:
      ASSERT_EQ(got.size(), 1u);
      EXPECT_TRUE(got[0].bytes.empty());
      break;
  }
}

// A captureless lambda converts to this function pointer; it sets one field of a default
// ReplyFaults.
virt::ReplyFaults fault(void (*set)(virt::ReplyFaults&)) {
  virt::ReplyFaults f;
  set(f);
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceFault,
    ::testing::Values(
        FaultCase{"DuplicatedChunk", fault([](auto& f) { f.duplicateChunk = 1; }), Outcome::Recovered},
        FaultCase{"DroppedChunk", fault([](auto& f) { f.dropChunk = 1; }), Outcome::Dropped},
        FaultCase{"SwappedChunks", fault([](auto& f) { f.swapWithNext = 1; }), Outcome::Dropped},
        FaultCase{"CorruptChecksum", fault([](auto& f) { f.corruptChecksum = 0; }), Outcome::Recovered},
        FaultCase{"OddNibbleCount", fault([](auto& f) { f.oddNibbleCount = 2; }), Outcome::Recovered},
        FaultCase{"TruncatedFrame", fault([](auto& f) { f.truncateChunk = 1; }), Outcome::Dropped},
        FaultCase{"DirectFrameInTheMiddle", fault([](auto& f) { f.directFrameBefore = 2; }), Outcome::Recovered},
        FaultCase{"OversizedLength", fault([](auto& f) { f.lengthField = 0x4000; }), Outcome::Dropped},
        FaultCase{"NegativeLength", fault([](auto& f) { f.lengthField = -5; }), Outcome::Dropped},
        FaultCase{"CorruptLzoBody", fault([](auto& f) { f.corruptBody = true; }), Outcome::Dropped},
        FaultCase{"EmptyBodyAtACompressingAddress", {}, Outcome::EmptyReply, 0x11000000, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(Transport, DirectFrameDuringAReplyIsHandedOnFirst) {
  Reply reply = makeReply(0x10000000, randomBytes(1000, 4));
  reply.faults.directFrameBefore = 2;
  midi.push(reply);
  const auto got = replies();
  // The injected direct frame comes before the interrupted reply, which still arrives whole.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].address, 0x12000000);
  EXPECT_EQ(got[1].bytes, reply.body);
}

TEST_F(Transport, FramesFromAnotherInputPortAreIgnored) {
  setDeviceCompress(handle, 0);
  // The handle's pointer value is the key under which the manager keeps the device.
  auto device = ZrLibraryRuntime::instance().manager().find(
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)));
  ASSERT_NE(device, nullptr);
  const auto frames = virt::makeChunkFrames(0x12, 0x10000000, Bytes{1, 2, 3});
  ASSERT_EQ(frames.size(), 1u);

  const virt::DetachedInputPort other(device->inputIdentifier() + "-other");
  // Same frame, but from an input whose identifier differs, so nothing is posted.
  device->handleIncomingSysEx(other, frames[0]);
  EXPECT_TRUE(replies().empty());

  const virt::DetachedInputPort own(device->inputIdentifier());
  // An input with the device's own identifier is accepted, and the 3-byte body arrives.
  device->handleIncomingSysEx(own, frames[0]);
  const auto got = replies();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, (Bytes{1, 2, 3}));
}

// ---- stopping -------------------------------------------------------------------

TEST_F(Transport, DisconnectMidTrafficSendsAndPostsNothingMore) {
  setDeviceCompress(handle, 0);
  // Five 1000-byte messages to distinct addresses, so none replaces another.
  for (int i = 0; i < 5; ++i) send(0x10000010 + static_cast<std::uint32_t>(i), randomBytes(1000, static_cast<unsigned>(i)));
  scheduler.advance(33 * 3);
  Reply partial = makeReply(0x10000000, randomBytes(1000, 7));
  // One chunk of the reply is dropped, so it is still being assembled at disconnect time.
  partial.faults.dropChunk = 5;  // the reply stays incomplete
  midi.push(partial);
  midi.flushInput();
  // Frames already sent by this point are the most allowed after disconnecting.
  const std::size_t sent = midi.receivedByDevice().size();

  disConnectDevice(handle);
  // 50 more ticks and a later reply must produce no frame, no post and no pending timer.
  scheduler.advance(33 * 50);
  midi.push(makeReply(0x18000000, Bytes{1}));
  EXPECT_EQ(midi.receivedByDevice().size(), sent);
  EXPECT_TRUE(replies().empty());
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
}

// ---- the support log ------------------------------------------------------------

// The texts of the log's entries so far, in order.
std::vector<std::string> logTexts() {
  std::vector<std::string> texts;
  const juce::StringArray lines =
      juce::StringArray::fromLines(ZrFileLog::instance().file().loadFileAsString().removeCharacters("\r"));
  // An entry's text is the line after a header ending in "Mask:DBGL_INFO:"; i + 1 < size keeps
  // that next line in range.
  for (int i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].endsWith("Mask:DBGL_INFO:")) texts.push_back(lines[i + 1].toStdString());
  return texts;
}

// Declared ahead so LogCase can hold an action that takes a LinkLog.
class LinkLog;

// The lines support reads to follow a connection, a message out and a reply
// in. An expected line ending in "*" stands for every line it starts.
struct LogCase {
  std::string name;
  std::function<void(LinkLog&)> act;
  std::vector<std::string> lines;
  friend void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }
};

// Makes the fixture's protected members public, because the cases' actions are lambdas outside the
// class.
class LinkLog : public Transport, public ::testing::WithParamInterface<LogCase> {
public:
  using Transport::connect;
  using Transport::drain;
  using Transport::handle;
  using Transport::midi;
  using Transport::send;
};

TEST_P(LinkLog, WritesItsLinesInOrder) {
  // Counts earlier entries, such as those from SetUp's connect, so only this case's lines are
  // compared.
  const std::size_t before = logTexts().size();
  GetParam().act(*this);
  // Delivers pending device frames so the receive path's lines are written before the log is read.
  midi.flushInput();
  std::vector<std::string> written = logTexts();
  written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(before));
  ASSERT_EQ(written.size(), GetParam().lines.size()) << ::testing::PrintToString(written);
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::string& expected = GetParam().lines[i];
    // A trailing "*" compares only the prefix before it, as with reply lines ending in the posted
    // bytes.
    if (!expected.empty() && expected.back() == '*')
      EXPECT_EQ(written[i].substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1)) << i;
    else
      EXPECT_EQ(written[i], expected) << i;
  }
}

void plain(LinkLog& t) {
  // Turns compression off on both sides, so the log shows the plain receive path.
  setDeviceCompress(t.handle, 0);
  t.midi.setCompression(false);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LinkLog,
    ::testing::Values(
        LogCase{"DisconnectingAndConnectingAgain",
                [](LinkLog& t) {
                  disConnectDevice(t.handle);
                  // Reconnecting must log stopping both ports, then scanning and restarting them.
                  t.handle = t.connect("Korvane II PRO");
                },
                {"stopDevice", "Stop_DelInDevice", "Stop_DelOutDevice", "scanInDevice-----",
                 "deviceMidiOutput startBackgroundThread", "deviceMidiInput stop and start"}},
        LogCase{"AConnectionWhosePortDoesNotOpen",
                [](LinkLog&) { EXPECT_EQ(connectDevice(-1, 0, "97", 0, 0, 0), nullptr); },
                {"deviceMidiOutput startBackgroundThread", "connectDevice: port did not open (input -1, output 0)",
                 "stopDevice", "Stop_DelOutDevice"}},
        LogCase{"AMessageQueuedSentAndRetired",
                [](LinkLog& t) {
                  t.send(0x11000000, {}, 0x11);
                  t.drain(3);
                },
                {"ZrMIDIMessage-----1", "messageQueue.size():1", "startQueueTimer-----1----false",
                 "startQueueTimer-----1", "isThisTheMessageThread-----false", "ZrMIDIDevice::timerCallback-----",
                 "sendMessage----", "ZrMIDIDevice::timerCallback-----"}},
        LogCase{"ACompressedMessageBehindAnother",
                [](LinkLog& t) {
                  t.send(0x11000000, {}, 0x11);
                  // The second message is compressed; the lines after it show the queue at 2 and
                  // the timer already running.
                  t.send(0x11000001, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
                },
                {"ZrMIDIMessage-----1", "messageQueue.size():1", "startQueueTimer-----1----false",
                 "startQueueTimer-----1", "isThisTheMessageThread-----false", "ZrMIDIMessage-----1",
                 "ZrMIDIMessage-----3", "messageQueue.size():2", "startQueueTimer-----2----true"}},
        LogCase{"TheHostTickingThePump",
                [](LinkLog& t) {
                  t.send(0x11000000, {}, 0x11);
                  // The host's timerCallback runs one pump tick directly, without advancing the
                  // scheduler.
                  timerCallback(t.handle, 0);
                },
                {"ZrMIDIMessage-----1", "messageQueue.size():1", "startQueueTimer-----1----false",
                 "startQueueTimer-----1", "isThisTheMessageThread-----false", "timerCallback",
                 "ZrMIDIDevice::timerCallback-----", "sendMessage----"}},
        LogCase{"ATypeThatDoesNotFitAFrame", [](LinkLog& t) { t.send(0x11000000, {}, 0x80); },
                {"message type 128 does not fit a frame, address 11000000"}},
        LogCase{"AStreamTooLongForTheCounters",
                [](LinkLog& t) {
                  plain(t);
                  // 16376 plain bytes exceed the chunk counters, so the message is built but
                  // refused.
                  t.send(0x10000002, Bytes(16376, 1));
                },
                {"ZrMIDIMessage-----1", "message too long for the chunk counters, address 10000002 length 16376"}},
        LogCase{"AReplyInOneChunk",
                [](LinkLog& t) {
                  plain(t);
                  // Ten bytes fit one chunk, so one putData reaches offset 10 and finishes the
                  // stream.
                  t.midi.push(makeReply(0x14000000, Bytes(10, 7)));
                },
                {"handleIncomingMidiMessage", "head->getOffset() -----0", "putData suer-----size:10   bOffset:0   offset:10",
                 "put data finsh address -----0", "not deCompress  ----- ", "reciveMidiData-----",
                 "post reply bytes 0x*"}},
        LogCase{"AReplyInThreeChunksTheSecondRepeated",
                [](LinkLog& t) {
                  plain(t);
                  Reply reply = makeReply(0x18000002, Bytes(400, 7));
                  // The 400-byte reply arrives as 175, 183 and 42 body bytes, with chunk offsets
                  // 0, 183 and 366; the repeat of the second chunk (offset 183) fails putData and
                  // leaves the length at 358 until the last chunk reaches 400.
                  reply.faults.duplicateChunk = 1;
                  t.midi.push(reply);
                },
                {"handleIncomingMidiMessage", "head->getOffset() -----0",
                 "putData suer-----size:175   bOffset:0   offset:175", "put data address-----2   totalLen:400 / len:175",
                 "handleIncomingMidiMessage", "head->getOffset() -----183",
                 "putData suer-----size:183   bOffset:175   offset:358", "ret == 0 -----1111",
                 "put data address-----2   totalLen:400 / len:358", "handleIncomingMidiMessage",
                 "head->getOffset() -----183", "putData error -----size:183   bOffset:175   offset:358",
                 "ret != 0 -----", "put data address-----2   totalLen:400 / len:358", "handleIncomingMidiMessage",
                 "head->getOffset() -----366", "putData suer-----size:42   bOffset:358   offset:400",
                 "ret == 0 -----1111", "put data finsh address -----2", "not deCompress  ----- ",
                 "reciveMidiData-----", "post reply bytes 0x*"}},
        LogCase{"ACompressedReplyWithABadChecksum",
                [](LinkLog& t) {
                  Reply reply = makeReply(0x11000000, Bytes(20, 7));
                  // The checksum fault is logged, yet the reply is still assembled and posted, as
                  // with CorruptChecksum among the faults.
                  reply.faults.corruptChecksum = 0;
                  t.midi.push(reply);
                },
                {"handleIncomingMidiMessage", "crc fail != crcFlag -----", "head->getOffset() -----0",
                 "putData suer-----size:*", "put data finsh address -----0", "reciveMidiData-----",
                 "post reply bytes 0x*"}},
        LogCase{"ADirectFrame",
                [](LinkLog& t) { t.midi.inject(virt::makeDirectFrame(0x11, 0x12000000)); },
                {"handleIncomingMidiMessage", "reciveMidiData-----", "post reply bytes 0x*"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Transport, QueueWaitsWhileAnUpdateHoldsTheWire) {
  auto device = ZrLibraryRuntime::instance().manager().find(
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)));
  ASSERT_NE(device, nullptr);
  // While the update state is 2 the queue sends nothing for ten ticks.
  device->setUpdateState(2);
  send(0x11000000, {}, 0x11);
  scheduler.advance(33 * 10);
  EXPECT_TRUE(midi.receivedByDevice().empty());
  // With the state back at 0, the next tick sends the waiting message.
  device->setUpdateState(0);
  scheduler.advance(33);
  EXPECT_EQ(midi.receivedByDevice().size(), 1u);
}

}  // namespace
}  // namespace zr
