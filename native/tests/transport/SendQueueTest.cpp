/*
 * Exercises SendQueue on its own: small Msg descriptions are built into messages, pushed, and then
 * checked through the ids that contents() lists and the callbacks given to push and pumpOnce. The
 * Deduplication suite first pushes each case's queued messages. It then pushes the incoming one
 * with a replacement callback and compares the ids left in the queue, and those reported as
 * replaced, with the case. Ids come from push in push order, starting at 0 for a fresh queue. The
 * pump tests call pumpOnce by hand with a sender lambda, so each call is one tick, and check the
 * frames on the wire, the returned empty flag and the retire results.
 */
#include <gtest/gtest.h>

#include <string>

#include "CommandBytes.h"
#include "link/SendQueue.h"

namespace zr {
namespace {

using test::Bytes;
using test::floats;
using test::ints;
using test::text;
using test::operator+;

// Plain description of one message (address, type byte, body) that build turns into a
// ZrMIDIMessage.
struct Msg {
  std::uint32_t address;
  std::uint8_t type;
  Bytes body;
};

// make's result is dereferenced directly, so every Msg built here must be one that make accepts.
ZrMIDIMessage build(const Msg& m) { return *ZrMIDIMessage::make(m.address, m.body, m.type, true); }

// The host's commands in the layouts the application sends.
Msg presetWrite(std::int64_t subCommand, const Bytes& fields) { return {0x10000001, 0x12, ints({subCommand}) + fields}; }
// Slot and index pick the target and the float is the value, so edits that differ only in value
// count as one target in the Deduplication cases.
Msg parameter(int slot, int index, float value) { return presetWrite(0x01050001, ints({slot, index}) + floats({value})); }
Msg volume(int value) { return presetWrite(0x01050003, ints({value})); }
// The name goes through text with a width of 17, after the preset index.
Msg presetName(int index, const char* name) { return presetWrite(0x01010001, ints({index}) + text(name, 17)); }
// Chain positions as signed bytes: insert (-1, to, module, algorithm),
// remove (from, -1, 0, 0), move (from, to, -1, -1).
Msg chainChange(int from, int to, int module, int algorithm) {
  // The casts turn -1 into 0xFF, the signed-byte form described above, so a removal at position 1
  // becomes the bytes 1, 0xFF, 0.
  return presetWrite(0x01040001, Bytes{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                                       static_cast<std::uint8_t>(module)} + ints({algorithm}));
}
Msg paste(int to, int module, int algorithm, std::initializer_list<float> values) {
  // The leading 0xFF is a from position of -1, as in an insert, followed by target, module,
  // algorithm and the copied float values.
  return presetWrite(0x01040003, Bytes{0xFF, static_cast<std::uint8_t>(to), static_cast<std::uint8_t>(module)} +
                                     ints({algorithm}) + floats(values));
}
Msg algorithmChange(int slot, int module, int algorithm) {
  return presetWrite(0x01040002, Bytes{static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(module)} +
                                     ints({algorithm}));
}
// Selection uses the same sub-command that readCurrentIndex asks for.
Msg select(int index) { return presetWrite(0x010A0001, ints({index})); }
// A setting write has its own address and no sub-command; the first int picks the target, so
// 0x2300 and 0x2301 are different targets.
Msg setting(int type, int value) { return {0x11000001, 0x12, ints({type, value})}; }
// The third int is 4096 times fill and 4096 fill bytes follow the name, so two calls with one slot
// and fill give identical bodies.
Msg irRecord(int slot, std::uint8_t fill) { return {0x14000001, 0x12, ints({slot, 0, 4096 * fill}) + text("Cab", 20) + Bytes(4096, fill)}; }
// The save address is both exempt from replacement and a barrier that a value write is not moved
// past.
Msg save(int position) { return {0x05000001, 0x12, ints({position}) + text("Kept", 17)}; }
Msg presetMove(int from, int to) { return {0x05000003, 0x12, ints({from, to})}; }
Msg presetDelete(int index) { return {0x05000005, 0x12, ints({index})}; }
Msg presetCopy(int source, int target) { return {0x05000006, 0x12, ints({source, target})}; }
// A read (type 0x11) of the write address, with the select sub-command as its only body.
Msg readCurrentIndex() { return {0x10000001, 0x11, ints({0x010A0001})}; }

// Listed first in most cases, so it is the head: the head is never removed, and the value write
// behind it can be replaced.
const Msg Busy{0x11000000, 0x11, {}};  // a read at the head, being sent

struct DedupCase {
  std::string name;
  std::vector<Msg> queued;
  Msg incoming;
  // Example: queued {Busy, parameter} gives ids 0 and 1, so the incoming message gets id 2.
  std::vector<std::int32_t> idsAfter;  // ids in queue order; the new message's id is queued.size()
  // Ids passed to the replacement callback, in the order it was called.
  std::vector<std::int32_t> replaced;
  friend void PrintTo(const DedupCase& c, std::ostream* os) { *os << c.name; }
};

class Deduplication : public ::testing::TestWithParam<DedupCase> {};

TEST_P(Deduplication, RemovesOnlyTheNewestSupersededValueWriteBehindTheHead) {
  const DedupCase& c = GetParam();
  SendQueue queue;
  for (const auto& m : c.queued) queue.push(build(m));
  std::vector<std::int32_t> replaced;
  // The callback must fire only for removed messages, with SEND_RESULT_REPLACED and the incoming
  // message's address.
  const std::int32_t id = queue.push(build(c.incoming), [&](std::int32_t removedId, int code, std::uint32_t address) {
    EXPECT_EQ(code, SEND_RESULT_REPLACED);
    EXPECT_EQ(address, c.incoming.address);
    replaced.push_back(removedId);
  });
  // The new id equals the count pushed before, even when a queued message was removed, so a
  // removal does not free an id.
  EXPECT_EQ(id, static_cast<std::int32_t>(c.queued.size()));
  std::vector<std::int32_t> ids;
  for (const auto& [address, messageId] : queue.contents()) ids.push_back(messageId);
  EXPECT_EQ(ids, c.idsAfter);
  EXPECT_EQ(replaced, c.replaced);
}

// Trace of RepeatsOfOneSliderCollapse: Busy is 0, the queued edit 1, the incoming edit 2; edit 2
// replaces 1, leaving {0, 2} with {1} reported. In ExemptAddressesNeverReplace three saves with
// one position all stay.
INSTANTIATE_TEST_SUITE_P(
    ValueWrites, Deduplication,
    ::testing::Values(
        DedupCase{"RepeatsOfOneSliderCollapse", {Busy, parameter(3, 2, 0.5F)}, parameter(3, 2, 0.7F), {0, 2}, {1}},
        DedupCase{"AnEditOfAnotherParameterKeepsTheFirst", {Busy, parameter(3, 2, 0.5F)}, parameter(3, 1, 0.5F),
                  {0, 1, 2}, {}},
        DedupCase{"TheSameParameterOfAnotherSlotKeepsTheFirst", {Busy, parameter(3, 2, 0.5F)}, parameter(4, 2, 0.5F),
                  {0, 1, 2}, {}},
        DedupCase{"RepeatsOfOneSettingCollapse", {Busy, setting(0x2300, 1)}, setting(0x2300, 0), {0, 2}, {1}},
        DedupCase{"WritesOfDifferentSettingsBothStay", {Busy, setting(0x2300, 1)}, setting(0x2301, 1), {0, 1, 2}, {}},
        DedupCase{"ANewerNameOfOnePresetReplacesTheQueuedOne", {Busy, presetName(3, "Lead")}, presetName(3, "Rhythm"),
                  {0, 2}, {1}},
        DedupCase{"ARecordResentForOneSlotReplacesTheQueuedOne", {Busy, irRecord(2, 1)}, irRecord(2, 1), {0, 2}, {1}},
        DedupCase{"ValueWritesOfOtherTargetsInBetweenAreNoObstacle",
                  {Busy, volume(10), setting(0x2300, 1), parameter(0, 0, 1.0F)}, volume(11), {0, 2, 3, 4}, {1}},
        DedupCase{"HeadIsNeverRemoved", {volume(10), Busy}, volume(11), {0, 1, 2}, {}},
        DedupCase{"TheCopyBehindTheHeadGoesTheHeadCopyStays", {volume(10), volume(10)}, volume(10), {0, 2}, {1}},
        DedupCase{"AQueueOfOneIsNeverDeduplicated", {volume(10)}, volume(11), {0, 1}, {}},
        DedupCase{"AWriteWithoutItsValueIsNoValueWrite", {Busy, presetWrite(0x01050001, ints({3, 2}))},
                  presetWrite(0x01050001, ints({3, 2})), {0, 1, 2}, {}},
        DedupCase{"ExemptAddressesNeverReplace", {Busy, save(3), save(3)}, save(3), {0, 1, 2, 3}, {}}),
    [](const auto& info) { return info.param.name; });

// Two of these in a row are two operations: the application applied both,
// so the device must get both, however alike their bytes.
INSTANTIATE_TEST_SUITE_P(
    OtherCommands, Deduplication,
    ::testing::Values(
        DedupCase{"TwoRemovalsAtOneChainPositionBothStay", {Busy, chainChange(1, -1, 0, 0)}, chainChange(1, -1, 0, 0),
                  {0, 1, 2}, {}},
        DedupCase{"TwoMovesOfOneChainPositionBothStay", {Busy, chainChange(0, 2, -1, -1)}, chainChange(0, 2, -1, -1),
                  {0, 1, 2}, {}},
        DedupCase{"TwoInsertsOfOneTypeAtOnePositionBothStay", {Busy, chainChange(-1, 0, 9, 1)},
                  chainChange(-1, 0, 9, 2), {0, 1, 2}, {}},
        DedupCase{"TwoPastesOfOneCopyBothStay", {Busy, paste(1, 6, 2, {0.5F, 0.25F})}, paste(1, 6, 2, {0.5F, 0.25F}),
                  {0, 1, 2}, {}},
        DedupCase{"TwoAlgorithmChangesOfOneSlotBothStay", {Busy, algorithmChange(1, 4, 9)}, algorithmChange(1, 4, 10),
                  {0, 1, 2}, {}},
        DedupCase{"TwoSelectionsBothStay", {Busy, select(3)}, select(5), {0, 1, 2}, {}},
        DedupCase{"TwoPresetMovesFromOneIndexBothStay", {Busy, presetMove(0, 5)}, presetMove(0, 9), {0, 1, 2}, {}},
        DedupCase{"TwoDeletesOfOnePresetBothStay", {Busy, presetDelete(4)}, presetDelete(4), {0, 1, 2}, {}},
        DedupCase{"TwoCopiesOfOnePresetBothStay", {Busy, presetCopy(4, 7)}, presetCopy(4, 8), {0, 1, 2}, {}},
        DedupCase{"TwoIdenticalReadsBothStay", {Busy, readCurrentIndex()}, readCurrentIndex(), {0, 1, 2}, {}},
        DedupCase{"AWriteNeverRemovesAPendingReadOfItsAddress", {Busy, readCurrentIndex()}, parameter(0, 0, 1.0F),
                  {0, 1, 2}, {}}),
    [](const auto& info) { return info.param.name; });

// A value write is not moved past a command that stores, re-addresses or
// reports the state it changes.
INSTANTIATE_TEST_SUITE_P(
    Barriers, Deduplication,
    ::testing::Values(
        DedupCase{"AnEditBeforeASaveStays", {Busy, volume(10), save(3)}, volume(11), {0, 1, 2, 3}, {}},
        DedupCase{"ANameBeforeAPresetMoveStays", {Busy, presetName(3, "Lead"), presetMove(3, 0)},
                  presetName(3, "Rhythm"), {0, 1, 2, 3}, {}},
        DedupCase{"AnEditBeforeAChainChangeStays", {Busy, parameter(3, 2, 0.5F), chainChange(1, -1, 0, 0)},
                  parameter(3, 2, 0.7F), {0, 1, 2, 3}, {}},
        DedupCase{"AnEditBeforeAReadStays", {Busy, volume(10), readCurrentIndex()}, volume(11), {0, 1, 2, 3}, {}}),
    [](const auto& info) { return info.param.name; });

// A chunk sender that behaves like a connected output.
int sendToOutput(ZrMIDIMessage& message, std::vector<Bytes>& wire) {
  // takeNextChunk fills frame and returns the result code that pumpOnce acts on; every frame taken
  // is recorded as sent.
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
  // The 392-byte body makes a 400-byte stream, 8 bytes longer than the body.
  const Bytes big(392, 0x55);  // 400-byte stream: three chunks
  // Pushed through make directly because its last argument is false, unlike every message made by
  // build.
  queue.push(*ZrMIDIMessage::make(0x10000002, big, 0x12, false));
  queue.push(build(Busy));
  const auto send = [&](ZrMIDIMessage& m) { return sendToOutput(m, wire); };

  std::vector<bool> emptyAfter;
  // Each call is one tick; the returned flag is true only once the queue is empty after that tick.
  for (int tick = 0; tick < 6; ++tick) emptyAfter.push_back(queue.pumpOnce(send, onResult));
  // ticks: chunk, chunk, last chunk, retire, the read's only chunk, retire it
  EXPECT_EQ(wire.size(), 4u);
  // Only the sixth tick, which retires the read, leaves the queue empty.
  EXPECT_EQ(emptyAfter, (std::vector<bool>{false, false, false, false, false, true}));
  // Each message reports SEND_RESULT_RETIRED once, in push order.
  EXPECT_EQ(results, (std::vector<std::pair<std::int32_t, int>>{{0, SEND_RESULT_RETIRED}, {1, SEND_RESULT_RETIRED}}));
}

TEST(SendQueuePump, AMessageThatCannotBeSentStaysAtTheHead) {
  SendQueue queue;
  queue.push(build(Busy));
  for (int tick = 0; tick < 3; ++tick)
    EXPECT_FALSE(queue.pumpOnce([](ZrMIDIMessage&) { return SEND_NOT_POSSIBLE; }));
  EXPECT_EQ(queue.size(), 1u);
}

TEST(SendQueuePump, IdsCountUpPerQueueAndClearEmptiesIt) {
  SendQueue queue;
  EXPECT_EQ(queue.push(build(Busy)), 0);
  EXPECT_EQ(queue.push(build(readCurrentIndex())), 1);
  queue.clear();
  EXPECT_TRUE(queue.empty());
  // clear does not reset the id counter: the next push gets 2, not 0.
  EXPECT_EQ(queue.push(build(Busy)), 2);
  // Even after its last chunk the message stays queued until a later tick retires it, so this tick
  // does not leave the queue empty.
  EXPECT_TRUE(queue.pumpOnce([](ZrMIDIMessage& m) {
    m.sendState = 2;
    return SEND_LAST_CHUNK;
  }) == false);
}

}  // namespace
}  // namespace zr
