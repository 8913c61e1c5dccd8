// Every preset command through the real native library to its virtual
// device, byte for byte (address, kind, body as the device reads it), and
// the rule without a device: nothing is sent, the command says so.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../support/CaseName.h"
#include "../support/RealLibraryHarness.h"
#include "CatalogueFixture.h"
#include "PresetBlockListBuilder.h"
#include "common/usb_tools/ZrMIDIMessage.h"
#include "model/ZrChainSelection.h"
#include "model/ZrModelPresetControl.h"

namespace {

using zr::test::Bytes;
using zr::test::concat;
using zr::test::float32le;
using zr::test::int32le;
using zr::test::textField;
using Control = ZrModelPresetControl;

// One expected message: its address, its message kind and its body.
struct Sent {
  uint32_t address;
  int kind;
  Bytes body;
};

// One case: a label, the calls made on the controller, and every message the device must receive,
// in order.
struct Command {
  const char* what;
  std::function<void(Control&)> issue;
  std::vector<Sent> sent;
};

// The 4-byte little-endian code that opens every body sent to the preset-value address.
Bytes sub(int code) { return int32le(code); }

Sent write(uint32_t address, Bytes body) { return {address, MSG_KIND_WRITE, std::move(body)}; }
Sent request(uint32_t address, Bytes body = {}) { return {address, MSG_KIND_REQUEST, std::move(body)}; }
// Puts the sub-code in front of the remaining bytes and addresses the write to
// kPresetValueAddress.
Sent presetValue(int code, Bytes rest) { return write(Control::kPresetValueAddress, concat({sub(code), rest})); }

// The controller of a connected device, with the preset list read, the
// complete test preset current (position p holds slot p, the last position
// empty; slot s has module s and algorithm 0x100 + s), the test catalogue
// and the chain editor's selection on position 1.
struct Commands : zr::test::RealLibraryHarness {
  Control& control() { return instance().singletons().get<Control>(); }
  // Loads the test catalogue, makes the complete builder preset current, and fills kPresetCount
  // list rows with name P<i>, number 1000 + i and style S<i>. The selection callback always
  // answers position 1.
  void prepare() {
    ASSERT_TRUE(zr::test::loadCatalogue(instance(), zr::test::catalogue()));
    ZrModelPreset::read(instance(), zr::test::PresetBlockListBuilder::complete(), 0, true);
    for (int i = 0; i < Control::kPresetCount; ++i) {
      control().presetList.push_back({QStringLiteral("P%1").arg(i), 1000 + i, QStringLiteral("S%1").arg(i)});
    }
    instance().singletons().get<ZrChainSelection>().currentIndex = [] { return std::optional<int>(1); };
  }
};

struct PresetCommands : Commands, ::testing::TestWithParam<Command> {};

// Each case connects, prepares, issues its calls and compares every received message, in order,
// with the expected list. SCOPED_TRACE tags a failure with its message index.
TEST_P(PresetCommands, ReachTheDeviceByteForByte) {
  ASSERT_NE(connect(), nullptr);
  prepare();
  GetParam().issue(control());
  advance(200);
  const auto received = midi.deviceMessages();
  ASSERT_EQ(received.size(), GetParam().sent.size());
  for (std::size_t i = 0; i < received.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received[i].address, GetParam().sent[i].address);
    EXPECT_EQ(received[i].type, GetParam().sent[i].kind);
    EXPECT_EQ(received[i].body, GetParam().sent[i].body);
  }
}

// kSlotNone is what effectSwitch sends for position 11, the empty last position of the test
// preset. setExpTarget also sends it for both slot and parameter when the target is -1.
const Bytes kOn = int32le(1);
const Bytes kSlotNone = int32le(-1);

