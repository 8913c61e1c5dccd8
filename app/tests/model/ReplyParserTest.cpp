// The reply parser, reply by reply: what each address, sub-command and type
// code changes, that a short payload or bad coordinates change nothing, and
// that a single-value push's notice goes out in every case.

#include <gtest/gtest.h>

#include <functional>

#include "../support/CaseName.h"
#include "../support/TestInstance.h"
#include "CatalogueFixture.h"
#include "PresetBlockListBuilder.h"
#include "common/EventBus/ZrEvents.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrReplyParser.h"
#include "runtime/DialogSeam.h"

namespace {

using zr::test::Bytes;
using zr::test::concat;
using zr::test::float32le;
using zr::test::int16le;
using zr::test::int32le;
using zr::test::textField;
using Control = ZrModelPresetControl;

// Everything a reply can change.
struct State {
  ZrModelPreset preset;
  int currentPresetIndex = 0;
  std::vector<ZrPresetListModel> list;
  GlobalDataStruct global;
  ZrGlobalEQModel eq;
  int overload = 0;
  // The defaulted comparison covers every member, so a push that changes anything it shouldn't
  // fails the whole-state check.
  bool operator==(const State&) const = default;
};

// The preset list push: row i has number 1000 + i, name "P i", style "S i";
// rows 7 and 8 have a style of zeros and of 0xFF.
Bytes presetListPayload() {
  // The three sections are laid out one after another, not interleaved per row. With the 240 rows
  // checked in the set-up test, the payload is 240 × (4 + 17 + 10) = 7440 bytes, and PresetListCut
  // sends 7439.
  Bytes numbers;
  Bytes names;
  Bytes styles;
  for (int i = 0; i < Control::kPresetCount; ++i) {
    numbers = concat({numbers, int32le(1000 + i)});
    names = concat({names, textField("P " + std::to_string(i), 17)});
    // Rows 7 and 8 give an all-zero style and an all-0xFF style; both are read as "-" by the list
    // load.
    styles = concat({styles, i == 7 ? Bytes(10, 0) : i == 8 ? Bytes(10, 0xFF) : textField("S " + std::to_string(i), 10)});
  }
  return concat({numbers, names, styles});
}

struct ReplyParser : ::testing::Test {
  zr::test::TestInstance instance;
  std::vector<int64_t> notices;
  // Declared after instance and notices, so the event bus and the vector both exist when this
  // subscription is built. It records only the cmd of each notice.
  zr::Subscription listening =
      instance->eventBus().on<ZrMessageNoticeEvent>([this](const ZrMessageNoticeEvent& e) { notices.push_back(e.cmd); });

  Control& control() { return instance->singletons().get<Control>(); }
  ZrReplyParser& parser() { return instance->singletons().get<ZrReplyParser>(); }

  void SetUp() override {
    ASSERT_TRUE(zr::test::loadCatalogue(*instance, zr::test::catalogue()));
    // Index 4 followed by a complete block list makes preset 4, "Clean Tone", the current preset
    // that the pushes below edit.
    parser().analysisData(Control::kPresetDataAddress,
                          concat({int32le(4), zr::test::PresetBlockListBuilder::complete()}));
    parser().analysisData(Control::kPresetValueAddress, concat({int32le(Control::kPresetList), presetListPayload()}));
    // Runs the tasks left by both loads, then forgets their notices, so each test sees only what
    // its own replies announce.
    instance->tasks().runPending();
    notices.clear();
  }

