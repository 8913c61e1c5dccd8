// The global settings' JSON form (records carried as texts), its strict
// reading, the footswitch record's fallbacks, and the type codes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "../support/CaseName.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrJsonForm.h"

namespace {

using Json = nlohmann::ordered_json;

// Each of the seven records is itself a JSON text held as a string value, which is why its inner
// quotes are escaped. fsFun has two rows of 26 and fsCtrlColor five rows of two. No drum record is
// written.
const std::string kNewStructureJson =
    R"({"globalDataDevice":"{\"version\":0,\"runMode\":0,\"masterVol\":0,\"fxMoveMute\":0,\"fxLinkCab\":0,\"usbDevMode\":0}",)"
    R"("globalDataIO":"{\"inputMode\":0,\"inputLevel\":0,\"noCabModel\":[0,0],\"outputAuxInLevel\":0}",)"
    R"("globalDataUSBAudio":"{\"recLevel\":0,\"outLevel\":0,\"monitorLevel\":0,\"recAuxIn\":0,\"recMode\":[0,0]}",)"
    R"("globalDataEXPs":"{\"exp2Mode\":[0,0],\"exp2FsFun\":[0,0]}",)"
    R"("globalDataFS":"{\"recMode\":[0,0],\"group\":0,)"
    R"(\"fsFun\":[[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]],)"
    R"(\"fsCtrlColor\":[[0,0],[0,0],[0,0],[0,0],[0,0]],\"globalTempoSwitch\":0,\"globalBpm\":120}",)"
    R"("globalDataMIDI":"{\"inSource\":0,\"clkSource\":0,\"clkOut\":0,\"channel\":[0,0,0,0]}",)"
    R"("globalDataDisplay":"{\"displayLanguage\":0,\"displayTheme\":0,\"displayMode\":[0,0],\"displayLight\":0,\"displayTime\":0}"})";

TEST(GlobalSettingsJson, ANewStructureWritesSevenRecordTextsInOrder) {
  const Json map = GlobalDataStruct().toJson();
  EXPECT_EQ(map.dump(), kNewStructureJson);
  // Every member is a string, so records travel as texts and never as nested objects.
  for (const auto& [key, value] : map.items()) EXPECT_TRUE(value.is_string()) << key;
  // Parsed and compared as JSON, so spacing inside the record text does not matter.
  EXPECT_EQ(Json::parse(map["globalDataMIDI"].get<std::string>()),
            Json::parse(R"({"inSource":0,"clkSource":0,"clkOut":0,"channel":[0,0,0,0]})"));
}

TEST(GlobalSettingsJson, ReadsBackEqualWithADrumRecordAtItsValuesAtCreation) {
  GlobalDataStruct data;
  // fsFun[1][25] is the last element of the second 26-wide row.
  data.globalDataFS.fsFun[1][25] = 7;
  // Lists of other lengths than the new structure's, such as five channels and eight exp2FsFun
  // entries, are expected to read back unchanged.
  data.globalDataMIDI.channel = {1, 2, 3, 4, 5};
  data.globalDataEXPs.exp2FsFun = std::vector<int>(8, 3);
  data.globalDataDrum.drumBPM = 90;
  data.globalDataDrum.drumVol = 10;
  // The form carries no drum record, so drum fields read back at their values at creation (120 and
  // 80), not 90 and 10.
  const GlobalDataStruct read = GlobalDataStructFromJson(GlobalDataStructToJson(data));
  GlobalDataStruct expected = data;
  expected.globalDataDrum = GlobalDataDrum{};
  EXPECT_EQ(read, expected);
  EXPECT_EQ(read.globalDataDrum.drumBPM, 120);
  EXPECT_EQ(read.globalDataDrum.drumVol, 80);
}

TEST(GlobalSettingsJson, TheDrumRecordHasAFormOfItsOwn) {
  GlobalDataDrum drum;
  drum.drumSync = 1;
  // The drum record has its own six-field text, with the key drumstyle in lower case as written.
  EXPECT_EQ(drum.toJson(), R"({"drumState":0,"drumBPM":120,"drumVol":80,"drumSync":1,"drumGenre":0,"drumstyle":0})");
  EXPECT_EQ(GlobalDataDrum::fromJson(drum.toJson()), drum);
}