// The bodies show the order on the wire: movePreset(0, 5) sends 5 then 0, and copyPreset(4, 9)
// sends 9 then 4. Preset names are padded to 17 bytes, styles to 10, and user IR and clone names
// to 16, and each user rename is followed by a request for its list. A parameter goes to the
// selected slot, 1. An expression target takes the test catalogue's range for its parameter, or
// for the first parameter when none is given, and 0 to 100 for an unknown one. A current index of
// -5 goes out as 239, and 240 as 0.
INSTANTIATE_TEST_SUITE_P(
    Writes, PresetCommands,
    ::testing::Values(
        Command{"SavePreset", [](Control& c) { c.savePreset(3, QStringLiteral("Lead")); },
                {write(Control::kSaveAddress, concat({int32le(3), textField("Lead", 17)}))}},
        Command{"MovePreset", [](Control& c) { c.movePreset(0, 5); },
                {write(Control::kMoveAddress, concat({int32le(5), int32le(0)}))}},
        Command{"DeletePreset", [](Control& c) { c.deletePreset(9); },
                {write(Control::kDeleteAddress, int32le(9))}},
        Command{"CopyPresetSendsTheSourceAsDes", [](Control& c) { c.copyPreset(4, 9); },
                {write(Control::kCopyAddress, concat({int32le(9), int32le(4)}))}},
        Command{"PresetRename", [](Control& c) { c.presetRename(2, QStringLiteral("Clean")); },
                {presetValue(Control::kPresetRename, concat({int32le(2), textField("Clean", 17)}))}},
        Command{"EditPresetStyle", [](Control& c) { c.editPresetStyle(2, QStringLiteral("Rock")); },
                {presetValue(Control::kPresetStyle, concat({int32le(2), textField("Rock", 10)}))}},
        Command{"SetKnobModule", [](Control& c) { c.setKnobModule(1, 13); },
                {presetValue(Control::kKnobModule, concat({int32le(1), int32le(13)}))}},
        Command{"SetKnobParam", [](Control& c) { c.setKnobParam(1, 2); },
                {presetValue(Control::kKnobParam, concat({int32le(1), int32le(2)}))}},
        Command{"SetFSSettingsHold", [](Control& c) { c.setFSSettings(Control::kFSHold, 3, 40); },
                {presetValue(Control::kFSHold, concat({int32le(3), int32le(40)}))}},
        Command{"ResetFS", [](Control& c) { c.resetFS(); }, {presetValue(Control::kFSReset, {})}},
        Command{"ChangeEffectChainInsert", [](Control& c) { c.changeEffectChain(-1, 3, 5, 0x2A); },
                {write(Control::kPresetValueAddress, {0x01, 0x00, 0x04, 0x01, 0xFF, 0x03, 0x05, 0x2A, 0, 0, 0})}},
        Command{"ChangeAlgro", [](Control& c) { c.changeAlgro(2, 5, 0x105); },
                {presetValue(Control::kAlgorithmChange, {0x02, 0x05, 0x05, 0x01, 0x00, 0x00})}},
        Command{"PasteEffectChain",
                [](Control& c) { static_cast<void>(c.pasteEffectChain(-1, 2, 1, 0x101, {0.5, 1.0})); },
                {presetValue(Control::kChainPaste,
                             concat({{0xFF, 0x02, 0x01}, int32le(0x101), float32le(0.5F), float32le(1.0F)}))}},
        Command{"EffectSwitchOnAnEmptyPositionSendsSlotMinus1", [](Control& c) { c.effectSwitch(11, true); },
                {presetValue(Control::kSlotSwitch, concat({kSlotNone, kOn}))}},
        Command{"EffectSwitchOff", [](Control& c) { c.effectSwitch(2, false); },
                {presetValue(Control::kSlotSwitch, concat({int32le(2), int32le(0)}))}},
        Command{"AlgKnobChangeValueOfTheSelectedSlot", [](Control& c) { c.algKnobChangeValue(3, 2.5); },
                {presetValue(Control::kParameterValue, concat({int32le(1), int32le(3), float32le(2.5F)}))}},
        Command{"SetPresetVol", [](Control& c) { c.setPresetVol(80); },
                {presetValue(Control::kPresetVolume, int32le(80))}},
        Command{"SetPresetBPM", [](Control& c) { c.setPresetBPM(120); },
                {presetValue(Control::kPresetTempo, int32le(120))}},
        Command{"SetExpTargetToNone", [](Control& c) { c.setExpTarget(0, 1, -1); },
                {presetValue(Control::kExpTarget, concat({int32le(0), int32le(1), kSlotNone, kSlotNone,
                                                          float32le(0.0F), float32le(100.0F)}))}},
        Command{"SetExpTargetTakesTheParametersRange", [](Control& c) { c.setExpTarget(1, 2, 3, 3); },
                {presetValue(Control::kExpTarget, concat({int32le(1), int32le(2), int32le(3), int32le(3),
                                                          float32le(-10.0F), float32le(10.0F)}))}},
        Command{"SetExpTargetWithoutParamTakesTheFirst", [](Control& c) { c.setExpTarget(1, 0, 1); },
                {presetValue(Control::kExpTarget, concat({int32le(1), int32le(0), int32le(1), int32le(0),
                                                          float32le(0.0F), float32le(1000.0F)}))}},
        Command{"SetExpTargetOfAnUnknownParameter", [](Control& c) { c.setExpTarget(1, 0, 1, 9); },
                {presetValue(Control::kExpTarget, concat({int32le(1), int32le(0), int32le(1), int32le(9),
                                                          float32le(0.0F), float32le(100.0F)}))}},
        Command{"SetExpMinValue", [](Control& c) { c.setExpMinValue(2, 0, 0.25); },
                {presetValue(Control::kExpMin, concat({int32le(2), int32le(0), float32le(0.25F)}))}},
        Command{"SetExpMaxValue", [](Control& c) { c.setExpMaxValue(2, 0, 0.75); },
                {presetValue(Control::kExpMax, concat({int32le(2), int32le(0), float32le(0.75F)}))}},
        Command{"SetCtrlOnOff", [](Control& c) { c.setCtrlOnOff(4, 11, 1); },
                {presetValue(Control::kCtrlSwitch, concat({int32le(4), int32le(11), kOn}))}},
        Command{"ChangeCurretIndexBelow0WrapsTo239", [](Control& c) { c.changeCurretIndex(-5); },
                {presetValue(Control::kCurrentPreset, int32le(239))}},
        Command{"ChangeCurretIndexAt240WrapsTo0", [](Control& c) { c.changeCurretIndex(240); },
                {presetValue(Control::kCurrentPreset, int32le(0))}},
        Command{"RenameUserIrThenReadsTheList", [](Control& c) { c.renameUserIr(3, QStringLiteral("Room")); },
                {write(Control::kUserIRRenameAddress, concat({int32le(3), textField("Room", 16)})),
                 request(Control::kUserIRListAddress)}},
        Command{"RenameUserCloneThenReadsTheList", [](Control& c) { c.renameUserClone(2, QStringLiteral("Amp")); },
                {write(Control::kUserCloneRenameAddress, concat({int32le(2), textField("Amp", 16)})),
                 request(Control::kUserCloneListAddress)}}),
    zr::test::CaseName());

