// Reading a preset's block list: the blocks, their layouts by the preset's
// dimensions, and malformed lists.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "../support/CaseName.h"
#include "PresetBlockListBuilder.h"
#include "model/ZrModelPreset.h"
#include "model/ZrPresetListModel.h"

namespace {

using zr::test::Bytes;
using zr::test::concat;
using zr::test::float32le;
using zr::test::int32le;
using zr::test::PresetBlockListBuilder;

using Ints = std::vector<int>;

// Every field is checked against what complete() built with the default dimensions: seven
// footswitches, three AB switches, twelve slots, five CTRL switches, one scene and sixteen
// parameters.
TEST(PresetBlockList, ReadsACompleteListWithAllNineBlockTypes) {
  ZrModelPreset preset;
  ASSERT_TRUE(preset.readData(PresetBlockListBuilder::complete()));

  EXPECT_EQ(preset.dimensions, ZrPresetDimensions{});
  EXPECT_EQ(preset.info.name, "Clean Tone");
  EXPECT_EQ(preset.info.style, "Rock");
  // The knob block's six bytes split into three objects, then three parameters, with each 0xFF
  // read as -1.
  EXPECT_EQ(preset.qKnob.quickAccessKnobTargetObject, (Ints{0, 1, -1}));
  EXPECT_EQ(preset.qKnob.quickAccessKnobTargetAlgorParam, (Ints{2, 3, -1}));
  EXPECT_EQ(preset.fs.stompFSClick, (Ints{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(preset.fs.stompFSHold, (Ints{10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(preset.fs.stompFSABClick, (Ints{-1, -1, -1}));
  EXPECT_EQ(preset.slot.effectSlotSequence, (Ints{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));
  EXPECT_EQ(preset.slot.effectSlotModule, (Ints{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  ASSERT_TRUE(preset.slot.effectSlotAlgro);
  // Slot 11 kept the builder's default algorithm, 0x100 + 11.
  EXPECT_EQ(preset.slot.effectSlotAlgro->at(11), 0x10B);
  EXPECT_EQ(preset.slot.effectAddedSlotId, 2);
  // The parameter block's states replace the chain block's.
  EXPECT_EQ(preset.slot.effectSlotState, Ints(12, 1));
  ASSERT_TRUE(preset.scene.paramValues);
  ASSERT_EQ(preset.scene.paramValues->size(), 12u * 16u);
  EXPECT_EQ(preset.scene.paramValues->at(3 * 16 + 5), (3 * 16 + 5) / 4.0);  // slot 3, parameter 5
  EXPECT_EQ(preset.scene.presetVol, 80);
  EXPECT_EQ(preset.scene.presetBpm, 120);
  EXPECT_EQ(preset.exp.expABMode, 1);
  EXPECT_EQ(preset.exp.expTargetAlgorObjectList, (Ints{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(preset.exp.expTargetAlgorEffectNum, Ints(9, -1));
  ASSERT_TRUE(preset.exp.expTargetAlgorMin);
  EXPECT_EQ(preset.exp.expTargetAlgorMin->at(0), -1.0);  // FF FF FF FF
  EXPECT_EQ(preset.exp.expTargetAlgorMin->at(1), 0.5);
  EXPECT_EQ(preset.exp.expTargetAlgorMax, std::vector<double>(9, 100.0));
  EXPECT_EQ(preset.ctrl.ctrlLED, Ints(5, 200));  // raw bytes, not -56
  ASSERT_TRUE(preset.ctrl.ctrlTargetSlot);
  EXPECT_EQ(preset.ctrl.ctrlTargetSlot->size(), 5u * 12u);
  EXPECT_EQ(preset.ctrl.ctrlTargetSlot->at(2 * 12 + 4), 4 % 3);  // switch 2, slot 4
  // A list that has just been read is not marked as edited.
  EXPECT_EQ(preset.edited, 0);
}

// With only a header, the preset equals one constructed from the same dimensions, so every list
// stays absent rather than empty.
TEST(PresetBlockList, AHeaderAloneSetsTheDimensionsAndLeavesTheListsAbsent) {
  ZrModelPreset preset;
  // The fourth header byte is skipped: 3, 1, 12, 0, 4, 1, 10 gives the dimensions 3, 1, 12, 4, 1,
  // 10.
  ASSERT_TRUE(preset.readData(PresetBlockListBuilder().block(0, {3, 1, 12, 0, 4, 1, 10}).bytes()));
  EXPECT_EQ(preset.dimensions, (ZrPresetDimensions{3, 1, 12, 4, 1, 10}));
  EXPECT_EQ(preset, ZrModelPreset(preset.dimensions));
  EXPECT_FALSE(preset.slot.effectSlotSequence.has_value());
}

// The header is read first and sizes every later block. With two scenes, three slots and two
// parameters, the counts below follow from these numbers, not from the defaults.
TEST(PresetBlockList, LaterBlocksAreLaidOutWithTheHeadersDimensions) {
  const ZrPresetDimensions small{2, 1, 3, 2, 2, 2};
  ZrModelPreset preset;
  ASSERT_TRUE(preset.readData(PresetBlockListBuilder::complete(small)));
  EXPECT_EQ(preset.dimensions, small);
  EXPECT_EQ(preset.fs.stompFSClick, (Ints{0, 1}));
  EXPECT_EQ(preset.fs.stompFSABClick, (Ints{-1}));
  EXPECT_EQ(preset.slot.effectSlotSequence, (Ints{0, 1, -1}));
  ASSERT_TRUE(preset.scene.paramValues);
  EXPECT_EQ(preset.scene.paramValues->size(), 2u * 3u * 2u);  // every scene's values
  EXPECT_EQ(preset.slot.effectSlotState, Ints(6, 1));         // E * C states
  EXPECT_EQ(preset.ctrl.ctrlTargetSlot->size(), 6u);
}

// A type 6 block of any content is passed over by its length, and the info block after it is still
// read.
TEST(PresetBlockList, ATypeSixBlockIsSkippedAndReadingGoesOn) {
  ZrModelPreset preset;
  ASSERT_TRUE(preset.readData(PresetBlockListBuilder()
                                  .block(2, {1, 1, 1, 1, 1, 1})
                                  .block(6, Bytes(40, 0xEE))
                                  .block(1, PresetBlockListBuilder::infoPayload("After", ""))
                                  .bytes()));
  EXPECT_EQ(preset.qKnob.quickAccessKnobTargetObject, (Ints{1, 1, 1}));
  EXPECT_EQ(preset.info.name, "After");
}

// The second block's length claims seven payload bytes but only six follow. Reading returns false,
// keeps the info block already read and never sets the knob lists.
TEST(PresetBlockList, AMalformedBlockStopsReadingAndKeepsTheBlocksBeforeIt) {
  ZrModelPreset preset;
  EXPECT_FALSE(preset.readData(PresetBlockListBuilder()
                                   .block(1, PresetBlockListBuilder::infoPayload("Kept", "Pop"))
                                   .blockWithLength(2, 4 + 7, {1, 1, 1, 1, 1, 1})
                                   .bytes()));
  EXPECT_EQ(preset.info.name, "Kept");
  EXPECT_FALSE(preset.qKnob.quickAccessKnobTargetObject.has_value());

  // Type 12 is not a known block, so reading stops there. The knob block before it is kept and the
  // info block after it is never read, which leaves the name empty.
  ZrModelPreset typed;
  EXPECT_FALSE(typed.readData(PresetBlockListBuilder()
                                  .block(2, {1, 1, 1, 1, 1, 1})
                                  .block(12, {})
                                  .block(1, PresetBlockListBuilder::infoPayload("Never", ""))
                                  .bytes()));
  EXPECT_TRUE(typed.qKnob.quickAccessKnobTargetObject.has_value());
  EXPECT_EQ(typed.info.name, "");
}

// One malformed list and its label.
struct Malformed {
  const char* what;
  Bytes bytes;
};

class MalformedBlockList : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedBlockList, ReadsFalse) {
  ZrModelPreset preset;
  EXPECT_FALSE(preset.readData(GetParam().bytes));
}

// A single well-formed block of the given type with a zero-filled payload of payloadSize bytes.
Bytes oneBlock(int type, std::size_t payloadSize) {
  return PresetBlockListBuilder().block(type, Bytes(payloadSize, 0)).bytes();
}

// The head is twelve bytes, so eleven is too short, and a length of -1, one below four, or one
// past the bytes that follow is refused. Each Short case is one byte under what its block needs
// with the default dimensions: 7 for the header, 101 for info, 6 for knobs, 17 for footswitches,
// 85 for the chain, 786 for parameters, 91 for expression, 65 for CTRL and 8 for type 9. Types 10
// and 0xFF are unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedBlockList,
    ::testing::Values(
        Malformed{"Empty", {}}, Malformed{"ShortHead", Bytes(11, 0)},
        Malformed{"ShortHeadAfterABlock", concat({oneBlock(6, 0), Bytes(11, 0)})},
        Malformed{"NegativeLength", PresetBlockListBuilder().blockWithLength(6, -1, {}).bytes()},
        Malformed{"LengthBelowFour", PresetBlockListBuilder().blockWithLength(6, 3, {}).bytes()},
        Malformed{"LengthPastTheEnd", PresetBlockListBuilder().blockWithLength(6, 5, {}).bytes()},
        Malformed{"HugeLength",
                  PresetBlockListBuilder().blockWithLength(6, std::numeric_limits<int32_t>::max(), {}).bytes()},
        Malformed{"ShortHeader", oneBlock(0, 6)}, Malformed{"ShortInfo", oneBlock(1, 100)},
        Malformed{"ShortKnobs", oneBlock(2, 5)}, Malformed{"ShortFootswitches", oneBlock(3, 2 * 7 + 3 - 1)},
        Malformed{"ShortChain", oneBlock(4, 7 * 12)},
        Malformed{"ShortParameters", oneBlock(5, 4 * 12 * 16 + 12 + 6 - 1)},
        Malformed{"ShortExpression", oneBlock(7, 90)}, Malformed{"ShortCtrl", oneBlock(8, 5 + 5 * 12 - 1)},
        Malformed{"ShortVersion", oneBlock(9, 7)}, Malformed{"TypeTen", oneBlock(10, 8)},
        Malformed{"TypeAboveNineInTheIdsThirdByte", oneBlock(0xFF, 8)}),
    zr::test::CaseName());

// A full chain payload is 85 bytes: twelve sequence bytes, twelve module bytes, twelve 4-byte
// algorithms from offset 24, twelve states from offset 72, and the added slot at 84, where 0xFE
// reads as -2. With the second argument true, the payload is only the first 72 bytes. It replaces
// sequence, modules and algorithms, while the states and the added slot keep their values, and 71
// bytes is refused.
TEST(PresetBlockList, AChainBlockFillsItsListsAndAPushReplacesOnlyThree) {
  ZrModelPreset preset;
  Bytes chain(85, 0);
  for (int i = 0; i < 12; ++i) chain[static_cast<std::size_t>(i)] = static_cast<uint8_t>(11 - i);  // sequence
  chain[72] = 1;                                                                                   // slot 0 on
  chain[84] = 0xFE;                                                                                // added -2
  ASSERT_TRUE(preset.readEffectData(chain));
  EXPECT_EQ(preset.slot.effectSlotSequence->front(), 11);
  EXPECT_EQ(preset.slot.effectSlotState->size(), 12u);
  EXPECT_EQ(preset.slot.effectSlotState->front(), 1);
  EXPECT_EQ(preset.slot.effectAddedSlotId, -2);

  Bytes push(72, 0);
  push[0] = 5;
  push[24] = 0x2A;  // algorithm of slot 0
  ASSERT_TRUE(preset.readEffectData(push, true));
  EXPECT_EQ(preset.slot.effectSlotSequence->front(), 5);
  EXPECT_EQ(preset.slot.effectSlotAlgro->front(), 0x2A);
  EXPECT_EQ(preset.slot.effectSlotState->front(), 1);
  EXPECT_EQ(preset.slot.effectAddedSlotId, -2);
  EXPECT_FALSE(preset.readEffectData(Bytes(71, 0), true));
}

// With one scene, twelve slots and ten parameters the payload is 120 floats (480 bytes), twelve
// state bytes, volume 2C 01 = 300, tempo 78 00 = 120 and two bytes of 9: 498 in all. The integer
// -1 at float position 7 reads as -1.0, and state bytes 0xFF read as -1.
TEST(PresetBlockList, AParameterBlockFillsValuesStatesVolumeAndTempo) {
  ZrModelPreset preset(ZrPresetDimensions{7, 3, 12, 5, 1, 10});
  Bytes payload;
  for (int i = 0; i < 120; ++i) payload = concat({payload, i == 7 ? int32le(-1) : float32le(static_cast<float>(i))});
  payload.insert(payload.end(), 12, 0xFF);
  payload = concat({payload, {0x2C, 0x01}, {0x78, 0x00}, {9}, {9}});
  ASSERT_EQ(payload.size(), 498u);
  ASSERT_TRUE(preset.readSlotAlgroData(payload));
  EXPECT_EQ(preset.scene.paramValues->size(), 120u);
  EXPECT_EQ(preset.scene.paramValues->at(7), -1.0);
  EXPECT_EQ(preset.scene.paramValues->at(119), 119.0);
  EXPECT_EQ(preset.slot.effectSlotState, Ints(12, -1));
  EXPECT_EQ(preset.scene.presetVol, 300);
  EXPECT_EQ(preset.scene.presetBpm, 120);
}

// In the 91-byte expression block, offset 19 = 1 + 9 + 9 is the first minimum and offset 55 = 19 +
// 36 is the first maximum.
TEST(PresetBlockList, ANonFiniteFloatIsStoredAsZero) {
  ZrModelPreset preset;
  Bytes exp(91, 0);
  const Bytes nan = float32le(std::numeric_limits<float>::quiet_NaN());
  const Bytes inf = float32le(std::numeric_limits<float>::infinity());
  std::copy(nan.begin(), nan.end(), exp.begin() + 19);
  std::copy(inf.begin(), inf.end(), exp.begin() + 55);
  ASSERT_TRUE(preset.readExpData(exp));
  EXPECT_EQ(preset.exp.expTargetAlgorMin->front(), 0.0);
  EXPECT_EQ(preset.exp.expTargetAlgorMax->front(), 0.0);
}

// With every count zero, blocks with empty payloads still give present, empty lists. A chain block
// holding only the added-slot byte 0xFF sets the added slot to -1.
TEST(PresetBlockList, ZeroCountsReadPresentEmptyListsNotAbsentOnes) {
  ZrModelPreset preset;
  ASSERT_TRUE(preset.readData(PresetBlockListBuilder()
                                  .block(0, {0, 0, 0, 0, 0, 0, 0})
                                  .block(3, {})
                                  .block(4, {0xFF})
                                  .block(5, {})
                                  .block(8, {})
                                  .bytes()));
  EXPECT_EQ(preset.fs.stompFSClick, Ints{});
  EXPECT_EQ(preset.slot.effectSlotSequence, Ints{});
  EXPECT_EQ(preset.slot.effectAddedSlotId, -1);
  EXPECT_EQ(preset.scene.paramValues, std::vector<double>{});
  // With no scene the volume and tempo fields are empty: nothing is read.
  EXPECT_FALSE(preset.scene.presetVol.has_value());
  EXPECT_EQ(preset.ctrl.ctrlLED, Ints{});
}

// A 17-letter name fills its field with no zero byte, and the name then reads as empty.
TEST(PresetBlockList, TextFieldsReadUpToTheirZeroAndNotWithoutOne) {
  ZrModelPreset preset;
  ASSERT_TRUE(preset.readInfoData(PresetBlockListBuilder::infoPayload("Lead", "Metal")));
  EXPECT_EQ(preset.info.name, "Lead");
  EXPECT_EQ(preset.info.style, "Metal");
  ASSERT_TRUE(preset.readInfoData(PresetBlockListBuilder::infoPayload(std::string(17, 'N'), "Pop")));
  EXPECT_EQ(preset.info.name, "");
}

TEST(PresetListRow, StartsWithNoNumberAndADashStyle) {
  const ZrPresetListModel row;
  EXPECT_EQ(row.name, "");
  EXPECT_EQ(row.number, -1);
  EXPECT_EQ(row.style, "-");
}

}  // namespace