TEST(GlobalSettingsJson, TheFootswitchRecordFallsBackForItsTempo) {
  const GlobalDataFS full = GlobalDataFS::fromJson(GlobalDataFS().toJson());
  EXPECT_EQ(full, GlobalDataFS());

  // Builds an older record that has its tempo switch under globalTempo and no globalBpm.
  Json older = Json::parse(GlobalDataFS().toJson());
  older.erase("globalTempoSwitch");
  older.erase("globalBpm");
  older["globalTempo"] = 1;
  const GlobalDataFS fromOlder = GlobalDataFS::fromMap(older);
  EXPECT_EQ(fromOlder.globalTempoSwitch, 1);
  // A missing globalBpm falls back to 120.
  EXPECT_EQ(fromOlder.globalBpm, 120);

  older["globalTempoSwitch"] = nullptr;  // null counts as missing
  older["globalBpm"] = 95;
  // A null globalTempoSwitch still falls back to globalTempo's 1, while the globalBpm of 95 that
  // is present is taken as is.
  EXPECT_EQ(GlobalDataFS::fromMap(older).globalTempoSwitch, 1);
  EXPECT_EQ(GlobalDataFS::fromMap(older).globalBpm, 95);

  older.erase("globalTempo");
  older.erase("globalTempoSwitch");
  // With neither tempo key present, the switch falls back to 0.
  EXPECT_EQ(GlobalDataFS::fromMap(older).globalTempoSwitch, 0);
}

// The new structure's map with `record`'s member `key` set to `value`
// (removed when empty), or the record's text replaced by `value` when `key`
// is empty.
Json withRecordMember(const std::string& record, const std::string& key, const std::string& value) {
  Json map = Json::parse(kNewStructureJson);
  if (key.empty()) {
    // With an empty key the record's value is replaced outright. It can become an object instead
    // of text, or a string that is not JSON.
    map[record] = Json::parse(value);
    return map;
  }
  // The record's text is parsed, edited and dumped back into a string, so each edit reaches the
  // reader through the same text-in-text path.
  Json inner = Json::parse(map[record].get<std::string>());
  if (value.empty()) {
    inner.erase(key);
  } else {
    inner[key] = Json::parse(value);
  }
  map[record] = inner.dump();
  return map;
}

struct RefusedSettingsJson {
  const char* what;
  Json map;
};

class RefusedGlobalSettings : public ::testing::TestWithParam<RefusedSettingsJson> {};

TEST_P(RefusedGlobalSettings, ReadNothing) { EXPECT_THROW(GlobalDataStructFromJson(GetParam().map), ZrJsonFormError); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedGlobalSettings,
    ::testing::Values(RefusedSettingsJson{"NotAMap", Json::array()},
                      RefusedSettingsJson{"MissingRecord",
                              [] {
                                // Dropping one whole record must refuse the structure instead of
                                // leaving that record at its defaults.
                                Json map = Json::parse(kNewStructureJson);
                                map.erase("globalDataUSBAudio");
                                return map;
                              }()},
                      RefusedSettingsJson{"RecordAsAnObject", withRecordMember("globalDataIO", "", R"({"inputMode":0})")},
                      RefusedSettingsJson{"RecordTextNotJson", withRecordMember("globalDataIO", "", R"("{inputMode")")},
                      RefusedSettingsJson{"MissingField", withRecordMember("globalDataDevice", "usbDevMode", "")},
                      RefusedSettingsJson{"NullField", withRecordMember("globalDataDisplay", "displayTime", "null")},
                      RefusedSettingsJson{"FractionForAnInteger", withRecordMember("globalDataMIDI", "clkOut", "1.0")},
                      RefusedSettingsJson{"TextForAnInteger", withRecordMember("globalDataMIDI", "clkOut", R"("1")")},
                      RefusedSettingsJson{"IntegerForAList", withRecordMember("globalDataIO", "noCabModel", "0")},
                      RefusedSettingsJson{"FlatListForRows", withRecordMember("globalDataFS", "fsCtrlColor", "[0,0]")},
                      RefusedSettingsJson{"FractionForTheTempo", withRecordMember("globalDataFS", "globalBpm", "120.0")}),
    zr::test::CaseName());

TEST(GlobalSettingTypeCode, IsTheGroupOrTheRowThenPlusTheElement) {
  // The element lands in the low byte: 0x6102 ends in 02 for element 2 and 0x2301 in 01 for
  // element 1. Leaving the element out gives 00, as in 0x0500.
  EXPECT_EQ(GlobalDataStruct::typeCode(GlobalDataStruct::kMIDIGroup, 0, 2), 0x6102);
  EXPECT_EQ(GlobalDataStruct::typeCode(GlobalDataStruct::kIOGroup, 2, 1), 0x2301);
  EXPECT_EQ(GlobalDataStruct::typeCode(GlobalDataStruct::kDeviceGroup, 4), 0x0500);
}

}  // namespace
