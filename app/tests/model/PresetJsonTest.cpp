// The preset's JSON form: the golden text of a complete preset, reading it
// back with its dimensions, null lists, and the texts that are refused.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "../support/CaseName.h"
#include "PresetBlockListBuilder.h"
#include "model/ZrJsonForm.h"
#include "model/ZrModelPreset.h"

namespace {

using zr::test::PresetBlockListBuilder;

// The text is compared character by character, so any change to member order, blanks or number
// form breaks the golden test; fractions carry ".0" even when whole, and the dimensions part comes
// last.
const std::string kCompletePresetJson =
    R"({"qKnob":{"quickAccessKnobTargetObject":[0,1,-1],"quickAccessKnobTargetAlgorParam":[2,3,-1]},)"
    R"("fs":{"stompFSClick":[0,1,2,3,4,5,6],"stompFSHold":[10,11,12,13,14,15,16],"stompFSABClick":[-1,-1,-1]},)"
    R"("exp":{"expABMode":1,"expTargetAlgorObjectList":[0,1,2,3,4,5,6,7,8],)"
    R"("expTargetAlgorEffectNum":[-1,-1,-1,-1,-1,-1,-1,-1,-1],)"
    R"("expTargetAlgorMin":[-1.0,0.5,-1.0,0.5,-1.0,0.5,-1.0,0.5,-1.0],)"
    R"("expTargetAlgorMax":[100.0,100.0,100.0,100.0,100.0,100.0,100.0,100.0,100.0]},)"
    R"("ctrl":{"ctrlLED":[200,200,200,200,200],"ctrlTargetSlot":[)"
    R"(0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,)"
    R"(0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2,0,1,2]},)"
    R"("slot":{"effectSlotSequence":[0,1,2,3,4,5,6,7,8,9,10,-1],"effectSlotModule":[0,1,2,3,4,5,6,7,8,9,10,11],)"
    R"("effectSlotAlgro":[256,257,258,259,260,261,262,263,264,265,266,267],)"
    R"("effectSlotState":[1,1,1,1,1,1,1,1,1,1,1,1],"effectAddedSlotId":2},)"
    R"("dimensions":{"presetFsCount":7,"presetFsABCount":3,"presetSlotCount":12,"presetCtrlCount":5,)"
    R"("presetSceneCount":1,"presetParamCount":16}})";

// readData parses the list without any instance or controller, so nothing becomes current.
ZrModelPreset completePreset() {
  ZrModelPreset preset;
  EXPECT_TRUE(preset.readData(PresetBlockListBuilder::complete()));
  return preset;
}

// The assignment parts only: what the form carries.
void expectSameAssignments(const ZrModelPreset& read, const ZrModelPreset& written) {
  // info, scene and edited are left out because the form does not carry them.
  EXPECT_EQ(read.qKnob, written.qKnob);
  EXPECT_EQ(read.fs, written.fs);
  EXPECT_EQ(read.exp, written.exp);
  EXPECT_EQ(read.ctrl, written.ctrl);
  EXPECT_EQ(read.slot, written.slot);
}

// toJson must produce exactly the golden text, with no blanks between members.
TEST(PresetJson, ACompletePresetWritesItsGoldenText) { EXPECT_EQ(completePreset().toJson(), kCompletePresetJson); }

TEST(PresetJson, TheTextReadsBackIntoEqualParts) {
  const ZrModelPreset written = completePreset();
  // Writing with toJson and reading back with fromJson must give equal assignment parts.
  expectSameAssignments(ZrModelPreset::fromJson(written.toJson()), written);
}

// Reading the form leaves info, scene and edited at their defaults, since the text holds none of
// them.
TEST(PresetJson, APresetFromJsonHasNoNameAndNoValues) {
  const ZrModelPreset read = ZrModelPreset::fromJson(kCompletePresetJson);
  EXPECT_EQ(read.info, ZrModelPresetInfo{});
  EXPECT_EQ(read.scene, ZrModelPresetScene{});
  EXPECT_EQ(read.edited, 0);
}

// Dimensions other than the complete preset's travel through the form; removing that part from the
// text makes fromJson fall back to ZrPresetDimensions{}.
TEST(PresetJson, ThePresetsOwnDimensionsReadBackAndAFormWithoutThemReadsTheDefaults) {
  const ZrPresetDimensions other{5, 2, 8, 4, 1, 10};
  ZrModelPreset written;
  ASSERT_TRUE(written.readData(PresetBlockListBuilder::complete(other)));
  const ZrModelPreset read = ZrModelPreset::fromJson(written.toJson());
  EXPECT_EQ(read.dimensions, other);
  expectSameAssignments(read, written);

  // ordered_json keeps member order, so dump yields the same text without the dimensions part.
  nlohmann::ordered_json older = nlohmann::ordered_json::parse(written.toJson());
  older.erase("dimensions");
  EXPECT_EQ(ZrModelPreset::fromJson(older.dump()).dimensions, ZrPresetDimensions{});
}

// Only stompFSClick is set; unset members such as stompFSHold and expABMode are written as null,
// and null reads back as no value rather than as an empty list.
TEST(PresetJson, AbsentListsAreWrittenAsNullAndReadBackAbsent) {
  ZrModelPreset partial;
  partial.fs.stompFSClick = std::vector<int>{1, 2};
  const std::string text = partial.toJson();
  EXPECT_NE(text.find(R"("stompFSHold":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("expABMode":null)"), std::string::npos);
  const ZrModelPreset read = ZrModelPreset::fromJson(text);
  expectSameAssignments(read, partial);
  EXPECT_FALSE(read.fs.stompFSHold.has_value());
}

TEST(PresetJson, MembersAreReadInAnyOrder) {
  // This text also has no dimensions part, so that part is optional, unlike slot, whose absence in
  // the MissingPart case is refused.
  const std::string reordered =
      R"({"slot":{"effectAddedSlotId":4,"effectSlotState":[],"effectSlotAlgro":[],"effectSlotModule":[],"effectSlotSequence":[3]},)"
      R"("ctrl":{"ctrlTargetSlot":[],"ctrlLED":[]},"exp":{"expTargetAlgorMax":[],"expTargetAlgorMin":[2.0],)"
      R"("expTargetAlgorEffectNum":[],"expTargetAlgorObjectList":[]},)"
      R"("fs":{"stompFSABClick":[],"stompFSHold":[],"stompFSClick":[]},)"
      R"("qKnob":{"quickAccessKnobTargetAlgorParam":[],"quickAccessKnobTargetObject":[]}})";
  const ZrModelPreset read = ZrModelPreset::fromJson(reordered);
  EXPECT_EQ(read.slot.effectSlotSequence, std::vector<int>{3});
  EXPECT_EQ(read.slot.effectAddedSlotId, 4);
  EXPECT_EQ(read.exp.expTargetAlgorMin, std::vector<double>{2.0});
  // A missing optional member reads as absent, while a missing required list such as stompFSHold
  // is refused.
  EXPECT_FALSE(read.exp.expABMode.has_value());  // missing: absent
}

// `key` of part `part` of the complete preset's form replaced by `value`
// (or removed when `value` is empty).
std::string withMember(const std::string& part, const std::string& key, const std::string& value) {
  // Each call starts from the golden text, so a case changes one member and everything else stays
  // valid.
  nlohmann::ordered_json form = nlohmann::ordered_json::parse(kCompletePresetJson);
  if (value.empty()) {
    form[part].erase(key);
  } else {
    // value is JSON text, so R"("200")" gives a string and "1.0" gives a fraction.
    form[part][key] = nlohmann::ordered_json::parse(value);
  }
  return form.dump();
}

std::string withPart(const std::string& part, const std::string& value) {
  nlohmann::ordered_json form = nlohmann::ordered_json::parse(kCompletePresetJson);
  // Replaces the whole part, for cases where the part itself is of the wrong kind.
  form[part] = nlohmann::ordered_json::parse(value);
  return form.dump();
}

struct Refused {
  const char* what;
  std::string text;
};

class RefusedPresetJson : public ::testing::TestWithParam<Refused> {};

// Each refusal must throw ZrJsonFormError rather than return a partly read preset.
TEST_P(RefusedPresetJson, ReadsNothing) { EXPECT_THROW(ZrModelPreset::fromJson(GetParam().text), ZrJsonFormError); }

// Number kinds are strict: -1 without a point is refused among fractions and 1.0 among integers,
// and 4294967296 (2^32) does not fit 32 bits; dimensions refuse 256 and -1, and although the
// dimensions part may be absent, once present each of its members is required. A null part is
// refused, though null lists are read.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPresetJson,
    ::testing::Values(Refused{"NotJson", "{\"qKnob\":"}, Refused{"NotAnObject", "[1,2]"},
                      Refused{"MissingPart", R"({"qKnob":{},"fs":{},"exp":{},"ctrl":{}})"},
                      Refused{"PartNotAnObject", withPart("fs", "[1]")}, Refused{"NullPart", withPart("exp", "null")},
                      Refused{"MissingRequiredList", withMember("fs", "stompFSHold", "")},
                      Refused{"IntegersForFractions", withMember("exp", "expTargetAlgorMin", "[-1,0.5]")},
                      Refused{"FractionForAnInteger", withMember("slot", "effectSlotState", "[1.0]")},
                      Refused{"TextForAList", withMember("ctrl", "ctrlLED", R"("200")")},
                      Refused{"ListElementNotANumber", withMember("qKnob", "quickAccessKnobTargetObject", "[null]")},
                      Refused{"FractionForTheMode", withMember("exp", "expABMode", "1.0")},
                      Refused{"IntegerOutOfRange", withMember("slot", "effectSlotAlgro", "[4294967296]")},
                      Refused{"DimensionsNotAnObject", withPart("dimensions", "[12]")},
                      Refused{"MissingDimension", withMember("dimensions", "presetSlotCount", "")},
                      Refused{"DimensionAboveAByte", withMember("dimensions", "presetParamCount", "256")},
                      Refused{"NegativeDimension", withMember("dimensions", "presetSlotCount", "-1")}),
    zr::test::CaseName());

}  // namespace
