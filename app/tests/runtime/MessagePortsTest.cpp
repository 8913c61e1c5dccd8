/*
 * Tests MessagePorts, which takes ZrCObject messages posted by port id from any thread, copies
 * them and hands each to its port's handler through the TaskQueue driven by a VirtualClock.
 * Helpers build array and external-bytes objects by hand. External bytes carry a finalizer that
 * frees the buffer and counts its calls in a Finalised peer, so tests can see when the ports take
 * the bytes over and when they release them. A refused post leaves the bytes with the sender, and
 * the test then frees them itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "ZrPortApi.h"
#include "runtime/MessagePorts.h"
#include "runtime/TaskQueue.h"
#include "runtime/VirtualClock.h"

using zr::MessagePorts;
using zr::PortMessage;
using zr::TaskQueue;
using zr::VirtualClock;

namespace {

// Stores the caller's pointer array as it is; the caller keeps values and the objects they point
// at alive for as long as post reads them.
ZrCObject arrayObject(ZrCObject** values, intptr_t length) {
  ZrCObject o{};
  o.type = ZrCObject_kArray;
  o.value.as_array.values = values;
  o.value.as_array.length = length;
  return o;
}

// Heap bytes whose finalizer counts its calls in `peer`.
struct Finalised {
  // Tests expect 0 before a message is handled or dropped, and one per external-bytes object
  // after.
  int calls = 0;
};

// Frees the buffer made with new[] in bytesObject, then counts the call. Tests also call it by
// hand for bytes that a refused post left with them.
void countingFinalizer(uint8_t* data, void* peer) {
  delete[] data;
  ++static_cast<Finalised*>(peer)->calls;
}

// Copies the listed bytes into a new[] buffer and wires up the counting finalizer; an empty list
// still gives a buffer that needs delete[].
ZrCObject bytesObject(std::initializer_list<uint8_t> bytes, Finalised* counter) {
  auto* data = new uint8_t[bytes.size()];
  std::copy(bytes.begin(), bytes.end(), data);
  ZrCObject o{};
  o.type = ZrCObject_kExternalBytes;
  o.value.as_external_bytes.data = data;
  o.value.as_external_bytes.length = static_cast<intptr_t>(bytes.size());
  o.value.as_external_bytes.peer = counter;
  o.value.as_external_bytes.finalizer = &countingFinalizer;
  return o;
}

// Member order matters: the queue is built from the clock and the ports from the queue, so they
// are destroyed in reverse.
struct PortsFixture : ::testing::Test {
  VirtualClock clock;
  TaskQueue queue{clock};
  MessagePorts ports{queue};
};

}  // namespace

// post must copy during the call: after it returns the sender overwrites a and nulls the second
// pointer, yet the handler still sees 1 and 0x1234567890.
TEST_F(PortsFixture, PostCopiesTheMessageBeforeReturning) {
  std::vector<int64_t> received;
  const ZrPort port = ports.open([&](const PortMessage& m) {
    for (const auto& e : m.elements()) received.push_back(e.integer());
  });
  ZrCObject a = int32Object(1), b = int64Object(0x1234567890LL);
  std::array<ZrCObject*, 2> values{&a, &b};
  ZrCObject message = arrayObject(values.data(), 2);
  ASSERT_TRUE(MessagePorts::post(port, &message));
  // The sender reuses its structures at once.
  a = int32Object(-7);
  values[1] = nullptr;
  clock.runPending();
  EXPECT_EQ(received, (std::vector<int64_t>{1, 0x1234567890LL}));
}

// Four threads each post 200 messages of [thread, seq]. Nothing is delivered while they post;
// runPending then delivers all 800 on the test thread. Each thread's seq list comes out sorted, so
// each poster's order is kept however the threads interleave.
TEST_F(PortsFixture, PostsFromSeveralThreadsArriveInPostingOrderOnTheOwnersThreadOnly) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::map<int, std::vector<int>> sequences;
  std::set<std::thread::id> deliveryThreads;
  int delivered = 0;
  const ZrPort port = ports.open([&](const PortMessage& m) {
    sequences[static_cast<int>(m[0].integer())].push_back(static_cast<int>(m[1].integer()));
    deliveryThreads.insert(std::this_thread::get_id());
    ++delivered;
  });
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    // t and port are captured by value because the loop moves on before the thread runs.
    posters.emplace_back([t, port] {
      for (int i = 0; i < kPerThread; ++i) {
        ZrCObject thread = int32Object(t), seq = int32Object(i);
        ZrCObject* values[] = {&thread, &seq};
        ZrCObject message = arrayObject(values, 2);
        ASSERT_TRUE(MessagePorts::post(port, &message));
      }
    });
  }
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(delivered, 0) << "nothing may run on a posting thread";
  clock.runPending();
  EXPECT_EQ(delivered, kThreads * kPerThread);
  EXPECT_EQ(deliveryThreads, std::set<std::thread::id>{std::this_thread::get_id()});
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(sequences[t].size(), static_cast<std::size_t>(kPerThread));
    EXPECT_TRUE(std::is_sorted(sequences[t].begin(), sequences[t].end())) << "thread " << t;
  }
}

// The finalizer count is 0 inside the handler and 1 after it. The bytes therefore stay valid for
// the whole handler call and are released exactly once afterwards.
TEST_F(PortsFixture, ExternalBytesAreReadableInTheHandlerAndFinalisedOnceAfterIt) {
  Finalised counter;
  std::vector<uint8_t> seen;
  int finalisedDuringHandler = -1;
  const ZrPort port = ports.open([&](const PortMessage& m) {
    auto bytes = m[1].bytes();
    seen.assign(bytes.begin(), bytes.end());
    finalisedDuringHandler = counter.calls;
  });
  ZrCObject shape = int32Object(ZR_PORT_SHAPE_DATA);
  ZrCObject bytes = bytesObject({0xF0, 0x12, 0xF7}, &counter);
  ZrCObject* values[] = {&shape, &bytes};
  ZrCObject message = arrayObject(values, 2);
  ASSERT_TRUE(MessagePorts::post(port, &message));
  EXPECT_EQ(counter.calls, 0);
  clock.runPending();
  EXPECT_EQ(seen, (std::vector<uint8_t>{0xF0, 0x12, 0xF7}));
  EXPECT_EQ(finalisedDuringHandler, 0);
  EXPECT_EQ(counter.calls, 1);
}

// The message here is a bare bytes object rather than an array. Closing before runPending drops it
// unhandled, but its finalizer still runs once.
TEST_F(PortsFixture, MessageForAPortClosedBeforeItsTurnIsDroppedAndItsBytesFreed) {
  Finalised counter;
  int handled = 0;
  const ZrPort port = ports.open([&](const PortMessage&) { ++handled; });
  ZrCObject bytes = bytesObject({1, 2}, &counter);
  ASSERT_TRUE(MessagePorts::post(port, &bytes));
  ports.close(port);
  clock.runPending();
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_FALSE(ports.isOpen(port));
}

// The handler closes its own port on the first message. The second, already queued, is dropped,
// and both finalizers run: one after handling, one on dropping.
TEST_F(PortsFixture, HandlerClosingItsPortDropsTheMessagesBehind) {
  Finalised counter;
  int handled = 0;
  // Set before the lambda captures it by reference, so the handler reads the id that open returns.
  ZrPort port = 0;
  port = ports.open([&](const PortMessage&) {
    ++handled;
    ports.close(port);
  });
  ZrCObject first = bytesObject({1}, &counter);
  ZrCObject second = bytesObject({2}, &counter);
  ASSERT_TRUE(MessagePorts::post(port, &first));
  ASSERT_TRUE(MessagePorts::post(port, &second));
  clock.runPending();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(counter.calls, 2);
}

TEST_F(PortsFixture, PostToAPortThatIsNotOpenFailsAndLeavesTheBytesWithTheSender) {
  const ZrPort closed = ports.open([](const PortMessage&) {});
  ports.close(closed);
  struct Case {
    const char* name;
    ZrPort port;
  };
  // The refused targets are id 0, an id far beyond any opened, and a closed one. The finalizer
  // must not run even after runPending, since the bytes still belong to the sender.
  for (const Case& c : {Case{"zero", 0}, Case{"never opened", closed + 1000000}, Case{"closed", closed}}) {
    SCOPED_TRACE(c.name);
    Finalised counter;
    ZrCObject bytes = bytesObject({9}, &counter);
    EXPECT_FALSE(MessagePorts::post(c.port, &bytes));
    clock.runPending();
    EXPECT_EQ(counter.calls, 0);
    countingFinalizer(bytes.value.as_external_bytes.data, &counter);  // the sender frees its own
  }
}

// Each malformed message puts the same valid bytes object next to the broken part. The whole
// message must be refused, and no finalizer may run, so the sender still owns the bytes and frees
// them at the end.
TEST_F(PortsFixture, MalformedMessageIsRefusedWholeAndNothingIsTakenOver) {
  int handled = 0;
  const ZrPort port = ports.open([&](const PortMessage&) { ++handled; });

  Finalised counter;
  ZrCObject bytes = bytesObject({1, 2, 3}, &counter);
  ZrCObject unknownType{};
  const int notAType = 99;  // bits a broken sender could leave there
  // memcpy puts an int with no matching enumerator into the type field without going through an
  // enum conversion.
  std::memcpy(&unknownType.type, &notAType, sizeof notAType);
  ZrCObject negativeBytes = bytesObject({}, &counter);
  // Its buffer is never finalised, so the test deletes it directly at the end.
  negativeBytes.value.as_external_bytes.length = -1;

  ZrCObject* withNull[] = {&bytes, nullptr};
  ZrCObject* withUnknown[] = {&bytes, &unknownType};
  ZrCObject* withNegativeBytes[] = {&bytes, &negativeBytes};
  ZrCObject* withBytes[] = {&bytes};

  // A chain of arrays one deeper than allowed, with the bytes at the bottom.
  std::vector<ZrCObject> chain(PortMessage::kMaxDepth + 1);
  // links is sized up front and never grows, so &links[i] stays valid. chain[i] points at chain[i
  // + 1] and the last at the bytes, giving kMaxDepth + 1 nested arrays.
  std::vector<ZrCObject*> links(chain.size());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    links[i] = i + 1 < chain.size() ? &chain[i + 1] : &bytes;
    chain[i] = arrayObject(&links[i], 1);
  }

  struct Case {
    const char* name;
    ZrCObject message;
  };
  const Case cases[] = {
      {"null element", arrayObject(withNull, 2)},
      {"unknown element type", arrayObject(withUnknown, 2)},
      {"negative byte length", arrayObject(withNegativeBytes, 2)},
      {"negative array length", arrayObject(withBytes, -1)},
      {"missing element list", arrayObject(nullptr, 1)},
      {"nested too deeply", chain[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZrCObject message = c.message;
    EXPECT_FALSE(MessagePorts::post(port, &message));
  }
  clock.runPending();
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(counter.calls, 0);
  countingFinalizer(bytes.value.as_external_bytes.data, &counter);
  delete[] negativeBytes.value.as_external_bytes.data;
}

// After closeAll and queue.close, both queued finalizers have run without any runPending, and a
// later post to a closed port fails.
TEST_F(PortsFixture, ClosingEveryPortFreesTheBytesStillQueued) {
  Finalised counter;
  const ZrPort a = ports.open([](const PortMessage&) {});
  const ZrPort b = ports.open([](const PortMessage&) {});
  ZrCObject first = bytesObject({1}, &counter);
  ZrCObject second = bytesObject({2}, &counter);
  ASSERT_TRUE(MessagePorts::post(a, &first));
  ASSERT_TRUE(MessagePorts::post(b, &second));
  ports.closeAll();
  queue.close();
  EXPECT_EQ(counter.calls, 2);
  ZrCObject third = int32Object(3);
  EXPECT_FALSE(MessagePorts::post(a, &third));
}

// Ids from two MessagePorts over separate queues never collide, across 50 rounds in which the
// first closes each port right after opening it.
TEST_F(PortsFixture, PortIdsAreNonZeroUniqueAndNeverReused) {
  TaskQueue otherQueue(clock);
  MessagePorts other(otherQueue);
  std::set<ZrPort> seen;
  for (int i = 0; i < 50; ++i) {
    const ZrPort mine = ports.open([](const PortMessage&) {});
    const ZrPort theirs = other.open([](const PortMessage&) {});
    EXPECT_NE(mine, 0);
    EXPECT_TRUE(seen.insert(mine).second);
    EXPECT_TRUE(seen.insert(theirs).second);
    ports.close(mine);
  }
  // Closing is the owner's business: another instance cannot close my port.
  const ZrPort mine = ports.open([](const PortMessage&) {});
  // The id was not opened by other, so its close leaves the port open in ports.
  other.close(mine);
  EXPECT_TRUE(ports.isOpen(mine));
}

// The API table lists name and function pairs and ends with a null name. The test finds the post
// function by its name, casts it and checks that it delivers the same way MessagePorts::post does.
TEST_F(PortsFixture, ApiTableListsThePostFunctionUnderItsNameAndEndsWithANullName) {
  const ZrApiData* api = MessagePorts::apiData();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->major, 2);
  ZrPostCObjectFn postFn = nullptr;
  int entries = 0;
  for (const ZrApiEntry* e = api->functions; e->name != nullptr; ++e, ++entries) {
    if (std::strcmp(e->name, ZR_POST_FUNCTION_NAME) == 0) postFn = reinterpret_cast<ZrPostCObjectFn>(e->function);
  }
  EXPECT_GE(entries, 1);
  ASSERT_NE(postFn, nullptr);

  int64_t received = 0;
  const ZrPort port = ports.open([&](const PortMessage& m) { received = m.integer(); });
  // A single int64 object rather than an array; the handler reads it with m.integer().
  ZrCObject message = int64Object(-1);
  EXPECT_TRUE(postFn(port, &message));
  clock.runPending();
  EXPECT_EQ(received, -1);
}