// Requests carry only a sub-code, an index or nothing. Two requestPresetWithIndex calls in one
// turn send one request, for the later index.
INSTANTIATE_TEST_SUITE_P(
    Requests, PresetCommands,
    ::testing::Values(
        Command{"PresetWithIndexOnceForTheLastOfATurn",
                [](Control& c) {
                  c.requestPresetWithIndex(3);
                  c.requestPresetWithIndex(7);
                },
                {request(Control::kPresetDataAddress, int32le(7))}},
        Command{"PresetExport", [](Control& c) { c.requestPresetExportWithIndex(7); },
                {request(Control::kPresetExportAddress, int32le(7))}},
        Command{"PresetList", [](Control& c) { static_cast<void>(c.startLoadPresetList()); },
                {request(Control::kPresetValueAddress, sub(Control::kPresetList))}},
        Command{"CurrentPreset", [](Control& c) { static_cast<void>(c.requestCurretPerset(true)); },
                {request(Control::kPresetValueAddress, sub(Control::kCurrentPreset))}},
        Command{"EditedFlag", [](Control& c) { static_cast<void>(c.checkPresetIfModified()); },
                {request(Control::kGlobalValueAddress, sub(Control::kEditedType))}},
        Command{"UserIrList", [](Control& c) { static_cast<void>(c.requestUserIrList(true)); },
                {request(Control::kUserIRListAddress)}},
        Command{"UserCloneList", [](Control& c) { static_cast<void>(c.requestUserCloneList(true)); },
                {request(Control::kUserCloneListAddress)}},
        Command{"GlobalData", [](Control& c) { static_cast<void>(c.requestGlobalData()); },
                {request(Control::kGlobalDataAddress)}},
        Command{"DrumData", [](Control& c) { static_cast<void>(c.requestDrumData()); },
                {request(Control::kDrumDataAddress)}},
        Command{"GlobalEQ", [](Control& c) { static_cast<void>(c.requestGlobalEQ()); },
                {request(Control::kGlobalEQAddress)}}),
    zr::test::CaseName());

