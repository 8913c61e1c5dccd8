// What the virtual device records of the host's writes, for a test to hold
// them against what the window was told and asked: whether a write dropped
// edits, which came before the host could know of the unit's own switch or
// of edits, and what a write lost on its way in would have done.

#include "DeviceStateFixture.h"

namespace zr {
namespace {

// A save the host sends while word of the device's own switch waits behind
// a late answer stores a preset the host has not heard of yet, and a switch
// it sends while word that the working copy is edited waits drops edits it
// has not heard of: both told apart.
struct UnheardWordCase {
  const char* what;
  // Says what the host is yet to hear.
  std::function<void(DeviceState&)> act;
  std::vector<std::size_t> (VirtualDeviceServer::*heldBefore)() const;
  std::vector<std::size_t> (VirtualDeviceServer::*other)() const;
  friend void PrintTo(const UnheardWordCase& c, std::ostream* os) { *os << c.what; }
};

class UnheardWord : public DeviceState, public ::testing::WithParamInterface<UnheardWordCase> {};

TEST_P(UnheardWord, WritesTakenBeforeTheHostCouldHearOfItAreToldApart) {
  const UnheardWordCase& c = GetParam();
  const auto save = [this] { return write(0x05000001, ints({3}) + text("Saved", 17)); };
  c.act(*this);  // nothing held: its word goes at once, and is heard
  settle(200);
  save();
  EXPECT_TRUE((device.*c.heldBefore)().empty());

  device.addFault(ScriptedFault::late({kGlobal, {}}, 5000));
  EXPECT_TRUE(request(kGlobal).empty());
  c.act(*this);
  EXPECT_TRUE(save().empty());
  const std::size_t heldSave = device.snapshot().writesTaken().size() - 1;
  EXPECT_EQ((device.*c.heldBefore)(), std::vector<std::size_t>{heldSave});
  EXPECT_TRUE((device.*c.other)().empty());

  // Its word has gone: the next save is the host's own knowing choice.
  settle(5000);
  save();
  EXPECT_EQ((device.*c.heldBefore)(), std::vector<std::size_t>{heldSave});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnheardWord,
    ::testing::Values(UnheardWordCase{"TheUnitsSwitch", [](DeviceState& t) { t.device.select(17); },
                                      &VirtualDeviceServer::writesBeforeOwnSwitchHeard,
                                      &VirtualDeviceServer::writesBeforeEditedHeard},
                      UnheardWordCase{"TheUnitsKnob", [](DeviceState& t) { t.device.turn(0, 1, 0.25F); },
                                      &VirtualDeviceServer::writesBeforeEditedHeard,
                                      &VirtualDeviceServer::writesBeforeOwnSwitchHeard},
                      UnheardWordCase{"TheHostsOwnEdit",
                                      [](DeviceState& t) { t.write(kSingle, ints({0x01050003, 7})); },
                                      &VirtualDeviceServer::writesBeforeEditedHeard,
                                      &VirtualDeviceServer::writesBeforeOwnSwitchHeard}),
    [](const auto& info) { return std::string(info.param.what); });

// Edits whose word a fault kept from the host excuse its writes until it
// reads the flag.
TEST_F(DeviceState, WritesAfterAnEditTheHostWasNeverToldOfAreToldApartUntilItReadsTheFlag) {
  const auto rename = [this] {
    write(kSingle, ints({0x01010001, 4}) + text("Told", 17));
    return device.snapshot().writesTaken().size() - 1;
  };
  device.addFault(ScriptedFault::silent({kSingle, 0x01050003}));
  EXPECT_TRUE(write(kSingle, ints({0x01050003, 7})).empty());
  const std::size_t untold = rename();
  EXPECT_EQ(device.writesBeforeEditedHeard(), std::vector<std::size_t>{untold});
  EXPECT_EQ(only(request(kGlobalSingle, ints({0x800})), kGlobalSingle), ints({0x800, 1}));
  rename();
  EXPECT_EQ(device.writesBeforeEditedHeard(), std::vector<std::size_t>{untold}) << "told by the read";
}

// A switch the host sent right behind its own edit, before the device's word
// of that edit could reach it, is told apart; one sent after is not.
TEST_F(DeviceState, ASwitchSentRightBehindTheHostsOwnEditIsToldApart) {
  const auto send = [this](const Bytes& body) {
    EXPECT_GE(sendMidiMessage(handle, kSingle, body.data(), static_cast<int>(body.size()), kWrite), 0);
  };
  send(ints({0x01050003, 7}));
  send(ints({0x010A0001, 2}));
  settle();
  const std::size_t behind = device.snapshot().writesTaken().size() - 1;
  EXPECT_EQ(device.writesBeforeEditedHeard(), std::vector<std::size_t>{behind});
  write(kSingle, ints({0x01050003, 8}));
  write(kSingle, ints({0x010A0001, 3}));
  EXPECT_TRUE(device.snapshot().writesTaken().back().edited);
  EXPECT_EQ(device.writesBeforeEditedHeard(), std::vector<std::size_t>{behind}) << "told before it was sent";
}

// A write lost on its way in changes nothing, and is told with what it
// would have done.
TEST_F(DeviceState, AWriteLostOnItsWayInIsToldWithWhatItWouldHaveDone) {
  write(0x05000005, ints({1}));
  device.addFault(ScriptedFault::unheard({kSingle, 0x010A0001}));
  EXPECT_TRUE(write(kSingle, ints({0x010A0001, 6})).empty());
  EXPECT_EQ(device.snapshot().currentIndex(), 0);
  const auto lost = device.unheardWrites();
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].writesBefore, 1u);
  EXPECT_EQ(lost[0].write.kind, virt::Change::Select);
  EXPECT_EQ(lost[0].write.number, 6);
}

// A switch says whether it dropped edits: the working copy it left held them.
TEST_F(DeviceState, EachWriteSaysWhetherTheWorkingCopyHeldEditsAsItCame) {
  const auto switchTo = [this](int index) {
    write(kSingle, ints({0x010A0001, index}));
    return device.snapshot().writesTaken().back();
  };
  EXPECT_FALSE(switchTo(3).edited);
  device.turn(0, 1, 0.25F);
  settle();
  const VirtualDeviceState::Write dropped = switchTo(4);
  EXPECT_EQ(dropped.kind, virt::Change::Select);
  EXPECT_TRUE(dropped.edited);
  EXPECT_FALSE(switchTo(5).edited) << "a new working copy";
  write(kSingle, ints({0x01050003, 1}));
  write(0x05000001, ints({5}) + text("Kept", 17));
  EXPECT_TRUE(device.snapshot().writesTaken().back().edited) << "the save stored the edits";
  EXPECT_FALSE(switchTo(6).edited) << "saved, nothing dropped";
}

}  // namespace
}  // namespace zr
