// The virtual device's state through the real library: requests and writes
// go out through the C interface as a host sends them, the device answers
// from its state, and the replies come back as the host's port receives
// them. Time is virtual; offsets are the reply layouts the host reads.

#include "DeviceStateFixture.h"

namespace zr {
namespace {

// ---- loads -----------------------------------------------------------------------

struct LoadCase {
  // Becomes the parameterised test's name through the suite's name generator.
  const char* what;
  std::uint32_t address;
  Bytes body;
  // The address the single reply must arrive at, and that reply's whole length in bytes, code
  // included.
  std::uint32_t replyAddress;
  std::size_t replyLength;
  // Bytes the reply starts with (its code or index), then spot checks.
  Bytes prefix;
  std::function<void(const Bytes&)> check;
};

class Loads : public DeviceState, public ::testing::WithParamInterface<LoadCase> {};

// request sends the message and runs the pump for a virtual second. only() fails unless exactly
// one reply came back at replyAddress; otherwise it hands back an 8000-byte zero buffer, so the
// checks below still have bytes to read.
TEST_P(Loads, EachRequestIsAnsweredOnceInItsLayout) {
  const LoadCase& c = GetParam();
  const Bytes reply = only(request(c.address, c.body), c.replyAddress);
  EXPECT_EQ(reply.size(), c.replyLength);
  // min keeps the slice inside a reply that is shorter than its prefix, so such a reply fails the
  // comparison rather than reading past its end.
  EXPECT_EQ(slice(reply, 0, std::min(c.prefix.size(), reply.size())), c.prefix);
  if (c.check) c.check(reply);
}

// The expected payload of block type 0 in preset 5.
const Bytes kDeviceHeader = {7, 3, 12, 0, 5, 1, 16};

INSTANTIATE_TEST_SUITE_P(
    Cases, Loads,
    ::testing::Values(
        LoadCase{"PresetList", kSingle, ints({0x010A0000}), kSingle, 7444, ints({0x010A0000, 0, 1, 2}),
                 [](const Bytes& r) {
                   // The 7444 bytes are a 4-byte code, 240 list numbers of 4 bytes (960), 240
                   // names of 17 bytes (4080) and 240 styles of 10 bytes (2400): 4 + 960 + 4080 +
                   // 2400 = 7444. Entry 239 holds 239, so the list starts in order.
                   EXPECT_EQ(at32(r, 4 + 4 * 239), 239);
                   EXPECT_EQ(slice(r, 4 + 960, 17), text("Clean Sparkle", 17));
                   EXPECT_EQ(slice(r, 4 + 960 + 17 * 16, 17), text("Clean Sparkle 2", 17));
                   EXPECT_EQ(slice(r, 4 + 960 + 17 * 239, 17), text("Vibe Rhythm 15", 17));
                   EXPECT_EQ(slice(r, 4 + 5040, 10), text("Pop", 10));
                   EXPECT_EQ(slice(r, 4 + 5040 + 10 * 3, 10), text("Metal", 10));
                 }},
        LoadCase{"CurrentIndex", kSingle, ints({0x010A0001}), kSingle, 8, ints({0x010A0001, 0}), nullptr},
        LoadCase{"EditedFlag", kGlobalSingle, ints({0x800}), kGlobalSingle, 8, ints({0x800, 0}), nullptr},
        LoadCase{"Preset", kPresetData, ints({5}), kPresetData, 4 + 12 * 9 + 7 + 101 + 6 + 17 + 85 + 786 + 91 + 65 + 8,
                 ints({5}),
                 [](const Bytes& r) {
                   // The reply is the preset index followed by the block list. The expected length
                   // adds nine 12-byte headers to the nine payloads: 4 + 108 + 1166 = 1278.
                   const Bytes list = slice(r, 4, r.size() - 4);
                   EXPECT_EQ(block(list, 0), kDeviceHeader);
                   EXPECT_EQ(slice(block(list, 1), 4, 17), text("Country Twang", 17));
                   EXPECT_EQ(at16(block(list, 5), 768 + 12 + 2), 120);  // tempo
                 }},
        LoadCase{"Export", kExport, ints({239}), kExport, 4 + 1274, ints({239}), nullptr},
        LoadCase{"GlobalSettings", kGlobal, {}, kGlobal, 51, {1, 0},
                 [](const Bytes& r) {
                   EXPECT_EQ(at16(r, 48), 120);  // global tempo
                   EXPECT_EQ(r[3], 50);          // master volume
                   EXPECT_EQ(r[5], 1);           // cabinet matched to the amp
                   EXPECT_EQ(r[15], 1);          // E.GT at the input
                   EXPECT_EQ(r[47], 50);         // aux level
                 }},
        LoadCase{"Drum", 0x13000000, {}, 0x13000000, 10, {},
                 [](const Bytes& r) {
                   // The drum tempo, which a global write of 0x8400 changes.
                   EXPECT_EQ(at16(r, 6), 120);
                   EXPECT_EQ(r[9], 80);
                 }},
        LoadCase{"UserIrNames", 0x14000000, {}, 0x14000000, 500, Bytes(160, 0) + text("Studio 4x12", 17),
                 [](const Bytes& r) {
                   // The names start after 160 bytes and take 17 bytes each: (500 − 160) / 17 = 20
                   // slots, which is why an IR record for slot 20 is refused.
                   EXPECT_EQ(slice(r, 160 + 17 * 5, 17), text("Room Mic", 17));
                   EXPECT_EQ(slice(r, 160 + 17 * 6, 17), Bytes(17, 0)) << "shipped empty";
                 }},
        LoadCase{"UserCloneNames", 0x18000000, {}, 0x18000000, 250, Bytes(80, 0) + text("Crunch Stack", 17),
                 [](const Bytes& r) { EXPECT_EQ(slice(r, 80 + 17 * 3, 17), Bytes(17, 0)); }},
        LoadCase{"Eq", 0x16000000, {}, 0x16000000, 124, floats({1.0F, 20.0F, 0.7F}),
                 [](const Bytes& r) {
                   // The 124 bytes are 31 floats, indices 0 to 30, the range an EQ value write
                   // accepts.
                   EXPECT_EQ(atFloat(r, 4 * 16), 1600.0F);
                   EXPECT_EQ(atFloat(r, 4 * 28), 20000.0F);
                   EXPECT_EQ(atFloat(r, 4 * 30), 50.0F) << "the volume";
                 }},
        LoadCase{"EqSwitch", 0x16000001, ints({0x16000001}), 0x16000001, 8, ints({0x16000001, 0}), nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// No reply comes for five requests: preset 240, which is past the 240 presets; an export request
// with a two-byte body; an unknown address; 0x12000000; and a message of kind 0x7F. only() is not
// used, so an empty result is the whole check.
TEST_F(DeviceState, RequestsItCannotAnswerGetNoReply) {
  EXPECT_TRUE(request(kPresetData, ints({240})).empty());
  EXPECT_TRUE(request(kExport, {1, 0}).empty());
  EXPECT_TRUE(request(0x12345678).empty());
  EXPECT_TRUE(request(0x12000000).empty());  // a handshake answer would mean the boot mode
  EXPECT_TRUE(exchange(kGlobal, {}, 0x7F).empty());
}

// ---- writes, then read back -----------------------------------------------------------

struct WriteCase {
  const char* what;
  std::uint32_t address;
  Bytes body;
  // Reads the state back through the device's replies and checks it.
  std::function<void(DeviceState&)> readBack;
};

class Writes : public DeviceState, public ::testing::WithParamInterface<WriteCase> {};

// At least one reply, the confirmation, must come back before readBack reads the state through
// further requests on the same fixture.
TEST_P(Writes, AreAppliedAndReadBack) {
  const WriteCase& c = GetParam();
  EXPECT_FALSE(write(c.address, c.body).empty()) << "confirmed";
  c.readBack(*this);
}

// Preset 0 is the current preset at start, so edits to the current preset land in its blocks.
Bytes currentBlock(DeviceState& t, int type) { return block(t.presetBlocks(0), type); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Writes,
    ::testing::Values(
        WriteCase{"PresetName", kSingle, ints({0x01010001, 3}) + text("Lead", 17),
                  [](DeviceState& t) { EXPECT_EQ(slice(t.presetList(), 4 + 960 + 17 * 3, 17), text("Lead", 17)); }},
        WriteCase{"PresetStyle", kSingle, ints({0x01010004, 0}) + text("Blues", 10),
                  [](DeviceState& t) {
                    // The style list begins right after the names, at 4 + 5040. The same 10 bytes
                    // appear in the preset's info block at 91.
                    EXPECT_EQ(slice(t.presetList(), 4 + 5040, 10), text("Blues", 10));
                    EXPECT_EQ(slice(currentBlock(t, 1), 91, 10), text("Blues", 10));
                  }},
        WriteCase{"QuickKnobTarget", kSingle, ints({0x01020001, 1, 13}),
                  [](DeviceState& t) { EXPECT_EQ(currentBlock(t, 2)[1], 13); }},
        WriteCase{"QuickKnobParameter", kSingle, ints({0x01020002, 2, 6}),
                  [](DeviceState& t) { EXPECT_EQ(currentBlock(t, 2)[5], 6); }},
        WriteCase{"FootswitchTap", kSingle, ints({0x01030001, 6, 9}),
                  [](DeviceState& t) { EXPECT_EQ(currentBlock(t, 3)[6], 9); }},
        WriteCase{"FootswitchHold", kSingle, ints({0x01030002, 0, 4}),
                  [](DeviceState& t) { EXPECT_EQ(currentBlock(t, 3)[7], 4); }},
        WriteCase{"FootswitchPair", kSingle, ints({0x01030003, 2, 5}),
                  [](DeviceState& t) { EXPECT_EQ(currentBlock(t, 3)[16], 5); }},
        WriteCase{"Parameter", kSingle, ints({0x01050001, 2, 15}) + floats({0.25F}),
                  [](DeviceState& t) { EXPECT_EQ(atFloat(currentBlock(t, 5), 4 * (2 * 16 + 15)), 0.25F); }},
        WriteCase{"SlotSwitch", kSingle, ints({0x01050002, 1, 0}),
                  [](DeviceState& t) {
                    // A slot switch is stored twice, in the scene block's switch bytes from 768
                    // and in the chain block's from 72, and both must change.
                    EXPECT_EQ(currentBlock(t, 5)[768 + 1], 0);
                    EXPECT_EQ(currentBlock(t, 4)[72 + 1], 0);
                  }},
        WriteCase{"Volume", kSingle, ints({0x01050003, 77}),
                  [](DeviceState& t) { EXPECT_EQ(at16(currentBlock(t, 5), 780), 77); }},
        WriteCase{"Tempo", kSingle, ints({0x01050004, 98}),
                  [](DeviceState& t) { EXPECT_EQ(at16(currentBlock(t, 5), 782), 98); }},
        WriteCase{"ExpressionTarget", kSingle, ints({0x01070002, 1, 2, 4, 3}) + floats({-1.0F, 0.5F}),
                  [](DeviceState& t) {
                    const Bytes e = currentBlock(t, 7);
                    EXPECT_EQ(e[1 + 5], 4);
                    EXPECT_EQ(e[10 + 5], 3);
                    // The four bytes of -1.0F as stored little-endian.
                    EXPECT_EQ(slice(e, 19 + 20, 4), (Bytes{0, 0, 0x80, 0xBF}));
                    EXPECT_EQ(atFloat(e, 55 + 20), 0.5F);
                  }},
        WriteCase{"ExpressionMinimum", kSingle, ints({0x01070003, 2, 0}) + floats({12.0F}),
                  [](DeviceState& t) { EXPECT_EQ(atFloat(currentBlock(t, 7), 19 + 24), 12.0F); }},
        WriteCase{"ExpressionMaximum", kSingle, ints({0x01070004, 0, 1}) + floats({64.0F}),
                  [](DeviceState& t) { EXPECT_EQ(atFloat(currentBlock(t, 7), 55 + 4), 64.0F); }},
        WriteCase{"CtrlSwitch", kSingle, ints({0x01080001, 4, 11, 1}),
                  [](DeviceState& t) { EXPECT_EQ(currentBlock(t, 8)[5 + 4 * 12 + 11], 1); }},
        WriteCase{"GlobalSetting", kGlobalSingle, ints({0x6102, 9}),
                  [](DeviceState& t) {
                    // Setting 0x6102 lives as an int16 at byte 40 of the full global reply, and a
                    // single request returns the code followed by its value.
                    EXPECT_EQ(at16(t.only(t.request(kGlobal), kGlobal), 40), 9);
                    EXPECT_EQ(t.only(t.request(kGlobalSingle, ints({0x6102})), kGlobalSingle), ints({0x6102, 9}));
                  }},
        WriteCase{"ClockOutputAtByte46", kGlobalSingle, ints({0x6400, 3}),
                  [](DeviceState& t) { EXPECT_EQ(t.only(t.request(kGlobal), kGlobal)[46], 3); }},
        WriteCase{"DisplayMode", kGlobalSingle, ints({0x1301, -1}),
                  [](DeviceState& t) {
                    // -1 is stored in one byte as 0xFF. A request for 0x1300 answers two values,
                    // and the one written through 0x1301 comes second.
                    EXPECT_EQ(t.only(t.request(kGlobal), kGlobal)[10], 0xFF);
                    EXPECT_EQ(t.only(t.request(kGlobalSingle, ints({0x1300})), kGlobalSingle), ints({0x1300, 0, -1}));
                  }},
        WriteCase{"DrumTempo", kGlobalSingle, ints({0x8400, 99}),
                  [](DeviceState& t) { EXPECT_EQ(at16(t.only(t.request(0x13000000), 0x13000000), 6), 99); }},
        WriteCase{"DrumStyleAndGenre", kGlobalSingle, ints({0x8200, 0x00030007}),
                  [](DeviceState& t) {
                    // The 32-bit value splits in two: its high half, 3, lands at byte 2 and its
                    // low half, 7, at byte 4.
                    const Bytes drum = t.only(t.request(0x13000000), 0x13000000);
                    EXPECT_EQ(at16(drum, 2), 3);
                    EXPECT_EQ(at16(drum, 4), 7);
                  }},
        WriteCase{"EqValue", 0x16000002, ints({16}) + floats({2500.0F}),
                  [](DeviceState& t) { EXPECT_EQ(atFloat(t.only(t.request(0x16000000), 0x16000000), 64), 2500.0F); }},
        WriteCase{"EqValueWithoutAField", 0x16000002, ints({4}) + floats({1.0F}),
                  [](DeviceState& t) { EXPECT_EQ(atFloat(t.only(t.request(0x16000000), 0x16000000), 16), 1.0F); }},
        WriteCase{"EqSwitch", 0x16000001, ints({0x16000001, 1}),
                  [](DeviceState& t) {
                    EXPECT_EQ(t.only(t.request(0x16000001, ints({0x16000001})), 0x16000001), ints({0x16000001, 1}));
                  }},
        WriteCase{"UserIrName", 0x14000002, ints({19}) + text("Room", 16),
                  [](DeviceState& t) {
                    // The write carries 16 name bytes while the list slot is 17 wide; slot 19 is
                    // the last of the 20.
                    EXPECT_EQ(slice(t.only(t.request(0x14000000), 0x14000000), 160 + 17 * 19, 17), text("Room", 17));
                  }},
        WriteCase{"UserCloneNameOfSixteenLetters", 0x18000002, ints({0}) + text("ABCDEFGHIJKLMNOP", 16),
                  [](DeviceState& t) {
                    // Sixteen letters fill every name byte the write carries and still read back
                    // through the 17-byte slot.
                    EXPECT_EQ(slice(t.only(t.request(0x18000000), 0x18000000), 80, 17), text("ABCDEFGHIJKLMNOP", 17));
                  }},
                  // Checksum: the block, the name's bytes and the slot's.
                  WriteCase{"UserIrRecord", 0x14000001,
                            ints({3, 0, 4096 + 'C' + 'a' + 'b' + 3}) + text("Cab", 20) + Bytes(4096, 1),
                            [](DeviceState& t) {
                              // Worked sum: 4096 ones + 67 + 97 + 98 + 3 = 4361. The block itself
                              // is read back from the snapshot, not through a reply.
                              EXPECT_EQ(slice(t.only(t.request(0x14000000), 0x14000000), 160 + 3 * 17, 17),
                                        text("Cab", 17));
                              EXPECT_EQ(t.device.snapshot().irBlock(3), Bytes(4096, 1));
                            }},
                  // A name of 20 letters keeps the 16 the list holds.
                  WriteCase{"UserCloneRecord", 0x18000001,
                            ints({2, 0, 8840 * 2}) + text("ABCDEFGHIJKLMNOPQRST", 20) + Bytes(8840, 2),
                            [](DeviceState& t) {
                              // Here the checksum is the block's byte sum alone, 8840 × 2 = 17680,
                              // with neither the name nor slot 2 added. The refused clone case
                              // with 8841 over 8840 ones shows that the slot is not added there
                              // either.
                              EXPECT_EQ(slice(t.only(t.request(0x18000000), 0x18000000), 80 + 2 * 17, 17),
                                        text("ABCDEFGHIJKLMNOP", 17));
                              EXPECT_EQ(t.device.snapshot().cloneBlock(2), Bytes(8840, 2));
                            }}),
    [](const auto& info) { return std::string(info.param.what); });

// Writes the device cannot apply change nothing and are not confirmed.
struct RefusedCase {
  const char* what;
  std::uint32_t address;
  Bytes body;
};

class Refused : public DeviceState, public ::testing::WithParamInterface<RefusedCase> {};

// A refused write gets no reply and leaves preset 0's blocks, the preset list and the global
// settings byte for byte as they were. The edited flag stays clear, and TearDown still demands
// that no frame was malformed.
TEST_P(Refused, WritesLeaveTheStateAsItWasWithoutAnAnswer) {
  const Bytes before = presetBlocks(0);
  const Bytes listBefore = presetList();
  const Bytes globalsBefore = only(request(kGlobal), kGlobal);
  EXPECT_TRUE(write(GetParam().address, GetParam().body).empty());
  EXPECT_EQ(presetBlocks(0), before);
  EXPECT_EQ(presetList(), listBefore);
  EXPECT_EQ(only(request(kGlobal), kGlobal), globalsBefore);
  EXPECT_FALSE(device.snapshot().edited());
}

// Bounds shown by these cases: parameters 0 to 15, chain positions 0 to 11, expression targets 0
// to 2, ctrl switches 0 to 4, footswitch pairs 0 to 2, presets 0 to 239, EQ indices 0 to 30 and IR
// slots 0 to 19. Short bodies and records, broken or over-typed block lists, low or wrong
// checksums and a clone record with a nonzero second word are refused as well, and the edited flag
// cannot be written as a setting.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefusedCase{"ShortParameter", kSingle, ints({0x01050001, 1, 2})},
                      RefusedCase{"ParameterPastItsSlot", kSingle, ints({0x01050001, 0, 16}) + floats({1.0F})},
                      RefusedCase{"SlotPastTheChain", kSingle, ints({0x01050002, 12, 1})},
                      RefusedCase{"ExpressionTargetOutOfThree", kSingle, ints({0x01070003, 0, 3}) + floats({1.0F})},
                      RefusedCase{"CtrlPastTheSwitches", kSingle, ints({0x01080001, 5, 0, 1})},
                      RefusedCase{"FootswitchPastThePairs", kSingle, ints({0x01030003, 3, 1})},
                      RefusedCase{"RenamePastTheList", kSingle, ints({0x01010001, 240}) + text("X", 17)},
                      RefusedCase{"SelectPastTheList", kSingle, ints({0x010A0001, -1})},
                      RefusedCase{"MoveToNowhere", 0x05000003, ints({0, 240})},
                      RefusedCase{"ImportOfABrokenList", kExport, ints({3, 0, 100, 0})},
                      RefusedCase{"ImportOfABlockTypeAboveNine", kExport, ints({3, 0, 4, 12 << 16})},
                      RefusedCase{"EditedFlagAsASetting", kGlobalSingle, ints({0x800, 1})},
                      RefusedCase{"EqIndexPastThirty", 0x16000002, ints({31}) + floats({1.0F})},
                      RefusedCase{"UnknownSubCommand", kSingle, ints({0x01990001, 1})},
                      RefusedCase{"ShortIrRecord", 0x14000001, ints({3, 0, 0}) + text("Cab", 20) + Bytes(4095, 0)},
                      RefusedCase{"IrRecordPastTheSlots", 0x14000001, ints({20, 0, 20}) + text("", 20) + Bytes(4096, 0)},
                      RefusedCase{"IrRecordSummingLessThanItsBytes", 0x14000001,
                                  ints({1, 0, 4095}) + text("", 20) + Bytes(4096, 1)},
                      RefusedCase{"CloneRecordWithAWrongChecksum", 0x18000001,
                                  ints({1, 0, 8841}) + text("", 20) + Bytes(8840, 1)},
                      RefusedCase{"CloneRecordWithoutItsZeroWord", 0x18000001,
                                  ints({1, 1, 8840}) + text("", 20) + Bytes(8840, 1)}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- what the device pushes, in order -------------------------------------------

using Shape = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct PushCase {
  const char* what;
  std::uint32_t address;
  Bytes body;
  Shape pushes;
};

class Pushes : public DeviceState, public ::testing::WithParamInterface<PushCase> {};

// The write's replies, reduced to (address, code) pairs, must match the expected pushes exactly
// and in order.
TEST_P(Pushes, ConfirmEachWriteInOrderAndReportTheEditedFlagOnceItChanges) {
  EXPECT_EQ(shape(write(GetParam().address, GetParam().body)), GetParam().pushes);
}

// The edited flag's push, whose code is the flag's own 0x800, the same code a request for it uses.
constexpr std::pair<std::uint32_t, std::uint32_t> kEditedPush{kGlobalSingle, 0x800};
// Pushes of the chain, of the slot states and of the selected preset, each named by its
// sub-command.
constexpr std::pair<std::uint32_t, std::uint32_t> kChainPush{kSingle, 0x01040000};
constexpr std::pair<std::uint32_t, std::uint32_t> kStatesPush{kSingle, 0x01050007};
constexpr std::pair<std::uint32_t, std::uint32_t> kSelectPush{kSingle, 0x010A0001};

// A confirmation carries its sub-command as its code. An edited push follows only where the flag
// goes from clear to set, so a rename, a setting and a selection have none. Move and copy confirm
// with the source index, an EQ value with its index and an IR name with its slot. A delete is
// acknowledged at 0x17000000 with the delete address as code, and a save elsewhere pushes the new
// name, the style and the selection.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pushes,
    ::testing::Values(
        PushCase{"Parameter", kSingle, ints({0x01050001, 0, 0}) + floats({1.0F}), {{kSingle, 0x01050001}, kEditedPush}},
        PushCase{"Rename", kSingle, ints({0x01010001, 0}) + text("Mine", 17), {{kSingle, 0x01010001}}},
        PushCase{"ResetFootswitches", kSingle, ints({0x01030004}), {{kSingle, 0x01030004}, kEditedPush}},
        PushCase{"InsertModule", kSingle, ints({0x01040001}) + Bytes{0xFF, 3, 5, 0x2A, 0, 0, 0},
                 {kChainPush, kStatesPush, {kSingle, 0x01040001}, kEditedPush}},
        PushCase{"ChangeAlgorithm", kSingle, ints({0x01040002}) + Bytes{1, 4, 9, 0, 0, 0},
                 {kChainPush, {kSingle, 0x01040002}, kEditedPush}},
        PushCase{"Paste", kSingle, ints({0x01040003}) + Bytes{0xFF, 0, 2, 7, 0, 0, 0} + floats({1, 2, 3}),
                 {kChainPush, kStatesPush, {kSingle, 0x01040003}, kEditedPush}},
        PushCase{"SelectPreset", kSingle, ints({0x010A0001, 7}), {kSelectPush}},
        PushCase{"Setting", kGlobalSingle, ints({0x2300, 1}), {{kGlobalSingle, 0x2300}}},
        PushCase{"Move", 0x05000003, ints({0, 5}), {{0x05000003, 0}}},
        PushCase{"Delete", 0x05000005, ints({8}), {{0x17000000, 0x05000005}}},
        PushCase{"Copy", 0x05000006, ints({9, 4}), {{0x05000006, 9}}},
        PushCase{"SaveElsewhere", 0x05000001, ints({12}) + text("Kept", 17),
                 {{kSingle, 0x01010001}, {kSingle, 0x01010004}, kSelectPush}},
        PushCase{"EqValue", 0x16000002, ints({30}) + floats({-3.0F}), {{0x16000002, 30}}},
        PushCase{"IrName", 0x14000002, ints({0}) + text("Hall", 16), {{0x14000002, 0}}}),
    [](const auto& info) { return std::string(info.param.what); });

// The first write sets the flag and pushes it. The second leaves it set, so only its confirmation
// comes back, and a request for the flag reads 1.
TEST_F(DeviceState, TheEditedFlagIsPushedWhenItChangesAndClearedBySelectingOrSaving) {
  write(kSingle, ints({0x01050003, 10}));
  EXPECT_EQ(shape(write(kSingle, ints({0x01050003, 11}))), (Shape{{kSingle, 0x01050003}}));
  EXPECT_EQ(only(request(kGlobalSingle, ints({0x800})), kGlobalSingle), ints({0x800, 1}));

  // Selecting drops the edit: the flag's push first, then the selection.
  const auto selected = write(kSingle, ints({0x010A0001, 3}));
  // Selecting preset 3 pushes the flag's clearing before the selection, and preset 0 keeps its
  // stored volume of 50.
  EXPECT_EQ(shape(selected), (Shape{kEditedPush, kSelectPush}));
  EXPECT_EQ(selected[0].bytes, ints({0x800, 0}));
  EXPECT_EQ(selected[1].bytes, ints({0x010A0001, 3}));
  EXPECT_EQ(at16(block(presetBlocks(0), 5), 780), 50) << "the edit of preset 0 was never saved";

  write(kSingle, ints({0x01050003, 12}));
  const auto saved = write(0x05000001, ints({3}) + text("Saved", 17));
  // Saving into preset 3, the current one, pushes its name, its style and the flag's clearing,
  // with no selection push. The export shows the saved volume of 12.
  EXPECT_EQ(shape(saved), (Shape{{kSingle, 0x01010001}, {kSingle, 0x01010004}, kEditedPush}));
  EXPECT_EQ(saved[0].bytes, ints({0x01010001, 3}) + text("Saved", 17));
  EXPECT_EQ(at16(block(exported(3), 5), 780), 12);
}

TEST_F(DeviceState, APasteWaitsForItsSubCommandAfterTheChainAndCarriesItsValues) {
  const Bytes paste = ints({0x01040003}) + Bytes{0xFF, 1, 6, 2, 0, 0, 0} + floats({0.5F, 0.25F});
  const auto replies = write(kSingle, paste);
  // Four replies: the chain, the slot states, the paste's confirmation and the edited flag.
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[2].bytes, paste) << "the host reads the pasted module from its own layout";
  // After its code, the chain push holds 85 bytes: 12 positions, modules by slot from 12, 4-byte
  // algorithms from 24, switches from 72 and, at 84, the slot just added (12 + 12 + 48 + 12 + 1 =
  // 85). Slots 0 to 4 are in use at start, so the new slot is 5.
  const Bytes chain = slice(replies[0].bytes, 4, 85);
  EXPECT_EQ(slice(chain, 0, 7), (Bytes{0, 5, 1, 2, 3, 4, 0xFF})) << "slot 5 inserted at position 1";
  EXPECT_EQ(chain[12 + 5], 6);
  EXPECT_EQ(at32(chain, 24 + 4 * 5), 2);
  EXPECT_EQ(chain[84], 5) << "the slot just added";
  const Bytes scene = block(presetBlocks(0), 5);
  // Slot 5's floats start at 4 × 5 × 16 = 320 bytes into the scene, and its switch at 768 + 5 is
  // on.
  EXPECT_EQ(atFloat(scene, 4 * (5 * 16 + 0)), 0.5F);
  EXPECT_EQ(atFloat(scene, 4 * (5 * 16 + 1)), 0.25F);
  EXPECT_EQ(atFloat(scene, 4 * (5 * 16 + 2)), 0.0F) << "a paste brings its own values, not the catalogue's";
  EXPECT_EQ(scene[768 + 5], 1);
}

// Chain changes by position: insert (-1, to, module, algorithm), remove
// (from, -1, 0, 0), move (from, to, -1, -1), replace (at, at, module, algorithm).
struct ChainCase {
  const char* what;
  Bytes change;  // old, new, module, then the algorithm's 4 bytes
  Bytes sequence;  // positions 0 to 6 afterwards
};

class Chains : public DeviceState, public ::testing::WithParamInterface<ChainCase> {};

// The hook supplies the values of each new module; only the positions are checked, both in the
// chain push and in the stored preset.
TEST_P(Chains, ChangeThePositionsOfTheSlots) {
  device.setNewModuleValues([](int module, std::int32_t algorithm) {
    return std::vector<float>{static_cast<float>(module), static_cast<float>(algorithm)};
  });
  const auto replies = write(kSingle, ints({0x01040001}) + GetParam().change);
  ASSERT_FALSE(replies.empty());
  EXPECT_EQ(slice(replies[0].bytes, 4, 7), GetParam().sequence);
  EXPECT_EQ(slice(block(presetBlocks(0), 4), 0, 7), GetParam().sequence);
}

// The factory chain is slots 0 to 4 at positions 0 to 4, with 0xFF marking an empty position. An
// insert takes the first free slot, 5, and a position past the end appends it. Removing position 1
// shifts the rest left, moving 0 to 2 puts slot 0 after slots 1 and 2, and replacing at 1 keeps
// slot 1 in place.
INSTANTIATE_TEST_SUITE_P(Cases, Chains,
                         ::testing::Values(ChainCase{"InsertFirst", {0xFF, 0, 9, 1, 0, 0, 0}, {5, 0, 1, 2, 3, 4, 0xFF}},
                                           ChainCase{"InsertPastTheEndAppends", {0xFF, 11, 9, 1, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 0xFF}},
                                           ChainCase{"Remove", {1, 0xFF, 0, 0, 0, 0, 0}, {0, 2, 3, 4, 0xFF, 0xFF, 0xFF}},
                                           ChainCase{"Move", {0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 0, 3, 4, 0xFF, 0xFF}},
                                           ChainCase{"Replace", {1, 1, 9, 4, 0, 0, 0}, {0, 1, 2, 3, 4, 0xFF, 0xFF}}),
                         [](const auto& info) { return std::string(info.param.what); });

// The hook returns 20 values of 9 × 100 + 4 = 904, but a slot holds 16: floats 16 to 31 of slot 1
// become 904, and slot 2 from float 32 is unchanged. Five slots are in use, so seven inserts fill
// the twelve positions and the eighth gets no reply.
TEST_F(DeviceState, NewModulesTakeTheirValuesFromTheHookAndAThirteenthIsRefused) {
  device.setNewModuleValues([](int module, std::int32_t algorithm) {
    return std::vector<float>(20, static_cast<float>(module * 100 + algorithm));
  });
  const Bytes slot2 = slice(block(presetBlocks(0), 5), 4 * 32, 4 * 16);
  write(kSingle, ints({0x01040001}) + Bytes{1, 1, 9, 4, 0, 0, 0});  // replace slot 1
  const Bytes scene = block(presetBlocks(0), 5);
  EXPECT_EQ(atFloat(scene, 4 * 16), 904.0F);
  EXPECT_EQ(atFloat(scene, 4 * 31), 904.0F);
  EXPECT_EQ(slice(scene, 4 * 32, 4 * 16), slot2) << "slot 2 untouched";

  // Five modules on: seven more fit.
  for (int i = 0; i < 7; ++i) ASSERT_FALSE(write(kSingle, ints({0x01040001}) + Bytes{0xFF, 0, 1, 0, 0, 0, 0}).empty());
  EXPECT_TRUE(write(kSingle, ints({0x01040001}) + Bytes{0xFF, 0, 1, 0, 0, 0, 0}).empty());
}

// Values by parameter ID from the catalogue asset, as the editor shows them.
TEST_F(DeviceState, TheFactoryBankShipsNamedChainsWithEveryModuleAtItsCatalogueDefaults) {
  // Preset 0's chain is slots 0 to 4 in order, with modules by slot from byte 12 and switches from
  // byte 72. The scene holds each module's catalogue defaults at 16 floats per slot.
  const Bytes preset = presetBlocks(0);
  EXPECT_EQ(slice(block(preset, 1), 4, 17), text("Clean Sparkle", 17));
  EXPECT_EQ(slice(block(preset, 1), 91, 10), text("Pop", 10));
  const Bytes chain = block(preset, 4);
  EXPECT_EQ(slice(chain, 0, 6), (Bytes{0, 1, 2, 3, 4, 0xFF}));
  EXPECT_EQ(slice(chain, 12, 6), (Bytes{0, 4, 5, 8, 10, 0xFF})) << "DYN, AMP, CAB, MOD, RVB";
  EXPECT_EQ(slice(chain, 72, 6), (Bytes{1, 1, 1, 1, 1, 0})) << "every module on";
  const Bytes scene = block(preset, 5);
  EXPECT_EQ(atFloat(scene, 4 * 0), -20.0F) << "compressor threshold";
  EXPECT_EQ(atFloat(scene, 4 * 1), 4.0F) << "compressor ratio";
  EXPECT_EQ(atFloat(scene, 4 * 6), 100.0F) << "compressor mix";
  EXPECT_EQ(atFloat(scene, 4 * (16 + 0)), 30.0F) << "amp gain";
  EXPECT_EQ(atFloat(scene, 4 * (16 + 3)), 55.0F) << "amp treble";
  EXPECT_EQ(slice(block(presetBlocks(3), 4), 12, 6), (Bytes{0, 3, 4, 5, 7, 0xFF})) << "another chain";
}

struct PlacedCase {
  const char* what;
  Bytes change;  // a chain or algorithm change: sub-command first
  int slot;
  std::vector<std::pair<int, float>> values;  // parameter ID, value
};

class Placed : public DeviceState, public ::testing::WithParamInterface<PlacedCase> {};

// A parameter ID addresses the float at slot × 16 + ID in the scene block.
TEST_P(Placed, AModuleTheDevicePlacesStartsAtItsCatalogueDefaults) {
  ASSERT_FALSE(write(kSingle, GetParam().change).empty());
  const Bytes scene = block(presetBlocks(0), 5);
  for (const auto& [id, value] : GetParam().values)
    EXPECT_EQ(atFloat(scene, 4 * static_cast<std::size_t>(GetParam().slot * 16 + id)), value) << "ID " << id;
}

// The inserted IR goes to the first free slot, 5, and sets IDs 0 to 3 only. The replacements and
// the algorithm change keep the chain slot 1, and an ID the new module does not set keeps the
// amp's earlier value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placed,
    ::testing::Values(
        // User IR slot 1: level, low cut, high cut, mix; nothing past them.
        PlacedCase{"InsertedIr", ints({0x01040001}) + Bytes{0xFF, 0, 6} + ints({0xA100000}), 5,
                   {{0, 0.0F}, {1, 0.0F}, {2, 1000.0F}, {3, 100.0F}, {4, 0.0F}}},
        PlacedCase{"ReplacingAmp", ints({0x01040001}) + Bytes{1, 1, 4} + ints({0}), 1,
                   {{0, 30.0F}, {1, 50.0F}, {3, 55.0F}}},
        // The EQ "Cut Filter" uses IDs 0 to 2: the amp's values past them stay.
        PlacedCase{"ReplacingAmpByAShorterModel", ints({0x01040001}) + Bytes{1, 1, 7} + ints({8}), 1,
                   {{3, 55.0F}, {5, 50.0F}}},
        PlacedCase{"AlgorithmChangedToACompressor", ints({0x01040002}) + Bytes{1, 0} + ints({0}), 1,
                   {{0, -20.0F}, {1, 4.0F}, {6, 100.0F}, {7, 0.0F}}}),
    [](const auto& info) { return std::string(info.param.what); });

// The current preset follows its entry. List numbers start as 0, 1, 2, … Selecting 5 and moving 5
// to 0 gives 5,0,1,2,3,4 with the current preset at 0. Moving 1 to 3 gives 5,1,2,0,3,4. Moving 0
// to 9 gives 1,2,0,3,4,6,7,8,9,5, so the current preset becomes 9 and entry 9 holds number 5 with
// its name.
TEST_F(DeviceState, MovesKeepTheCurrentPresetAndTheListNumbersWithTheirPresets) {
  write(kSingle, ints({0x010A0001, 5}));
  write(0x05000003, ints({5, 0}));
  EXPECT_EQ(device.snapshot().currentIndex(), 0);
  write(0x05000003, ints({1, 3}));
  EXPECT_EQ(device.snapshot().currentIndex(), 0);
  write(0x05000003, ints({0, 9}));
  EXPECT_EQ(only(request(kSingle, ints({0x010A0001})), kSingle), ints({0x010A0001, 9}));
  const Bytes list = presetList();
  EXPECT_EQ(at32(list, 4 + 4 * 9), 5);
  EXPECT_EQ(slice(list, 4 + 960 + 17 * 9, 17), text("Country Twang", 17));
  EXPECT_EQ(at32(list, 4 + 4 * 0), 1);
  EXPECT_EQ(at32(list, 4 + 4 * 2), 0);
}

// A delete resets the preset in place to one named after the device. A copy overwrites the target
// with the source's contents while the target keeps list number 7, so the two then export the same
// bytes.
TEST_F(DeviceState, DeleteAndCopyReplaceThePresetKeepingItsNumber) {
  write(0x05000005, ints({4}));
  write(0x05000006, ints({4, 7}));  // source first, target second
  const Bytes list = presetList();
  EXPECT_EQ(slice(list, 4 + 960 + 17 * 4, 17), text("Korvane II PRO", 17));
  EXPECT_EQ(slice(list, 4 + 960 + 17 * 7, 17), text("Korvane II PRO", 17));
  EXPECT_EQ(at32(list, 4 + 4 * 7), 7);
  EXPECT_EQ(exported(7), exported(4));

  // Over the current preset: the host is told to read it again.
  write(kSingle, ints({0x01050003, 1}));
  // The volume edit on preset 0 set the flag, so deleting it also pushes the flag's clearing
  // between the acknowledgement and the selection.
  EXPECT_EQ(shape(write(0x05000005, ints({0}))), (Shape{{0x17000000, 0x05000005}, kEditedPush, kSelectPush}));
}

// ---- commands queued together -------------------------------------------------------

// What the host sends in one go while the queue is busy (an import, a
// slider drag): the device must end where the host's own copy of its state
// ended, every command applied.
struct QueuedCase {
  const char* what;
  std::vector<std::pair<std::uint32_t, Bytes>> writes;
  std::function<void(DeviceState&, const std::vector<Received>&)> check;
  friend void PrintTo(const QueuedCase& c, std::ostream* os) { *os << c.what; }
};

class Queued : public DeviceState, public ::testing::WithParamInterface<QueuedCase> {};

// The request goes first, so the writes after it queue behind it. Each write must be accepted, and
// settle runs three virtual seconds so the whole queue drains before the check.
TEST_P(Queued, EveryCommandTheHostAppliedReachesTheDevice) {
  EXPECT_EQ(sendMidiMessage(handle, 0x13000000, nullptr, 0, kRequest), 0);  // the head, being sent
  for (const auto& [address, body] : GetParam().writes)
    EXPECT_GT(sendMidiMessage(handle, address, body.data(), static_cast<int>(body.size()), kWrite), 0);
  GetParam().check(*this, settle(3000));
}

// Builds a chain-change body: the sub-command, the old and new positions, the module, then the
// algorithm as a 4-byte int.
Bytes chainChange(std::uint8_t from, std::uint8_t to, std::uint8_t module, std::int64_t algorithm) {
  return ints({0x01040001}) + Bytes{from, to, module} + ints({algorithm});
}
// Positions 0 to 6 of preset 0's chain.
Bytes chainOf(DeviceState& t) { return slice(block(t.presetBlocks(0), 4), 0, 7); }
// Counts the replies that came at one address.
std::size_t count(const std::vector<Received>& replies, std::uint32_t address) {
  return static_cast<std::size_t>(
      std::count_if(replies.begin(), replies.end(), [&](const Received& r) { return r.address == address; }));
}

// Each pair repeats a command whose target has shifted once the first is applied, and the second
// must act on the state the first left. Removing position 1 twice drops slots 1 and 2. Moving 0 to
// 2 twice turns 0,1,2 into 1,2,0 and then 2,0,1. Two inserts at 0 place slot 5 and then slot 6
// before it, and two pastes at 1 put slot 6 before slot 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Queued,
    ::testing::Values(
        QueuedCase{"TwoRemovalsAtOneChainPosition",
                   {{kSingle, chainChange(1, 0xFF, 0, 0)}, {kSingle, chainChange(1, 0xFF, 0, 0)}},
                   [](DeviceState& t, const auto&) { EXPECT_EQ(chainOf(t), (Bytes{0, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF})); }},
        QueuedCase{"TwoMovesOfOneChainPosition",
                   {{kSingle, chainChange(0, 2, 0xFF, -1)}, {kSingle, chainChange(0, 2, 0xFF, -1)}},
                   [](DeviceState& t, const auto&) { EXPECT_EQ(chainOf(t), (Bytes{2, 0, 1, 3, 4, 0xFF, 0xFF})); }},
        QueuedCase{"TwoInsertsOfOneTypeAtOnePosition",
                   {{kSingle, chainChange(0xFF, 0, 9, 1)}, {kSingle, chainChange(0xFF, 0, 9, 2)}},
                   [](DeviceState& t, const auto&) { EXPECT_EQ(chainOf(t), (Bytes{6, 5, 0, 1, 2, 3, 4})); }},
        QueuedCase{"TwoPastesOfOneCopy",
                   {{kSingle, ints({0x01040003}) + Bytes{0xFF, 1, 6, 2, 0, 0, 0} + floats({0.5F})},
                    {kSingle, ints({0x01040003}) + Bytes{0xFF, 1, 6, 2, 0, 0, 0} + floats({0.5F})}},
                   [](DeviceState& t, const auto&) { EXPECT_EQ(chainOf(t), (Bytes{0, 6, 5, 1, 2, 3, 4})); }},
        QueuedCase{"TwoPresetMovesFromOneIndex", {{0x05000003, ints({0, 5})}, {0x05000003, ints({0, 5})}},
                   [](DeviceState& t, const auto&) {
                     // Moving 0 to 5 twice gives 1,2,3,4,5,0 and then 2,3,4,5,0,1, so entry 4
                     // holds 0 and entry 5 holds 1.
                     const Bytes list = t.presetList();
                     EXPECT_EQ(at32(list, 4 + 4 * 4), 0);
                     EXPECT_EQ(at32(list, 4 + 4 * 5), 1);
                   }},
        QueuedCase{"TwoCopiesOfOnePreset", {{0x05000006, ints({4, 7})}, {0x05000006, ints({4, 8})}},
                   [](DeviceState& t, const auto&) {
                     const Bytes list = t.presetList();
                     // Both targets take preset 4's name.
                     EXPECT_EQ(slice(list, 4 + 960 + 17 * 7, 17), text("Blues Drive", 17));
                     EXPECT_EQ(slice(list, 4 + 960 + 17 * 8, 17), text("Blues Drive", 17));
                   }},
        QueuedCase{"TwoDeletesOfOnePresetAreBothAcknowledged", {{0x05000005, ints({4})}, {0x05000005, ints({4})}},
                   [](DeviceState&, const std::vector<Received>& replies) { EXPECT_EQ(count(replies, 0x17000000), 2u); }},
        QueuedCase{"AnEditSavedAndThenChangedAgain",
                   {{kSingle, ints({0x01050003, 10})},
                    {0x05000001, ints({0}) + text("Kept", 17)},
                    {kSingle, ints({0x01050003, 11})}},
                   [](DeviceState& t, const auto&) {
                     // Saved at 10 and then edited to 11, preset 0 reads 11 while it is current,
                     // and its saved copy still holds 10.
                     EXPECT_EQ(at16(block(t.presetBlocks(0), 5), 780), 11);
                     t.write(kSingle, ints({0x010A0001, 1}));  // drops the unsaved edit
                     EXPECT_EQ(at16(block(t.presetBlocks(0), 5), 780), 10) << "saved";
                   }},
        QueuedCase{"ASliderDragEndsAtItsLastValue",
                   {{kSingle, ints({0x01050001, 2, 15}) + floats({0.25F})},
                    {kSingle, ints({0x01050001, 2, 15}) + floats({0.5F})},
                    {kSingle, ints({0x01050001, 2, 15}) + floats({0.75F})}},
                   [](DeviceState& t, const std::vector<Received>& replies) {
                     // Of three values sent in quick succession, the last is the one stored.
                     EXPECT_EQ(atFloat(block(t.presetBlocks(0), 5), 4 * (2 * 16 + 15)), 0.75F);
                     EXPECT_EQ(count(replies, kSingle), 1u) << "only the last edit went out";
                   }}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- export and import ---------------------------------------------------------------

TEST_F(DeviceState, AnExportImportedElsewhereExportsTheSameBytes) {
  write(kSingle, ints({0x01050001, 1, 3}) + floats({0.75F}));
  write(0x05000001, ints({0}) + text("Exported", 17));
  const Bytes original = exported(0);
  const auto ack = write(kExport, ints({200}) + original);
  EXPECT_EQ(shape(ack), (Shape{{0x17000000, kExport}}));
  EXPECT_EQ(ack[0].bytes, ints({kExport}));
  EXPECT_EQ(exported(200), original);
  EXPECT_EQ(slice(presetList(), 4 + 960 + 17 * 200, 17), text("Exported", 17));
}

TEST_F(DeviceState, AForeignBlockListComesBackByteForByteAndIsEditedInPlace) {
  // Other dimensions, bytes the device does not read, a skipped block.
  Bytes list;
  // Each block is a head word, the payload length plus 4, and a word with the type in bits 16 to
  // 23, the layout block() reads. 0x1234 fills the low bits, which the round trip must keep.
  const auto add = [&](std::int32_t head, int type, const Bytes& payload) {
    list = list + ints({head, static_cast<std::int64_t>(payload.size()) + 4, (type << 16) | 0x1234}) + payload;
  };
  add(0x0A0B0C0D, 0, {2, 1, 4, 9, 1, 1, 2});
  add(1, 6, {9, 9, 9});
  Bytes info = ints({77}) + text("Foreign", 17) + Bytes(20, 'x') + Bytes(50, 'y') + text("Odd", 10) + Bytes{1, 2};
  add(2, 1, info);
  Bytes scene = floats({1, 2, 3, 4, 5, 6, 7, 8}) + Bytes{1, 1, 1, 1} + Bytes{60, 0, 100, 0, 5, 6};
  add(3, 5, scene);
  add(4, 9, floats({2.5F}) + ints({3}));

  // Imported at 1, the list exports byte for byte, including block 6, the filler bytes and the
  // foreign head words.
  EXPECT_EQ(shape(write(kExport, ints({1}) + list)), (Shape{{0x17000000, kExport}}));
  EXPECT_EQ(exported(1), list);

  // After selecting preset 1, a parameter write and a tempo write edit the foreign list in place
  // without changing its size.
  write(kSingle, ints({0x010A0001, 1}));
  write(kSingle, ints({0x01050001, 3, 1}) + floats({9.0F}));  // slot 3 of 4, parameter 1 of 2
  write(kSingle, ints({0x01050004, 140}));
  const Bytes edited = exported(1);
  ASSERT_EQ(edited.size(), list.size());
  Bytes expected = list;
  // The scene payload starts after the final block 9 (12 + 8) and the scene block (12 + its size)
  // are taken off the end, plus the scene's own 12-byte header. At two floats per slot, slot 3
  // parameter 1 is float 7, at byte 28. The four switch bytes sit at 32, followed by int16s at 36
  // and 38, and the tempo's low byte is at 38.
  const std::size_t sceneAt = list.size() - (12 + 8) - (12 + scene.size()) + 12;
  for (int i = 0; i < 4; ++i) expected[sceneAt + 28 + static_cast<std::size_t>(i)] = slice(floats({9.0F}), 0, 4)[static_cast<std::size_t>(i)];
  expected[sceneAt + 32 + 4 + 2] = 140;
  EXPECT_EQ(edited, expected);
}

// Global byte 3, an IR name, the selection and a preset name are changed first. After
// factoryReset, takeReplies alone yields just two pushes at 0x05000007, with 0 and then 100, and
// every change is back at its shipped value.
TEST_F(DeviceState, AFactoryResetOnTheDeviceRestoresEverythingBetweenItsProgressPushes) {
  write(kGlobalSingle, ints({0x300, 33}));
  write(0x14000002, ints({1}) + text("Mine", 16));
  write(kSingle, ints({0x010A0001, 9}));
  write(kSingle, ints({0x01010001, 2}) + text("Renamed", 17));
  device.factoryReset();
  const auto replies = takeReplies();
  EXPECT_EQ(shape(replies), (Shape{{0x05000007, 0}, {0x05000007, 100}}));
  EXPECT_EQ(only(request(kGlobal), kGlobal)[3], 50);
  EXPECT_EQ(slice(only(request(0x14000000), 0x14000000), 160 + 17, 17), text("Vintage 2x12", 17));
  // 4 + 960 + 17 × 2 is preset 2's name.
  EXPECT_EQ(slice(presetList(), 4 + 960 + 34, 17), text("Lead Solo", 17));
  EXPECT_EQ(only(request(kSingle, ints({0x010A0001})), kSingle), ints({0x010A0001, 0}));
}

// Actions on the device come back as the pushes a host write of the same change would bring.
// turn(2, 4, 0.5) sends a parameter confirmation in the write's own layout, then the edited flag.
// Selecting clears the flag first, and an overload pushes 0x700 with its level and shows in the
// snapshot.
TEST_F(DeviceState, ActionsOnTheDeviceArePushedAsTheHostReadsThem) {
  device.turn(2, 4, 0.5F);
  auto replies = takeReplies();
  EXPECT_EQ(shape(replies), (Shape{{kSingle, 0x01050001}, kEditedPush}));
  EXPECT_EQ(replies[0].bytes, ints({0x01050001, 2, 4}) + floats({0.5F}));
  EXPECT_EQ(atFloat(block(presetBlocks(0), 5), 4 * (2 * 16 + 4)), 0.5F);

  device.select(17);
  replies = takeReplies();
  EXPECT_EQ(shape(replies), (Shape{kEditedPush, kSelectPush}));
  EXPECT_EQ(replies[1].bytes, ints({0x010A0001, 17}));

  device.overload(2);
  EXPECT_EQ(only(takeReplies(), kGlobalSingle), ints({0x700, 2}));
  EXPECT_EQ(device.snapshot().overloadState(), 2);
}

// ---- faults ---------------------------------------------------------------------------

TEST_F(DeviceState, ASilentRequestIsAppliedButNotAnsweredAndOnlyOnce) {
  // A silent fault on (kGlobalSingle, 0x300) applies the write but drops its answer, and the fault
  // is used up: pendingFaults falls to 0 and the next write is answered. lost() keeps the dropped
  // answer, whose second word is the value 5.
  device.addFault(ScriptedFault::silent({kGlobalSingle, 0x300}));
  EXPECT_TRUE(write(kGlobalSingle, ints({0x300, 5})).empty());
  EXPECT_EQ(only(request(kGlobal), kGlobal)[3], 5);
  EXPECT_EQ(device.pendingFaults(), 0u);
  EXPECT_EQ(shape(write(kGlobalSingle, ints({0x300, 6}))), (Shape{{kGlobalSingle, 0x300}}));
  // The silenced answer is told apart, the next one is not.
  ASSERT_EQ(device.lost().size(), 1u);
  EXPECT_EQ(device.lost()[0].address, kGlobalSingle);
  EXPECT_EQ(at32(device.lost()[0].body, 4), 5);
}

// The device receives the request at the pump's first tick, 33 ms after now, so the answer is due
// 5000 ms later. At 4999 ms after receipt nothing has come; one more millisecond brings the
// 51-byte reply, which is not counted as lost.
TEST_F(DeviceState, ALateAnswerArrivesAfterItsDelayInVirtualTime) {
  device.addFault(ScriptedFault::late({kGlobal, {}}, 5000));
  const std::int64_t received = scheduler.nowMs() + 33;  // the pump's first tick
  EXPECT_TRUE(request(kGlobal).empty());                 // about 1 s of pumping
  scheduler.advance(received + 4999 - scheduler.nowMs());
  EXPECT_TRUE(takeReplies().empty());
  scheduler.advance(1);
  EXPECT_EQ(only(takeReplies(), kGlobal).size(), 51u);
  EXPECT_TRUE(device.lost().empty());
}

// The write's answer queues behind the late one, so both stay back through the third settle. The
// next second releases them in the order they were made.
TEST_F(DeviceState, AnswersWaitBehindALateOneAsOverOneCable) {
  device.addFault(ScriptedFault::late({kGlobal, {}}, 5000));
  EXPECT_TRUE(request(kGlobal).empty());
  EXPECT_TRUE(write(kGlobalSingle, ints({0x300, 5})).empty());
  EXPECT_TRUE(settle(2500).empty());  // 4.5 s after the request
  const auto both = settle(1000);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].address, kGlobal);
  EXPECT_EQ(both[1].address, kGlobalSingle);
  // Nothing held: answers go at once again.
  EXPECT_EQ(write(kGlobalSingle, ints({0x300, 6})).size(), 1u);
}

// The answers made before the late one go at once; those made after it
// wait behind it, as over the device's one cable.
TEST_F(DeviceState, OnlyTheNamedAnswerOfAPasteIsLateAndTheAnswersAfterItWaitBehindIt) {
  // onlyAnswer narrows the fault to the paste's confirmation. The chain and states pushes made
  // before it go at once, and the edited push made after it arrives with it 3000 ms later.
  device.addFault(ScriptedFault::late({kSingle, 0x01040003}, 3000).onlyAnswer({kSingle, 0x01040003}));
  const auto now = write(kSingle, ints({0x01040003}) + Bytes{0xFF, 0, 2, 7, 0, 0, 0} + floats({1}));
  EXPECT_EQ(shape(now), (Shape{kChainPush, kStatesPush}));
  scheduler.advance(3000);
  EXPECT_EQ(shape(takeReplies()), (Shape{{kSingle, 0x01040003}, kEditedPush}));
}

TEST_F(DeviceState, ATruncatedAnswerIsAWholeShortReply) {
  // The cut answer arrives as one reply of 100 bytes, the next request gets all 7444, and lost()
  // keeps the full body.
  device.addFault(ScriptedFault::truncated({kSingle, 0x010A0000}, 100));
  EXPECT_EQ(only(request(kSingle, ints({0x010A0000})), kSingle).size(), 100u);
  EXPECT_EQ(presetList().size(), 7444u);
  // What the cut took away, whole.
  ASSERT_EQ(device.lost().size(), 1u);
  EXPECT_EQ(device.lost()[0].body.size(), 7444u);
}

TEST_F(DeviceState, AnAnswerWithALostChunkNeverReachesTheHostAndTheNextOneDoes) {
  // Chunk 0 is dropped on the wire for two export answers, so neither reaches the host. The third
  // export is untouched and has 1274 bytes.
  virt::ReplyFaults lost;
  lost.dropChunk = 0;
  device.addFault(ScriptedFault::onWire({kExport, {}}, lost).repeated(2));
  EXPECT_TRUE(request(kExport, ints({0})).empty());
  EXPECT_TRUE(request(kExport, ints({1})).empty());
  EXPECT_EQ(exported(2).size(), 1274u);
}

// ---- threads and the environment ------------------------------------------------------

TEST_F(DeviceState, ActionsOnTheDeviceMayComeFromAnotherThreadWhileTheHostWrites) {
  // The knob thread turns slot 0 while the host writes slot 1. Parameter 15's last turn is at i =
  // 47, the largest i below 50 with i % 16 == 15, so that float reads 47 once both threads are
  // done.
  std::thread knob([this] {
    for (int i = 0; i < 50; ++i) device.turn(0, i % 16, static_cast<float>(i));
  });
  for (int i = 0; i < 20; ++i) {
    const Bytes edit = ints({0x01050001, 1, i % 16}) + floats({static_cast<float>(i)});
    sendMidiMessage(handle, kSingle, edit.data(), static_cast<int>(edit.size()), kWrite);
    scheduler.advance(66);
  }
  knob.join();
  // Drains what the host queued before the snapshot is taken.
  settle();
  const auto state = device.snapshot();
  EXPECT_EQ(state.currentPreset().floatAt(virt::kSceneBlock, 4 * 15), 47.0F);
  EXPECT_TRUE(state.edited());
}

// With "virtual" the backend serves the full state. respond answers a preset-list request
// directly, without ports or the pump, with one reply of 7444 bytes.
TEST(DeviceStateBackend, TheEnvironmentsVirtualDeviceServesTheWholeState) {
  ASSERT_EQ(setenv(kMidiBackendVariable, "virtual", 1), 0);
  auto backend = makeMidiBackendFromEnvironment();
  unsetenv(kMidiBackendVariable);
  auto* midi = dynamic_cast<VirtualMidiDevice*>(backend.get());
  ASSERT_NE(midi, nullptr);
  virt::DeviceMessage list;
  list.address = kSingle;
  list.type = kRequest;
  list.body = ints({0x010A0000});
  const auto replies = midi->serveDevice().respond(list);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].body.size(), 7444u);
}

}  // namespace
}  // namespace zr