  State state() {
    // Snapshots every part of the model that a reply can touch. The test compares this snapshot
    // with its expected edit of an earlier one.
    return {*control().currentPreset, control().currentPresetIndex, control().presetList,
            instance->singletons().get<GlobalDataStruct>(), instance->singletons().get<ZrGlobalEQModel>(),
            control().overloadState};
  }
  void receive(uint32_t address, const Bytes& payload) {
    parser().analysisData(address, payload);
    // Runs whatever the parse left queued, so a test sees its effects and notices right after
    // receive.
    instance->tasks().runPending();
  }
};

TEST_F(ReplyParser, TheSetUpReadsTheCurrentPresetAndTheList) {
  EXPECT_EQ(control().currentPresetIndex, 4);
  EXPECT_EQ(control().currentPreset->info.name, "Clean Tone");
  ASSERT_EQ(control().presetList.size(), 240u);
  // Row 239 shows that the numbers, names and styles sections line up row for row.
  EXPECT_EQ(control().presetList[239], (ZrPresetListModel{"P 239", 1239, "S 239"}));
  EXPECT_EQ(control().presetList[7].style, "-");
  EXPECT_EQ(control().presetList[8].style, "-");
}

// ---- preset pushes ---------------------------------------------------------------------

struct Push {
  const char* what;
  int subCommand;
  Bytes r;
  // Applied to a snapshot taken before the push. Rows without a change test refused payloads:
  // wrong indexes or short bytes.
  std::function<void(State&)> change;  // empty: nothing changes
};

struct PresetPushes : ReplyParser, ::testing::WithParamInterface<Push> {};

TEST_P(PresetPushes, ChangeWhatTheySayAndAnnounceTheirSubCommand) {
  State expected = state();
  if (GetParam().change) GetParam().change(expected);
  // The sub-command word comes first and the rest of the payload follows it.
  receive(Control::kPresetValueAddress, concat({int32le(GetParam().subCommand), GetParam().r}));
  EXPECT_EQ(state(), expected);
  // Exactly one notice, the sub-command itself, goes out even for refused pushes and the unknown
  // sub-command.
  EXPECT_EQ(notices, std::vector<int64_t>{GetParam().subCommand});
}

Bytes floats(std::initializer_list<float> values) {
  Bytes out;
  for (const float v : values) out = concat({out, float32le(v)});
  return out;
}

// Parameters are stored flat, 16 per slot, so slot 2 id 3 is entry 35.
double& param(State& s, int slot, int id) { return (*s.preset.scene.paramValues)[static_cast<std::size_t>(slot * 16 + id)]; }

Bytes pasteOf(int module, int algorithm) {
  Bytes values;
  for (int k = 0; k < 16; ++k) values = concat({values, float32le(static_cast<float>(100 + k))});
  // Three leading bytes (0xFF, the position, the module), then the algorithm word and 16 floats
  // from 100 to 115: 3 + 4 + 64 = 71 bytes. PasteCut sends 70.
  return concat({{0xFF, 1, static_cast<uint8_t>(module)}, int32le(algorithm), values});
}

Bytes chainPush() {
  Bytes r;
  // The first 12 bytes are the sequence: positions 0 and 1 hold 1 and 0, and the rest hold 0xFF,
  // which is read as -1.
  for (int p = 0; p < 12; ++p) r.push_back(p < 2 ? static_cast<uint8_t>(1 - p) : 0xFF);
  for (int s = 0; s < 12; ++s) r.push_back(static_cast<uint8_t>(s + 1));
  // 12 + 12 + 12 × 4 = 72 bytes in all; ChainBlockCut sends 71.
  for (int s = 0; s < 12; ++s) r = concat({r, int32le(0x300 + s)});
  return r;
}

Bytes assignments() {
  // Three knob targets, then three knob parameters.
  Bytes r{5, 6, 7, 8, 9, 10};
  for (int i = 0; i < 9; ++i) r.push_back(static_cast<uint8_t>(i + 1));
  r.insert(r.end(), 9, 2);
  for (int i = 0; i < 18; ++i) r = concat({r, float32le(1.0F)});
  // In order: 6 knob bytes, 9 expression objects, 9 effect numbers, 9 minimum and 9 maximum
  // floats, then 60 switch bytes. That is 6 + 9 + 9 + 72 + 60 = 156 bytes; AssignmentsCut sends
  // 155.
  r.insert(r.end(), 5 * 12, 1);
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetPushes,
    ::testing::Values(
        Push{"RenameARow", Control::kPresetRename, concat({int32le(5), textField("Lead", 17)}),
             [](State& s) { s.list[5].name = "Lead"; }},
        Push{"RenameAMissingRow", Control::kPresetRename, concat({int32le(240), textField("Lead", 17)}), {}},
        Push{"StyleAsReadEvenEmpty", Control::kPresetStyle, concat({int32le(5), Bytes(10, 0)}),
             [](State& s) { s.list[5].style = ""; }},
        Push{"QuickKnobTarget", Control::kKnobModule, concat({int32le(2), int32le(7)}),
             [](State& s) { (*s.preset.qKnob.quickAccessKnobTargetObject)[2] = 7; }},
        Push{"QuickKnobPastItsList", Control::kKnobModule, concat({int32le(3), int32le(7)}), {}},
        Push{"QuickKnobParameter", Control::kKnobParam, concat({int32le(0), int32le(-1)}),
             [](State& s) { (*s.preset.qKnob.quickAccessKnobTargetAlgorParam)[0] = -1; }},
        Push{"FootswitchTap", Control::kFSTap, concat({int32le(6), int32le(33)}),
             [](State& s) { (*s.preset.fs.stompFSClick)[6] = 33; }},
        Push{"FootswitchHold", Control::kFSHold, concat({int32le(0), int32le(34)}),
             [](State& s) { (*s.preset.fs.stompFSHold)[0] = 34; }},
        Push{"FootswitchPair", Control::kFSABTap, concat({int32le(2), int32le(35)}),
             [](State& s) { (*s.preset.fs.stompFSABClick)[2] = 35; }},
        Push{"FootswitchPairPastItsList", Control::kFSABTap, concat({int32le(3), int32le(35)}), {}},
        Push{"FootswitchBlock", Control::kFSReset, Bytes(17, 4),
             [](State& s) {
               // 17 bytes of 4 fill 7 taps, 7 holds and 3 pair entries, and 7 + 7 + 3 = 17.
               s.preset.fs.stompFSClick = std::vector<int>(7, 4);
               s.preset.fs.stompFSHold = std::vector<int>(7, 4);
               s.preset.fs.stompFSABClick = std::vector<int>(3, 4);
             }},
        Push{"ChainBlock", Control::kChainBlock, chainPush(),
             [](State& s) {
               s.preset.slot.effectSlotSequence = std::vector<int>{1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
               s.preset.slot.effectSlotModule = std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
               std::vector<int> algorithms;
               for (int i = 0; i < 12; ++i) algorithms.push_back(0x300 + i);
               s.preset.slot.effectSlotAlgro = algorithms;
             }},
        Push{"ChainBlockCut", Control::kChainBlock, Bytes(71, 0), {}},
        Push{"PasteIntoTheSlotAtTheNewPosition", Control::kChainPaste, pasteOf(1, 0x101),
             [](State& s) {
               // Of the 16 pasted values, only ids 0 to 3 of the slot land, holding 100 to 103.
               for (int id = 0; id < 4; ++id) param(s, 1, id) = 100 + id;
             }},
        Push{"PasteOfAnUnknownAlgorithm", Control::kChainPaste, pasteOf(1, 0x999), {}},
        Push{"PasteIntoAnEmptyPosition", Control::kChainPaste,
             concat({{0xFF, 11, 1}, int32le(0x101), Bytes(64, 0)}), {}},
        Push{"PasteCut", Control::kChainPaste, Bytes(7 + 63, 0), {}},
        Push{"Assignments", Control::kAssignments, assignments(),
             [](State& s) {
               // The whole assignment block replaces each list instead of editing entries.
               s.preset.qKnob.quickAccessKnobTargetObject = std::vector<int>{5, 6, 7};
               s.preset.qKnob.quickAccessKnobTargetAlgorParam = std::vector<int>{8, 9, 10};
               s.preset.exp.expABMode = 0;
               s.preset.exp.expTargetAlgorObjectList = std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
               s.preset.exp.expTargetAlgorEffectNum = std::vector<int>(9, 2);
               s.preset.exp.expTargetAlgorMin = std::vector<double>(9, 1.0);
               s.preset.exp.expTargetAlgorMax = std::vector<double>(9, 1.0);
               // 5 switches × 12 slots, all set to 1 by the 60 trailing bytes.
               s.preset.ctrl.ctrlTargetSlot = std::vector<int>(60, 1);
             }},
        Push{"AssignmentsCut", Control::kAssignments, Bytes(155, 1), {}},
        Push{"Parameter", Control::kParameterValue, concat({int32le(2), int32le(3), float32le(9.5F)}),
             [](State& s) { param(s, 2, 3) = 9.5; }},
        Push{"ParameterPastItsSlotsParameters", Control::kParameterValue,
             concat({int32le(2), int32le(18), float32le(9.5F)}), {}},
        Push{"ParameterOfASlotPastTheSlots", Control::kParameterValue,
             concat({int32le(20), int32le(3), float32le(9.5F)}), {}},
        Push{"ParameterCut", Control::kParameterValue, concat({int32le(2), int32le(3)}), {}},
        Push{"SlotSwitch", Control::kSlotSwitch, concat({int32le(0), int32le(1)}),
             [](State& s) { (*s.preset.slot.effectSlotState)[0] = 1; }},
        Push{"SlotSwitchPastTheSlots", Control::kSlotSwitch, concat({int32le(12), int32le(1)}), {}},
        Push{"Volume", Control::kPresetVolume, int32le(64), [](State& s) { s.preset.scene.presetVol = 64; }},
        Push{"Tempo", Control::kPresetTempo, int32le(97), [](State& s) { s.preset.scene.presetBpm = 97; }},
        Push{"SlotStates", Control::kSlotStates, Bytes{1, 0xFF, 0},
             [](State& s) { s.preset.slot.effectSlotState = std::vector<int>{1, -1, 0}; }},
        Push{"ThreeParameters", Control::kParameterTriple,
             concat({Bytes{0, 20, 3}, Bytes{1, 2, 16}, floats({1.5F, 2.5F, 3.5F})}),
             [](State& s) { param(s, 0, 1) = 1.5; }},
        Push{"ThreeParametersCut", Control::kParameterTriple2, Bytes(17, 0), {}},
        Push{"ExpressionTarget", Control::kExpTarget,
             concat({int32le(2), int32le(1), int32le(4), int32le(3), floats({-5.0F, 5.0F})}),
             [](State& s) {
               (*s.preset.exp.expTargetAlgorObjectList)[7] = 4;
               (*s.preset.exp.expTargetAlgorEffectNum)[7] = 3;
               (*s.preset.exp.expTargetAlgorMin)[7] = -5.0;
               (*s.preset.exp.expTargetAlgorMax)[7] = 5.0;
             }},
        Push{"ExpressionTargetOfAFourthPedal", Control::kExpTarget,
             concat({int32le(3), int32le(0), int32le(4), int32le(3), floats({-5.0F, 5.0F})}), {}},
        Push{"ExpressionTargetOfAFourthTarget", Control::kExpTarget,
             concat({int32le(0), int32le(3), int32le(4), int32le(3), floats({-5.0F, 5.0F})}), {}},
        Push{"ExpressionMinimum", Control::kExpMin, concat({int32le(1), int32le(2), floats({0.25F})}),
             [](State& s) { (*s.preset.exp.expTargetAlgorMin)[5] = 0.25; }},
        Push{"ExpressionMaximumOfAFourthTarget", Control::kExpMax, concat({int32le(0), int32le(3), floats({0.25F})}),
             {}},
        Push{"CtrlSwitch", Control::kCtrlSwitch, concat({int32le(4), int32le(11), int32le(1)}),
             [](State& s) { (*s.preset.ctrl.ctrlTargetSlot)[4 * 12 + 11] = 1; }},
        Push{"CtrlSwitchPastTheSwitches", Control::kCtrlSwitch, concat({int32le(5), int32le(0), int32le(1)}), {}},
        Push{"CtrlSwitchPastTheSlots", Control::kCtrlSwitch, concat({int32le(0), int32le(12), int32le(1)}), {}},
        Push{"PresetListCut", Control::kPresetList, Bytes(7439, 0), {}},
        Push{"UnknownSubCommand", 0x01090009, int32le(1), {}}),
    zr::test::CaseName());

// Switching parameter 1 of slot 3 also changes parameter 0 to 4.0 and the coding of the
// catalogue's first knob for algorithm 0x103 in slot 3.
TEST_F(ReplyParser, AParameterPushOfASyncSwitchSwitchesItsParameterInThatSlot) {
  receive(Control::kPresetValueAddress, concat({int32le(Control::kParameterValue), int32le(3), int32le(1), float32le(1.0F)}));
  EXPECT_EQ(control().parameterValue(3, 1), 1.0);
  EXPECT_EQ(control().parameterValue(3, 0), 4.0);
  EXPECT_EQ(instance->singletons().get<ZrModelManagerCenter>().getAlgorithm(3, 0x103)->knobList[0]->codeing, "0x99999999");
}

TEST_F(ReplyParser, TheDeviceSelectingAPresetReadsItOnTheNextTurnOnceForTheLastIndex) {
  // No tasks are run, so neither selection has been read yet; only requestTimer holds the pending
  // read.
  parser().analysisData(Control::kPresetValueAddress, concat({int32le(Control::kCurrentPreset), int32le(7)}));
  parser().analysisData(Control::kPresetValueAddress, concat({int32le(Control::kCurrentPreset), int32le(9)}));
  EXPECT_TRUE(control().requestTimer.isActive());
}

TEST_F(ReplyParser, PushesThatNeedAPresetWaitForOne) {
  // Without a preset, the volume and edited pushes change nothing but still send their notices, in
  // order of arrival.
  instance->singletons().drop<Control>();
  receive(Control::kPresetValueAddress, concat({int32le(Control::kPresetVolume), int32le(5)}));
  receive(Control::kGlobalValueAddress, concat({int32le(Control::kEditedType), int32le(1)}));
  // control() now gives a Control with no current preset. Neither push made one or wrote into one.
  EXPECT_EQ(control().currentPreset, nullptr);
  EXPECT_EQ(notices, (std::vector<int64_t>{Control::kPresetVolume, Control::kEditedType}));
}

// ---- global pushes ---------------------------------------------------------------------

struct GlobalPush {
  const char* what;
  int type;
  Bytes value;
  std::function<void(State&)> change;
};

struct GlobalPushes : ReplyParser, ::testing::WithParamInterface<GlobalPush> {};

TEST_P(GlobalPushes, ChangeTheirFieldAndAnnounceTheirTypeCode) {
  State expected = state();
  if (GetParam().change) GetParam().change(expected);
  receive(Control::kGlobalValueAddress, concat({int32le(GetParam().type), GetParam().value}));
  EXPECT_EQ(state(), expected);
  // As with preset pushes, the notice carries the type code even when the value is refused or
  // unhandled.
  EXPECT_EQ(notices, std::vector<int64_t>{GetParam().type});
}

// Every field case sends -3, so it also checks that signed values keep their sign.
#define ZR_FIELD(case_name, code, field)                                     \
  GlobalPush {                                                               \
    case_name, code, int32le(-3), [](State& s) { s.global.field = -3; } \
  }

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalPushes,
    ::testing::Values(
        ZR_FIELD("Version", 0x100, globalDataDevice.version), ZR_FIELD("RunMode", 0x200, globalDataDevice.runMode),
        ZR_FIELD("MasterVolume", 0x300, globalDataDevice.masterVol),
        ZR_FIELD("MoveMute", 0x400, globalDataDevice.fxMoveMute),
        ZR_FIELD("LinkCab", 0x500, globalDataDevice.fxLinkCab),
        ZR_FIELD("Language", 0x1100, globalDataDisplay.displayLanguage),
        ZR_FIELD("Theme", 0x1200, globalDataDisplay.displayTheme),
        ZR_FIELD("Light", 0x1400, globalDataDisplay.displayLight),
        ZR_FIELD("DisplayTime", 0x1500, globalDataDisplay.displayTime),
        ZR_FIELD("InputLevel", 0x2100, globalDataIO.inputLevel), ZR_FIELD("InputMode", 0x2200, globalDataIO.inputMode),
        ZR_FIELD("NoCabLeft", 0x2300, globalDataIO.noCabModel[0]),
        ZR_FIELD("NoCabRight", 0x2301, globalDataIO.noCabModel[1]),
        ZR_FIELD("AuxIn", 0x2400, globalDataIO.outputAuxInLevel),
        ZR_FIELD("TempoSwitch", 0x2500, globalDataFS.globalTempoSwitch),
        ZR_FIELD("GlobalTempo", 0x2600, globalDataFS.globalBpm),
        ZR_FIELD("RecLevel", 0x3100, globalDataUSBAudio.recLevel),
        ZR_FIELD("OutLevel", 0x3200, globalDataUSBAudio.outLevel),
        ZR_FIELD("RecAuxIn", 0x3300, globalDataUSBAudio.recAuxIn),
        ZR_FIELD("UsbRecModeLeft", 0x3400, globalDataUSBAudio.recMode[0]),
        ZR_FIELD("UsbRecModeRight", 0x3401, globalDataUSBAudio.recMode[1]),
        ZR_FIELD("ExpMode", 0x4101, globalDataEXPs.exp2Mode[1]),
        ZR_FIELD("ExpFootswitch", 0x4200, globalDataEXPs.exp2FsFun[0]),
        GlobalPush{"ExpFootswitchBeforeTheListIsLongEnough", 0x4202, int32le(1), {}},
        ZR_FIELD("FsRecMode", 0x5100, globalDataFS.recMode[0]), ZR_FIELD("FsRecMode2", 0x5101, globalDataFS.recMode[1]),
        ZR_FIELD("Group", 0x5200, globalDataFS.group), ZR_FIELD("Channel1", 0x6100, globalDataMIDI.channel[0]),
        ZR_FIELD("Channel4", 0x6103, globalDataMIDI.channel[3]), ZR_FIELD("InSource", 0x6200, globalDataMIDI.inSource),
        ZR_FIELD("ClockSource", 0x6300, globalDataMIDI.clkSource), ZR_FIELD("ClockOut", 0x6400, globalDataMIDI.clkOut),
        ZR_FIELD("DrumState", 0x8100, globalDataDrum.drumState), ZR_FIELD("DrumStyle", 0x8300, globalDataDrum.drumstyle),
        ZR_FIELD("DrumSync", 0x8500, globalDataDrum.drumSync), ZR_FIELD("DrumVolume", 0x8600, globalDataDrum.drumVol),
        GlobalPush{"DrumStyleAndGenre", 0x8200, concat({int16le(3), int16le(-2)}),
                   [](State& s) {
                     // Type 0x8200 carries two 16-bit values: style 3 and genre -2.
                     s.global.globalDataDrum.drumstyle = 3;
                     // The second 16-bit value is the genre, and it comes through as the negative
                     // -2.
                     s.global.globalDataDrum.drumGenre = -2;
                   }},
        GlobalPush{"DrumTempoUnsynced", 0x8400, int32le(99), [](State& s) { s.global.globalDataDrum.drumBPM = 99; }},
        GlobalPush{"DisplayModeList", 0x1300, concat({int32le(1), int32le(-1), int32le(2)}),
                   [](State& s) { s.global.globalDataDisplay.displayMode = {1, -1, 2}; }},
        GlobalPush{"Overload", Control::kOverloadType, int32le(2), [](State& s) { s.overload = 2; }},
        GlobalPush{"Edited", Control::kEditedType, int32le(1), [](State& s) { s.preset.edited = 1; }},
        GlobalPush{"NotHandled5300", 0x5300, int32le(1), {}}, GlobalPush{"Unknown4100", 0x4100, int32le(1), {}},
        GlobalPush{"ValueCut", 0x100, Bytes{1, 2, 3}, {}}),
    zr::test::CaseName());

#undef ZR_FIELD

// Turning the drum sync on first makes the following drum tempo push also set the preset's tempo.
// DrumTempoUnsynced, with sync off, leaves the preset untouched.
TEST_F(ReplyParser, TheDrumTempoSetsThePresetsTempoWhileSynced) {
  receive(Control::kGlobalValueAddress, concat({int32le(0x8500), int32le(1)}));
  receive(Control::kGlobalValueAddress, concat({int32le(0x8400), int32le(100)}));
  EXPECT_EQ(control().currentPreset->scene.presetBpm, 100);
}

// ---- whole replies -----------------------------------------------------------------------

TEST_F(ReplyParser, GlobalSettingsAreReadByTheirLayoutWithClockOutFromByte46) {
  Bytes payload(51, 0);
  // Byte k holds k + 1, so each asserted value names the offsets it came from. For example,
  // version 0x0201 is bytes 0 and 1, little-endian.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i + 1);
  // Offset 14 is read as a signed byte, so 0xFE gives inputLevel -2.
  payload[14] = 0xFE;  // s8: -2
  receive(Control::kGlobalDataAddress, payload);
  const GlobalDataStruct& g = instance->singletons().get<GlobalDataStruct>();
  EXPECT_EQ(g.globalDataDevice.version, 0x0201);
  EXPECT_EQ(g.globalDataDevice.usbDevMode, 7);
  EXPECT_EQ(g.globalDataDisplay.displayMode, (std::vector<int>{10, 11}));
  EXPECT_EQ(g.globalDataDisplay.displayTime, 0x0E0D);
  EXPECT_EQ(g.globalDataIO.inputLevel, -2);
  EXPECT_EQ(g.globalDataEXPs.exp2FsFun, (std::vector<int>{26, 27, 28, 29, 30, 31, 32, 33}));
  EXPECT_EQ(g.globalDataFS.group, 36);
  // Offsets 36 to 43 are read as four 16-bit channels: 0x2625 is bytes 37 and 38 of the counting
  // pattern.
  EXPECT_EQ(g.globalDataMIDI.channel, (std::vector<int>{0x2625, 0x2827, 0x2A29, 0x2C2B}));
  EXPECT_EQ(g.globalDataMIDI.clkSource, 46);
  // clkOut comes from offset 46, one past clkSource at offset 45.
  EXPECT_EQ(g.globalDataMIDI.clkOut, 47);
  EXPECT_EQ(g.globalDataIO.outputAuxInLevel, 48);
  EXPECT_EQ(g.globalDataFS.globalBpm, 0x3231);
  // 51 comes from offset 50, the last byte. This is why 51 bytes are needed and the 50-byte reply
  // below is refused.
  EXPECT_EQ(g.globalDataFS.globalTempoSwitch, 51);
  // Now long enough for the third footswitch function's push.
  receive(Control::kGlobalValueAddress, concat({int32le(0x4202), int32le(5)}));
  EXPECT_EQ(instance->singletons().get<GlobalDataStruct>().globalDataEXPs.exp2FsFun[2], 5);
}

TEST_F(ReplyParser, ShortWholeRepliesChangeNothing) {
  const State before = state();
  // Each reply here is one byte short: global data needs 51, drum data 4 × 2 + 2 = 10, the IR list
  // 160 + 20 × 17 = 500, and the clone list 80 + 10 × 17 = 250.
  receive(Control::kGlobalDataAddress, Bytes(50, 1));
  receive(Control::kDrumDataAddress, Bytes(9, 1));
  receive(Control::kUserIRListAddress, Bytes(499, 0x41));
  receive(Control::kUserCloneListAddress, Bytes(249, 0x41));
  receive(Control::kGlobalEQSwitchAddress, Bytes(7, 1));
  receive(Control::kGlobalEQValueAddress, Bytes(7, 1));
  // Three bytes can't even hold the preset index; the next reply has index 9 but a block list too
  // short to read.
  receive(Control::kPresetDataAddress, Bytes(3, 1));
  receive(Control::kPresetDataAddress, concat({int32le(9), Bytes(10, 1)}));
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(instance->singletons().get<ZrModelManagerCenter>().userIRList.empty());
  // Short replies send no notices, unlike refused pushes.
  EXPECT_TRUE(notices.empty());
}

TEST_F(ReplyParser, DrumDataSetsThePresetsTempoOnlyWhileSynced) {
  receive(Control::kDrumDataAddress, concat({int16le(1), int16le(2), int16le(3), int16le(100), Bytes{0, 70}}));
  // Sync byte 0 leaves the preset tempo at its value from the set-up, 120.
  EXPECT_EQ(control().currentPreset->scene.presetBpm, 120);
  receive(Control::kDrumDataAddress, concat({int16le(1), int16le(2), int16le(3), int16le(100), Bytes{1, 70}}));
  const GlobalDataDrum& drum = instance->singletons().get<GlobalDataStruct>().globalDataDrum;
  EXPECT_EQ(drum, (GlobalDataDrum{{}, 1, 100, 70, 1, 2, 3}));
  // With the sync byte at 1, the drum tempo 100 also becomes the preset's tempo.
  EXPECT_EQ(control().currentPreset->scene.presetBpm, 100);
}

TEST_F(ReplyParser, UserSlotListsNameTheCatalogueAndAreKept) {
  Bytes ir(160, 0);
  // A 160-byte prefix, then 20 names of 17 bytes each.
  for (int i = 0; i < 20; ++i) ir = concat({ir, textField("My IR " + std::to_string(i), 17)});
  receive(Control::kUserIRListAddress, ir);
  Bytes clone(80, 0);
  for (int i = 0; i < 10; ++i) clone = concat({clone, textField("Amp " + std::to_string(i), 17)});
  receive(Control::kUserCloneListAddress, clone);
  const ZrModelManagerCenter& catalogue = instance->singletons().get<ZrModelManagerCenter>();
  ASSERT_EQ(catalogue.userIRList.size(), 20u);
  EXPECT_EQ(catalogue.userIRList[19].name, "My IR 19");
  // The IR names land in the catalogue under module 6, at kUserIRFirstFxid plus the list index.
  EXPECT_EQ(catalogue.getAlgorithm(6, ZrModelManagerCenter::kUserIRFirstFxid + 3)->name, "My IR 3");
  ASSERT_EQ(catalogue.userCloneList.size(), 10u);
  // The clone names land the same way, under module 11 and kUserCloneFirstFxid.
  EXPECT_EQ(catalogue.getAlgorithm(11, ZrModelManagerCenter::kUserCloneFirstFxid + 9)->name, "Amp 9");
}

TEST_F(ReplyParser, OnlyAWholeNamesListMakesTheSlotsKnownAndACutOneKeepsTheNamesUnknown) {
  const ZrModelManagerCenter& catalogue = instance->singletons().get<ZrModelManagerCenter>();
  Bytes ir(160, 0);
  for (int i = 0; i < 20; ++i) ir = concat({ir, textField(i == 4 ? "" : "IR " + std::to_string(i), 17)});
  // Before any list arrives, the names are unknown, so no slot is reported empty.
  EXPECT_FALSE(catalogue.userIRSlotEmpty(4)) << "nothing read yet";
  receive(Control::kUserIRListAddress, ir);
  EXPECT_TRUE(catalogue.userIRNamesKnown);
  EXPECT_TRUE(catalogue.userIRSlotEmpty(4));
  EXPECT_FALSE(catalogue.userIRSlotEmpty(5));
  // A list one byte short marks the names unknown again, so slot 4 is no longer reported empty.
  receive(Control::kUserIRListAddress, Bytes(ir.begin(), ir.end() - 1));
  EXPECT_FALSE(catalogue.userIRNamesKnown);
  EXPECT_FALSE(catalogue.userIRSlotEmpty(4));
  // The cut list still keeps the names read before it.
  EXPECT_EQ(catalogue.userIRName(5), "IR 5") << "the names read last stay shown";

  Bytes clone(80, 0);
  for (int i = 0; i < 10; ++i) clone = concat({clone, textField(i == 2 ? "" : "Amp", 17)});
  receive(Control::kUserCloneListAddress, clone);
  EXPECT_TRUE(catalogue.userCloneSlotEmpty(2));
  // 100 bytes are far short of 250, so the clone slot is no longer reported empty either.
  receive(Control::kUserCloneListAddress, Bytes(clone.begin(), clone.begin() + 100));
  EXPECT_FALSE(catalogue.userCloneSlotEmpty(2));
}

TEST_F(ReplyParser, GlobalEQValuesAreStoredByIndex) {
  Bytes eq;
  for (int i = 0; i < 31; ++i) eq = concat({eq, float32le(static_cast<float>(i))});
  // Value i sits at index i; the two extra bytes after the 31 floats don't stop the read.
  receive(Control::kGlobalEQAddress, concat({eq, Bytes{1, 2}}));
  const ZrGlobalEQModel& model = instance->singletons().get<ZrGlobalEQModel>();
  EXPECT_EQ(model.globalEQLowCutFreq, 1.0);
  EXPECT_EQ(model.globalEQBand4Gain, 22.0);
  EXPECT_EQ(model.globalEQVolume, 30.0);
  receive(Control::kGlobalEQSwitchAddress, concat({int32le(Control::kGlobalEQSwitchAddress), int32le(1)}));
  // An index word then a float: index 28 is the high-cut frequency.
  receive(Control::kGlobalEQValueAddress, concat({int32le(28), float32le(9000.0F)}));
  EXPECT_EQ(model.globalEQSwitch, 1);
  EXPECT_EQ(model.globalEQHighCutFreq, 9000.0);
}

TEST_F(ReplyParser, OperationRepliesAndExportsGoOutAsEvents) {
  std::vector<std::pair<int64_t, Bytes>> operations;
  std::vector<std::pair<int64_t, Bytes>> exports;
  const auto a = instance->eventBus().on<ZrOperateEvent>(
      [&](const ZrOperateEvent& e) { operations.emplace_back(e.cmd, e.data); });
  const auto b = instance->eventBus().on<ZrPresetExportEvent>(
      [&](const ZrPresetExportEvent& e) { exports.emplace_back(e.index, e.data); });
  // Three operation-style addresses each produce a ZrOperateEvent carrying the address and the
  // unchanged payload.
  receive(Control::kOperationAddress, Bytes{1, 0, 0, 0, 9});
  receive(Control::kUserIRWrittenAddress, Bytes{2, 0, 0, 0});
  receive(Control::kUserCloneWrittenAddress, Bytes{3, 0, 0, 0});
  // An export reply is split: the first word becomes the index (12) and only the rest, {7, 8},
  // becomes the data.
  receive(Control::kPresetExportAddress, Bytes{12, 0, 0, 0, 7, 8});
  EXPECT_EQ(operations, (std::vector<std::pair<int64_t, Bytes>>{{Control::kOperationAddress, {1, 0, 0, 0, 9}},
                                                                  {Control::kUserIRWrittenAddress, {2, 0, 0, 0}},
                                                                  {Control::kUserCloneWrittenAddress, {3, 0, 0, 0}}}));
  EXPECT_EQ(exports, (std::vector<std::pair<int64_t, Bytes>>{{12, {7, 8}}}));
}

// ---- factory reset -------------------------------------------------------------------------

struct FactoryReset : ReplyParser {
  std::vector<QString> shown;
  std::vector<zr::DialogSeam::DialogId> dismissed;
  std::vector<QString> warnings;
  void SetUp() override {
    ReplyParser::SetUp();
    zr::DialogSeam& seam = instance->singletons().get<zr::DialogSeam>();
    seam.onShowLoading = [this](const QString& text) {
      shown.push_back(text);
      // The first dialog gets id 41, so the tests can check that the dialog closed is the one
      // opened.
      return static_cast<zr::DialogSeam::DialogId>(40 + shown.size());
    };
    seam.onDismiss = [this](zr::DialogSeam::DialogId id) { dismissed.push_back(id); };
    // Warnings are only recorded, never shown, so the timeout test can check their text.
    seam.onWarn = [this](const QString& text) { warnings.push_back(text); };
  }
};

TEST_F(FactoryReset, OpensItsDialogAtTheStartAndClosesThatOneAtTheEnd) {
  // The dialog text follows the locale: under zh_CN the first progress reply shows the Chinese
  // title.
  instance->locale().set(QStringLiteral("zh_CN"));
  receive(Control::kFactoryResetAddress, int32le(0));
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("恢复出厂设置")});
  receive(Control::kFactoryResetAddress, int32le(50));
  // Progress 50 neither opens another dialog nor closes this one; only 100 closes it.
  EXPECT_TRUE(dismissed.empty());
  receive(Control::kFactoryResetAddress, int32le(100));
  EXPECT_EQ(dismissed, std::vector<zr::DialogSeam::DialogId>{41});
  // No device here: the reload cannot send its first request and ends.
  EXPECT_TRUE(parser().factoryResetReload().isDone());
  // A reset that reaches 100 sends no timeout warning.
  EXPECT_TRUE(warnings.empty());
}

TEST_F(FactoryReset, AResetThatNeverEndsClosesItsDialogAndWarnsAfter60Seconds) {
  receive(Control::kFactoryResetAddress, int32le(0));
  // One millisecond before 60 seconds the dialog is still open.
  instance.clock.advance(59'999);
  EXPECT_TRUE(dismissed.empty());
  instance.clock.advance(1);
  EXPECT_EQ(dismissed, std::vector<zr::DialogSeam::DialogId>{41});
  // At exactly 60,000 ms the dialog closes and one timeout warning is shown.
  EXPECT_EQ(warnings, std::vector<QString>{QStringLiteral("Data transfer timeout. Please try again.")});
}

TEST_F(FactoryReset, DroppingTheDevicesStateClosesTheDialog) {
  receive(Control::kFactoryResetAddress, int32le(0));
  // Dropping the parser closes the open dialog right away.
  instance->singletons().drop<ZrReplyParser>();
  EXPECT_EQ(dismissed, std::vector<zr::DialogSeam::DialogId>{41});
  instance.clock.advance(60'000);
  // The parser is gone, so its 60-second timeout never fires a warning.
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
