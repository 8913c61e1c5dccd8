// The global EQ: which index stores into which field, its JSON form, and
// the no-device rule of its writes.

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include <string>

#include "../support/CaseName.h"
#include "../support/TestInstance.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrJsonForm.h"

namespace {

using Json = nlohmann::ordered_json;

// The switch and output members are written as integers and every other member as a fraction
// (0.0). The reader tells the two apart, as the refused cases below depend on.
const std::string kNewModelJson =
    R"({"globalEQSwitch":0,"globalEQOutput":0,"globalEQVolume":0.0,)"
    R"("globalEQLowCutSwitch":1.0,"globalEQLowCutFreq":20.0,"globalEQLowCutQ":0.7,)"
    R"("globalEQBand1Switch":1.0,"globalEQBand1Freq":100.0,"globalEQBand1Q":0.7,"globalEQBand1Gain":0.0,)"
    R"("globalEQBand2Switch":1.0,"globalEQBand2Freq":500.0,"globalEQBand2Q":0.7,"globalEQBand2Gain":0.0,)"
    R"("globalEQBand3Switch":1.0,"globalEQBand3Freq":1600.0,"globalEQBand3Q":0.7,"globalEQBand3Gain":0.0,)"
    R"("globalEQBand4Switch":1.0,"globalEQBand4Freq":5000.0,"globalEQBand4Q":0.7,"globalEQBand4Gain":0.0,)"
    R"("globalEQHighCutSwitch":1.0,"globalEQHighCutFreq":20000.0,"globalEQHighCutQ":0.7})";

TEST(GlobalEQJson, ANewModelWritesItsGoldenTextAndReadsBackEqual) {
  // Comparing whole text pins the key order, kept by ordered_json, and the number formatting.
  EXPECT_EQ(ZrGlobalEQModel().toJson(), kNewModelJson);
  EXPECT_EQ(ZrGlobalEQModel::fromJson(kNewModelJson), ZrGlobalEQModel());
}

TEST(GlobalEQJson, AnEditedModelReadsBackEqual) {
  zr::test::TestInstance instance;
  ZrGlobalEQModel model;
  model.setEQSwitch(*instance, 1, false);
  model.globalEQOutput = 2;
  // Index 16 stores the band 3 frequency and index 30 the volume, as the table below shows.
  model.setEQValue(*instance, 16, 2500.0, false);
  model.setEQValue(*instance, 30, -3.5, false);
  EXPECT_EQ(ZrGlobalEQModel::fromJson(model.toJson()), model);
}

struct RefusedEQJson {
  const char* what;
  std::string text;
};

// Returns the golden text with one member replaced by the parsed value, or removed when the value
// is empty.
std::string withMember(const std::string& key, const std::string& value) {
  Json map = Json::parse(kNewModelJson);
  if (value.empty()) {
    map.erase(key);
  } else {
    map[key] = Json::parse(value);
  }
  return map.dump();
}

class RefusedGlobalEQ : public ::testing::TestWithParam<RefusedEQJson> {};

TEST_P(RefusedGlobalEQ, ReadsNothing) { EXPECT_THROW(ZrGlobalEQModel::fromJson(GetParam().text), ZrJsonFormError); }

// Each case differs from the golden text in one member, so that member alone causes the refusal.
// An example is 20 written where the fraction 20.0 is required.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedGlobalEQ,
                         ::testing::Values(RefusedEQJson{"IntegerForAFraction", withMember("globalEQLowCutFreq", "20")},
                                           RefusedEQJson{"FractionForAnInteger", withMember("globalEQSwitch", "1.0")},
                                           RefusedEQJson{"MissingKey", withMember("globalEQHighCutQ", "")},
                                           RefusedEQJson{"NullValue", withMember("globalEQOutput", "null")},
                                           RefusedEQJson{"TextValue", withMember("globalEQVolume", R"("0.0")")},
                                           RefusedEQJson{"NotAnObject", "[0.0]"}),
                         zr::test::CaseName());

// Index -> the field it stores into.
struct Stored {
  int index;
  // Pointer to the double member the index should set.
  double ZrGlobalEQModel::*field;
};

TEST(GlobalEQValue, EachDeviceIndexStoresIntoItsField) {
  zr::test::TestInstance instance;
  // Indices 3 to 6 and 23 to 26 have no field here. They, and -1 and 31 outside the range, are
  // checked below to change nothing.
  const Stored table[] = {
      {0, &ZrGlobalEQModel::globalEQLowCutSwitch}, {1, &ZrGlobalEQModel::globalEQLowCutFreq},
      {2, &ZrGlobalEQModel::globalEQLowCutQ},      {7, &ZrGlobalEQModel::globalEQBand1Switch},
      {8, &ZrGlobalEQModel::globalEQBand1Freq},    {9, &ZrGlobalEQModel::globalEQBand1Q},
      {10, &ZrGlobalEQModel::globalEQBand1Gain},   {11, &ZrGlobalEQModel::globalEQBand2Switch},
      {12, &ZrGlobalEQModel::globalEQBand2Freq},   {13, &ZrGlobalEQModel::globalEQBand2Q},
      {14, &ZrGlobalEQModel::globalEQBand2Gain},   {15, &ZrGlobalEQModel::globalEQBand3Switch},
      {16, &ZrGlobalEQModel::globalEQBand3Freq},   {17, &ZrGlobalEQModel::globalEQBand3Q},
      {18, &ZrGlobalEQModel::globalEQBand3Gain},   {19, &ZrGlobalEQModel::globalEQBand4Switch},
      {20, &ZrGlobalEQModel::globalEQBand4Freq},   {21, &ZrGlobalEQModel::globalEQBand4Q},
      {22, &ZrGlobalEQModel::globalEQBand4Gain},   {27, &ZrGlobalEQModel::globalEQHighCutSwitch},
      {28, &ZrGlobalEQModel::globalEQHighCutFreq}, {29, &ZrGlobalEQModel::globalEQHighCutQ},
      {30, &ZrGlobalEQModel::globalEQVolume},
  };
  for (const Stored& row : table) {
    ZrGlobalEQModel model;
    ZrGlobalEQModel expected;
    // 12.25 is exact in binary, so plain equality holds. Expected differs from the default only in
    // this one field, so a write into any other field also fails the check.
    expected.*row.field = 12.25;
    EXPECT_TRUE(model.setEQValue(*instance, row.index, 12.25, false));
    EXPECT_EQ(model, expected) << "index " << row.index;
  }
  for (const int index : {-1, 3, 4, 5, 6, 23, 24, 25, 26, 31}) {
    ZrGlobalEQModel model;
    // Only the unchanged model is checked for these indices, not the return value.
    model.setEQValue(*instance, index, 12.25, false);
    EXPECT_EQ(model, ZrGlobalEQModel()) << "index " << index;
  }
}

TEST(GlobalEQValue, ANonFiniteValueIsStoredAsZero) {
  zr::test::TestInstance instance;
  ZrGlobalEQModel model;
  // NaN is sent to index 28, the high-cut frequency. It is stored as 0.0, which keeps the model
  // readable back through JSON, and JSON numbers have no NaN.
  model.setEQValue(*instance, 28, std::numeric_limits<double>::quiet_NaN(), false);
  EXPECT_EQ(model.globalEQHighCutFreq, 0.0);
  EXPECT_EQ(ZrGlobalEQModel::fromJson(model.toJson()), model);
}

}  // namespace