// Sent together while the queue is busy (its head still going out): the
// library drops an older edit only for a newer value of the same thing.
INSTANTIATE_TEST_SUITE_P(
    BehindABusyQueue, PresetCommands,
    ::testing::Values(
        Command{"TwoRemovalsAtOnePositionBothGoOut",
                [](Control& c) {
                  // The drum-data request goes first so the edits after it wait in a busy queue.
                  // Both identical removals are still sent.
                  static_cast<void>(c.requestDrumData());
                  c.changeEffectChain(1, -1, 0, 0);
                  c.changeEffectChain(1, -1, 0, 0);
                },
                {request(Control::kDrumDataAddress),
                 presetValue(Control::kChainChange, concat({{0x01, 0xFF, 0x00}, int32le(0)})),
                 presetValue(Control::kChainChange, concat({{0x01, 0xFF, 0x00}, int32le(0)}))}},
        // Until the first move's echo comes, the list is the window's guess.
        Command{"ASecondPresetMoveWaitsForTheFirstsEcho",
                [](Control& c) {
                  // Only one move message reaches the device, because the second move is not sent
                  // before the first move's echo, which never comes here.
                  static_cast<void>(c.requestDrumData());
                  c.movePreset(5, 0);
                  c.movePreset(5, 0);
                },
                {request(Control::kDrumDataAddress), write(Control::kMoveAddress, concat({int32le(0), int32le(5)}))}},
        Command{"ADragOfOneParameterGoesOutAsItsLastValue",
                [](Control& c) {
                  // Three values for the same parameter leave one message, carrying the last
                  // value, 2.5.
                  static_cast<void>(c.requestDrumData());
                  c.algKnobChangeValue(3, 1.0);
                  c.algKnobChangeValue(3, 2.0);
                  c.algKnobChangeValue(3, 2.5);
                },
                {request(Control::kDrumDataAddress),
                 presetValue(Control::kParameterValue, concat({int32le(1), int32le(3), float32le(2.5F)}))}}),
    zr::test::CaseName());

struct PresetCommandEffects : ::testing::Test, Commands {};

// Without connect() every command returns false and nothing reaches the device. copyPreset has
// already copied row 9's name and style into row 4 while keeping row 4's number, but savePreset's
// rename waits for the device.
TEST_F(PresetCommandEffects, WithoutADeviceNothingIsSentAndLocalChangesBeforeSendingStay) {
  prepare();
  EXPECT_FALSE(control().savePreset(0, QStringLiteral("New")));
  EXPECT_EQ(control().currentPreset->info.name, "Clean Tone");  // after sending only
  EXPECT_FALSE(control().copyPreset(4, 9));
  EXPECT_EQ(control().presetList[4], (ZrPresetListModel{"P9", 1004, "S9"}));
  EXPECT_FALSE(control().changeEffectChain(-1, 3, 5, 0x2A));
  EXPECT_FALSE(control().effectSwitch(1, true));
  EXPECT_FALSE(control().renameUserIr(0, QStringLiteral("x")));
  EXPECT_FALSE(control().changeCurretIndex(3));
  advance(200);
  EXPECT_TRUE(midi.deviceMessages().empty());
}

