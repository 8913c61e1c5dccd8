#include <gtest/gtest.h>

#include <string>

#include "link/SendQueue.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Msg {
  std::uint32_t address;
  std::uint8_t type;
  Bytes body;
};

ZrMIDIMessage build(const Msg& m) { return *ZrMIDIMessage::make(m.address, m.body, m.type, true); }

// A preset edit: sub-command, target slot, then the 4-byte value.
Msg edit(std::uint8_t subCommand, std::uint8_t value, std::uint32_t address = 0x10000001) {
  return {address, 0x12, {subCommand, 0, 0, 1, 2, value, 0, 0, 0}};
}

const Msg X{0x20000000, 0x11, {}};
const Msg Y{0x30000000, 0x11, {}};
const Msg A{0x14000000, 0x11, {1, 2, 3, 4, 5}};
const Msg E{0x5000001, 0x12, {9, 9, 9, 9, 9}};

struct DedupCase {
  std::string name;
  std::vector<Msg> queued;
  Msg incoming;
  std::vector<std::int32_t> idsAfter;  // ids in queue order; the new message's id is queued.size()
  std::vector<std::int32_t> replaced;
};

class Deduplication : public ::testing::TestWithParam<DedupCase> {};

TEST_P(Deduplication, RemovesOnlyTheNewestSupersededMessageBehindTheHead) {
  const DedupCase& c = GetParam();
  SendQueue queue;
  for (const auto& m : c.queued) queue.push(build(m));
  std::vector<std::int32_t> replaced;
  const std::int32_t id = queue.push(build(c.incoming), [&](std::int32_t removedId, int code, std::uint32_t address) {
    EXPECT_EQ(code, SEND_RESULT_REPLACED);
    EXPECT_EQ(address, c.incoming.address);
    replaced.push_back(removedId);
  });
  EXPECT_EQ(id, static_cast<std::int32_t>(c.queued.size()));
  std::vector<std::int32_t> ids;
  for (const auto& [address, messageId] : queue.contents()) ids.push_back(messageId);
  EXPECT_EQ(ids, c.idsAfter);
  EXPECT_EQ(replaced, c.replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Deduplication,
    ::testing::Values(
        DedupCase{"HeadIsNeverRemoved", {A, Y}, A, {0, 1, 2}, {}},
        DedupCase{"QueuedCopyBehindTheHeadIsReplaced", {X, A, Y}, A, {0, 2, 3}, {1}},
        DedupCase{"TheCopyBehindTheHeadGoesTheHeadCopyStays", {A, A}, A, {0, 2}, {1}},
        DedupCase{"ExemptAddressesNeverReplace", {X, E, E}, E, {0, 1, 2, 3}, {}},
        DedupCase{"AQueueOfOneIsNeverDeduplicated", {A}, A, {0, 1}, {}},
        DedupCase{"RepeatsOfOneSliderCollapse", {X, edit(1, 5)}, edit(1, 9), {0, 2}, {1}},
        DedupCase{"AnEditOfAnotherParameterKeepsTheFirst", {X, edit(1, 5)}, edit(2, 5), {0, 1, 2}, {}},
        DedupCase{"WritesOfDifferentSettingsBothStay", {X, edit(3, 1, 0x11000001)}, edit(4, 1, 0x11000001),
                  {0, 1, 2}, {}},
        DedupCase{"AWriteNeverRemovesAPendingRead", {X, Msg{0x10000001, 0x11, {}}}, edit(1, 5), {0, 1, 2}, {}},
        DedupCase{"ShortBodiesMustMatchWhole", {X, Msg{0x16000000, 0x12, {1, 2}}}, Msg{0x16000000, 0x12, {1, 3}},
                  {0, 1, 2}, {}},
        DedupCase{"EqualShortBodiesCollapse", {X, Msg{0x16000000, 0x12, {1, 2}}}, Msg{0x16000000, 0x12, {1, 2}},
                  {0, 2}, {1}}),
    [](const auto& info) { return info.param.name; });

// A chunk sender that behaves like a connected output.
int sendToOutput(ZrMIDIMessage& message, std::vector<Bytes>& wire) {
  Bytes frame;
  const int result = message.takeNextChunk(frame);
  wire.push_back(frame);
  return result;
}

TEST(SendQueuePump, SendsOneChunkPerTickAndRetiresOnTheNextTick) {
  SendQueue queue;
  std::vector<Bytes> wire;
  std::vector<std::pair<std::int32_t, int>> results;
  const auto onResult = [&](std::int32_t id, int code, std::uint32_t) { results.emplace_back(id, code); };
  const Bytes big(392, 0x55);  // 400-byte stream: three chunks
  queue.push(*ZrMIDIMessage::make(0x10000002, big, 0x12, false));
  queue.push(build(X));
  const auto send = [&](ZrMIDIMessage& m) { return sendToOutput(m, wire); };

  std::vector<bool> emptyAfter;
  for (int tick = 0; tick < 6; ++tick) emptyAfter.push_back(queue.pumpOnce(send, onResult));
  // ticks: chunk, chunk, last chunk, retire, X's only chunk, retire X
  EXPECT_EQ(wire.size(), 4u);
  EXPECT_EQ(emptyAfter, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_EQ(results, (std::vector<std::pair<std::int32_t, int>>{{0, SEND_RESULT_RETIRED}, {1, SEND_RESULT_RETIRED}}));
}

TEST(SendQueuePump, AMessageThatCannotBeSentStaysAtTheHead) {
  SendQueue queue;
  queue.push(build(X));
  for (int tick = 0; tick < 3; ++tick)
    EXPECT_FALSE(queue.pumpOnce([](ZrMIDIMessage&) { return SEND_NOT_POSSIBLE; }));
  EXPECT_EQ(queue.size(), 1u);
}

TEST(SendQueuePump, IdsCountUpPerQueueAndClearEmptiesIt) {
  SendQueue queue;
  EXPECT_EQ(queue.push(build(X)), 0);
  EXPECT_EQ(queue.push(build(Y)), 1);
  queue.clear();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.push(build(X)), 2);
  EXPECT_TRUE(queue.pumpOnce([](ZrMIDIMessage& m) {
    m.sendState = 2;
    return SEND_LAST_CHUNK;
  }) == false);
}

}  // namespace
}  // namespace zr
