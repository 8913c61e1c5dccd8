// Replies and waits through the real library, answered by a scripted
// virtual device, in virtual time: the order of notices, waits that end on
// their reply, on their time-out or on an unplug, late and truncated
// answers.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "../support/RealLibraryHarness.h"
#include "PresetBlockListBuilder.h"
#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrDataModelLink.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrReplyParser.h"

namespace {

using zr::test::Bytes;
using zr::test::concat;
using zr::test::int32le;
using Control = ZrModelPresetControl;

// Builds a device reply for an address with the given body.
zr::virt::Reply reply(uint32_t address, Bytes body) {
  zr::virt::Reply r;
  r.address = address;
  r.body = std::move(body);
  return r;
}

struct DeviceReplies : ::testing::Test, zr::test::RealLibraryHarness {
  // Records the cmd of each notice event in the order received.
  std::vector<int64_t> notices;
  zr::Subscription listening =
      instance().eventBus().on<ZrMessageNoticeEvent>([this](const ZrMessageNoticeEvent& e) { notices.push_back(e.cmd); });
  // Answers the edited-flag request with the flag's push, when set.
  std::atomic<bool> answer{true};

  // The data model is installed before connect so that replies reach it. The responder answers
  // three addresses and leaves all others unanswered.
  void SetUp() override {
    installDataModel(instance());
    midi.setResponder([this](const zr::virt::DeviceMessage& message) -> std::vector<zr::virt::Reply> {
      if (answer && message.address == Control::kGlobalValueAddress) {
        return {reply(Control::kGlobalValueAddress, concat({int32le(Control::kEditedType), int32le(1)}))};
      }
      if (message.address == Control::kPresetValueAddress) {
        // The current preset request: the device names preset 7.
        return {reply(Control::kPresetValueAddress, concat({int32le(Control::kCurrentPreset), int32le(7)}))};
      }
      if (message.address == Control::kPresetDataAddress) {
        return {reply(Control::kPresetDataAddress,
                 concat({int32le(7), zr::test::PresetBlockListBuilder::complete()}))};
      }
      return {};
    });
    ASSERT_NE(connect(), nullptr);
    // Notices from the connection itself are cleared, so each test sees only its own.
    notices.clear();
  }
  Control& control() { return instance().singletons().get<Control>(); }
  std::size_t listeners() { return instance().eventBus().listenerCount(); }
};

TEST_F(DeviceReplies, APushsOwnNoticeComesBeforeItsAddressNotice) {
  const auto wait = control().checkPresetIfModified();
  advance(500);
  // The push's sub-command notice, kEditedType, comes before the notice for its address.
  EXPECT_EQ(notices, (std::vector<int64_t>{Control::kEditedType, Control::kGlobalValueAddress}));
  ASSERT_TRUE(wait.isDone());
  EXPECT_TRUE(wait.outcome()->ok());
}

TEST_F(DeviceReplies, TheCurrentPresetWaitEndsWhenThePresetTheDeviceNamedHasBeenRead) {
  // The wait ends only after the data of preset 7, the preset the device named, has been read.
  const auto wait = control().requestCurretPerset(true);
  advance(500);
  ASSERT_TRUE(wait.isDone());
  EXPECT_TRUE(wait.outcome()->ok());
  EXPECT_EQ(control().currentPresetIndex, 7);
  ASSERT_NE(control().currentPreset, nullptr);
  EXPECT_EQ(control().currentPreset->info.name, "Clean Tone");
}

TEST_F(DeviceReplies, ASilentDeviceFailsTheWaitAtItsTimeOutAndALateAnswerChangesNothing) {
  answer = false;
  ZrModelPreset::read(instance(), zr::test::PresetBlockListBuilder::complete(), 0, true);
  const std::size_t before = listeners();
  const auto wait = control().checkPresetIfModified();
  // Ten milliseconds before the time-out the wait is still open, and the last 10 ms end it.
  advance(ZrDeviceWaits::kReplyTimeoutMs - 10);
  EXPECT_FALSE(wait.isDone());
  advance(10);
  ASSERT_TRUE(wait.isDone());
  EXPECT_EQ(wait.outcome()->error->cause, zr::FutureError::Cause::timedOut);
  // listenerCount is taken before the wait. Being equal afterwards shows the timed-out wait
  // removed its listener.
  EXPECT_EQ(listeners(), before);  // the wait left no listener
  // The late answer is read (the flag is the device's) but ends no wait.
  midi.push(reply(Control::kGlobalValueAddress, concat({int32le(Control::kEditedType), int32le(1)})));
  advance(200);
  // The late push still sets the edited flag, but the outcome stays timedOut.
  EXPECT_EQ(control().currentPreset->edited, 1);
  EXPECT_EQ(wait.outcome()->error->cause, zr::FutureError::Cause::timedOut);
}

TEST_F(DeviceReplies, AnUnplugDuringAWaitEndsItAsCancelled) {
  answer = false;
  const auto wait = control().checkPresetIfModified();
  advance(100);
  // After the unplug, the open wait ends as cancelled and none are left pending.
  midi.unplugDevice();
  advance(3'000);
  ASSERT_TRUE(wait.isDone());
  EXPECT_EQ(wait.outcome()->error->cause, zr::FutureError::Cause::cancelled);
  EXPECT_EQ(instance().singletons().get<ZrDeviceWaits>().pendingCount(), 0u);
}

TEST_F(DeviceReplies, ATruncatedReplyChangesNothingButIsStillAnnounced) {
  ZrModelPreset::read(instance(), zr::test::PresetBlockListBuilder::complete(), 0, true);
  const ZrModelPreset before = *control().currentPreset;
  // The bodies are short: three ints, 20 bytes, and 2 bytes, while the scripted device below sends
  // 51 and 10 bytes for the last two addresses. The preset stays equal to the earlier copy, yet
  // every address is still announced, the first one after its sub-command notice.
  midi.push(reply(Control::kPresetValueAddress, concat({int32le(Control::kParameterValue), int32le(1), int32le(2)})));
  midi.push(reply(Control::kGlobalDataAddress, Bytes(20, 1)));
  midi.push(reply(Control::kDrumDataAddress, Bytes{1, 2}));
  advance(300);
  EXPECT_EQ(*control().currentPreset, before);
  EXPECT_EQ(notices, (std::vector<int64_t>{Control::kParameterValue, Control::kPresetValueAddress,
                                           Control::kGlobalDataAddress, Control::kDrumDataAddress}));
}

// A device that answers every load request of the after-connect load.
struct ScriptedLoad : ::testing::Test, zr::test::RealLibraryHarness {
  // The mutex guards asked, because the responder appends to it while the test reads it through
  // requests().
  std::vector<std::pair<uint32_t, Bytes>> asked;  // address and body, on the device's side
  std::mutex mutex;

  // kPresetCount ints, then each name in a 17-byte text field, then 10 zero bytes per preset.
  static Bytes presetList() {
    Bytes list;
    for (int i = 0; i < Control::kPresetCount; ++i) list = concat({list, int32le(500 + i)});
    for (int i = 0; i < Control::kPresetCount; ++i) list = concat({list, zr::test::textField("R" + std::to_string(i), 17)});
    return concat({list, Bytes(10 * Control::kPresetCount, 0)});
  }
  static std::vector<zr::virt::Reply> answer(const zr::virt::DeviceMessage& m) {
    // An int read from the body when it holds at least four bytes; otherwise -1, which matches no
    // sub-command.
    const auto subCommand = m.body.size() >= 4 ? static_cast<int>(CoverCharListToInt(m.body, 4)) : -1;
    switch (m.address) {
      case Control::kPresetValueAddress:
        if (subCommand == Control::kPresetList) return {reply(m.address, concat({int32le(Control::kPresetList), presetList()}))};
        // The device names preset 3, and the data reply carries 3 in front of the preset.
        if (subCommand == Control::kCurrentPreset) return {reply(m.address, concat({int32le(Control::kCurrentPreset), int32le(3)}))};
        return {};
      case Control::kPresetDataAddress:
        return {reply(m.address, concat({int32le(3), zr::test::PresetBlockListBuilder::complete()}))};
      case Control::kGlobalValueAddress:
        return {reply(m.address, concat({int32le(Control::kEditedType), int32le(1)}))};
      case Control::kUserIRListAddress:
        return {reply(m.address, Bytes(500, 0))};
      case Control::kUserCloneListAddress:
        return {reply(m.address, Bytes(250, 0))};
      case Control::kGlobalDataAddress:
        // 51 bytes, all of value 2; the two bytes read for bpm give 0x0202, which is 514.
        return {reply(m.address, Bytes(51, 2))};
      case Control::kDrumDataAddress:
        return {reply(m.address, Bytes(10, 0))};
      case Control::kGlobalEQAddress:
        return {reply(m.address, Bytes(124, 0))};
      default:
        return {};
    }
  }
  void SetUp() override {
    installDataModel(instance());
    midi.setResponder([this](const zr::virt::DeviceMessage& m) {
      {
        std::lock_guard lock(mutex);
        asked.emplace_back(m.address, m.body);
      }
      return answer(m);
    });
    ASSERT_NE(connect(), nullptr);
  }
  Control& control() { return instance().singletons().get<Control>(); }
  // Returns a copy taken under the lock, so the comparison does not race with the responder.
  std::vector<std::pair<uint32_t, Bytes>> requests() {
    std::lock_guard lock(mutex);
    return asked;
  }
};

TEST_F(ScriptedLoad, AFactoryResetReloadsEverythingTheCurrentPresetAndItsEditedFlagIncluded) {
  // The reset reports 0 and then 100. Only after 100, and the time that follows, are the reload
  // requests sent in the expected order.
  midi.push(reply(Control::kFactoryResetAddress, int32le(0)));
  advance(100);
  midi.push(reply(Control::kFactoryResetAddress, int32le(100)));
  advance(2'000);
  const std::vector<std::pair<uint32_t, Bytes>> expected{
      {Control::kPresetValueAddress, int32le(Control::kPresetList)},
      {Control::kPresetValueAddress, int32le(Control::kCurrentPreset)},
      {Control::kPresetDataAddress, int32le(3)},
      {Control::kGlobalValueAddress, int32le(Control::kEditedType)},
      {Control::kUserIRListAddress, {}},
      {Control::kUserCloneListAddress, {}},
      {Control::kGlobalDataAddress, {}},
      {Control::kDrumDataAddress, {}},
      {Control::kGlobalEQAddress, {}},
      {Control::kGlobalEQSwitchAddress, int32le(Control::kGlobalEQSwitchAddress)},
  };
  EXPECT_EQ(requests(), expected);
  // The reload's future ends ok once the current preset, its edited flag, the list and the global
  // data have all been read.
  const auto& reload = instance().singletons().get<ZrReplyParser>().factoryResetReload();
  ASSERT_TRUE(reload.isDone());
  EXPECT_TRUE(reload.outcome()->ok());
  EXPECT_EQ(control().currentPresetIndex, 3);
  EXPECT_EQ(control().currentPreset->edited, 1);
  EXPECT_EQ(control().presetList[239].name, "R239");
  EXPECT_EQ(instance().singletons().get<GlobalDataStruct>().globalDataFS.globalBpm, 0x0202);
}

}  // namespace