// analysisData feeds the controller the device's rename echo for a row. The current preset takes
// the new name on the echo for row 0, but not on the echo for row 1.
TEST_F(PresetCommandEffects, SavingTheCurrentPresetRenamesItOnceTheDeviceTookIt) {
  ASSERT_NE(connect(), nullptr);
  prepare();
  const auto savedAs = [this](int row, const char* name) {
    control().analysisData(Control::kPresetValueAddress,
                           concat({sub(Control::kPresetRename), int32le(row), textField(name, 17)}));
  };
  EXPECT_TRUE(control().savePreset(0, QStringLiteral("New")));
  EXPECT_EQ(control().currentPreset->info.name, "Clean Tone");
  savedAs(0, "New");
  EXPECT_EQ(control().currentPreset->info.name, "New");
  EXPECT_TRUE(control().savePreset(1, QStringLiteral("Other")));
  savedAs(1, "Other");
  EXPECT_EQ(control().currentPreset->info.name, "New");
}

// movePreset(0, 5) moves row 5 to row 0, so a current index of 5 follows it to 0. After the echo,
// with the current index at 2, the same move shifts rows 0 to 4 down by one and the index becomes
// 3.
TEST_F(PresetCommandEffects, MovingARowKeepsTheCurrentIndexOnTheSamePreset) {
  ASSERT_NE(connect(), nullptr);
  prepare();
  control().currentPresetIndex = 5;
  control().movePreset(0, 5);
  EXPECT_EQ(control().currentPresetIndex, 0);
  EXPECT_EQ(control().presetList[0].number, 1005);
  // The device's echo lets the next move go.
  control().listSync().moveEchoed(5, 0);
  control().currentPresetIndex = 2;
  control().movePreset(0, 5);
  EXPECT_EQ(control().currentPresetIndex, 3);
}

// Rows 240 and -1 are outside the list, so these calls return false without changing any row or
// sending anything.
TEST_F(PresetCommandEffects, RowsThatAreNotThereAreNeitherChangedNorSent) {
  ASSERT_NE(connect(), nullptr);
  prepare();
  const auto list = control().presetList;
  EXPECT_FALSE(control().movePreset(240, 3));
  EXPECT_FALSE(control().movePreset(3, -1));
  EXPECT_FALSE(control().copyPreset(240, 3));
  EXPECT_FALSE(control().copyPreset(3, 240));
  EXPECT_EQ(control().presetList, list);
  advance(200);
  EXPECT_TRUE(midi.deviceMessages().empty());
}

// With no selection callback there is no slot to address, so the value is not sent.
TEST_F(PresetCommandEffects, AParameterWithoutAChainEditorIsNotSent) {
  ASSERT_NE(connect(), nullptr);
  prepare();
  instance().singletons().get<ZrChainSelection>().currentIndex = nullptr;
  EXPECT_FALSE(control().algKnobChangeValue(0, 1.0));
  advance(200);
  EXPECT_TRUE(midi.deviceMessages().empty());
}

// prepare() is not called here, so no preset is current and the target gets parameter 0 with the
// range 0 to 100.
TEST_F(PresetCommandEffects, AnExpressionTargetWithoutAPresetTakesTheDefaultRange) {
  ASSERT_NE(connect(), nullptr);
  EXPECT_TRUE(control().setExpTarget(0, 0, 3));
  advance(200);
  const auto received = midi.deviceMessages();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body, concat({sub(Control::kExpTarget), int32le(0), int32le(0), int32le(3), int32le(0),
                                      float32le(0.0F), float32le(100.0F)}));
}

}  // namespace
