/*
 * Describes each global-settings record to the shared record form as a list of JSON keys paired
 * with members, in the order the keys are written, and compiles that form here for all eight
 * records. The footswitch record has two entries flagged `true`, the tempo switch and the tempo,
 * and a finishing hook that falls back to the older "globalTempo" key. GlobalDataStruct's JSON
 * form nests each record's own JSON as text under a key of its own. Reading parses each text with
 * that record's fromJson and puts the key in front of any error. Setting edits leave the structure
 * as it is and go out as one {type, value} write at kSettingAddress.
 */
#include "model/ZrGlobalModel.h"

#include <QDebug>

#include "model/ZrModelSender.h"
#include "model/ZrRecordFormImpl.h"

using zr::json::Json;

template <>
const std::vector<ZrRecordField<GlobalDataDevice>>& zrRecordFields<GlobalDataDevice>() {
  using R = GlobalDataDevice;
  // Built once, on the first call, as a function-local static; the order of the entries is the
  // order of the keys in the record's JSON map.
  static const std::vector<ZrRecordField<R>> fields{{"version", &R::version},     {"runMode", &R::runMode},
                                                    {"masterVol", &R::masterVol}, {"fxMoveMute", &R::fxMoveMute},
                                                    {"fxLinkCab", &R::fxLinkCab}, {"usbDevMode", &R::usbDevMode}};
  return fields;
}

template <>
const std::vector<ZrRecordField<GlobalDataIO>>& zrRecordFields<GlobalDataIO>() {
  using R = GlobalDataIO;
  // noCabModel is a list field (two ints by default), so its key takes a JSON array of integers
  // rather than a single integer.
  static const std::vector<ZrRecordField<R>> fields{{"inputMode", &R::inputMode},
                                                    {"inputLevel", &R::inputLevel},
                                                    {"noCabModel", &R::noCabModel},
                                                    {"outputAuxInLevel", &R::outputAuxInLevel}};
  return fields;
}

template <>
const std::vector<ZrRecordField<GlobalDataUSBAudio>>& zrRecordFields<GlobalDataUSBAudio>() {
  using R = GlobalDataUSBAudio;
  static const std::vector<ZrRecordField<R>> fields{{"recLevel", &R::recLevel},
                                                    {"outLevel", &R::outLevel},
                                                    {"monitorLevel", &R::monitorLevel},
                                                    {"recAuxIn", &R::recAuxIn},
                                                    {"recMode", &R::recMode}};
  return fields;
}

template <>
const std::vector<ZrRecordField<GlobalDataEXP>>& zrRecordFields<GlobalDataEXP>() {
  using R = GlobalDataEXP;
  // Both fields are lists that hold two ints by default; no length is enforced by the readers in
  // ZrJsonForm.cpp.
  static const std::vector<ZrRecordField<R>> fields{{"exp2Mode", &R::exp2Mode}, {"exp2FsFun", &R::exp2FsFun}};
  return fields;
}

template <>
const std::vector<ZrRecordField<GlobalDataFS>>& zrRecordFields<GlobalDataFS>() {
  using R = GlobalDataFS;
  // fsFun and fsCtrlColor are lists of lists. The trailing `true` marks the two tempo fields, the
  // only ones the header lets be missing, and their defaults are the struct's 0 and 120.
  static const std::vector<ZrRecordField<R>> fields{{"recMode", &R::recMode},
                                                    {"group", &R::group},
                                                    {"fsFun", &R::fsFun},
                                                    {"fsCtrlColor", &R::fsCtrlColor},
                                                    {"globalTempoSwitch", &R::globalTempoSwitch, true},
                                                    {"globalBpm", &R::globalBpm, true}};
  return fields;
}

template <>
const std::vector<ZrRecordField<GlobalDataMIDI>>& zrRecordFields<GlobalDataMIDI>() {
  using R = GlobalDataMIDI;
  static const std::vector<ZrRecordField<R>> fields{
      {"inSource", &R::inSource}, {"clkSource", &R::clkSource}, {"clkOut", &R::clkOut}, {"channel", &R::channel}};
  return fields;
}

template <>
const std::vector<ZrRecordField<GlobalDataDisplay>>& zrRecordFields<GlobalDataDisplay>() {
  using R = GlobalDataDisplay;
  static const std::vector<ZrRecordField<R>> fields{{"displayLanguage", &R::displayLanguage},
                                                    {"displayTheme", &R::displayTheme},
                                                    {"displayMode", &R::displayMode},
                                                    {"displayLight", &R::displayLight},
                                                    {"displayTime", &R::displayTime}};
  return fields;
}

template <>
const std::vector<ZrRecordField<GlobalDataDrum>>& zrRecordFields<GlobalDataDrum>() {
  using R = GlobalDataDrum;
  // The drum record gets a field list and a form but is left out of GlobalDataStructToJson; the
  // key "drumstyle" is spelled in lower case like its member.
  static const std::vector<ZrRecordField<R>> fields{{"drumState", &R::drumState}, {"drumBPM", &R::drumBPM},
                                                    {"drumVol", &R::drumVol},     {"drumSync", &R::drumSync},
                                                    {"drumGenre", &R::drumGenre}, {"drumstyle", &R::drumstyle}};
  return fields;
}

// The footswitch record's older key for the tempo switch.
template <>
void zrFinishRecordRead(GlobalDataFS& record, const Json& map) {
  // memberOrNull gives nullptr for a missing or a null member, so a present "globalTempoSwitch"
  // wins and the older key is ignored. A null one falls through to "globalTempo".
  if (zr::json::memberOrNull(map, "globalTempoSwitch") != nullptr) return;
  if (const Json* older = zr::json::memberOrNull(map, "globalTempo")) {
    // intOf throws ZrJsonFormError when the older value is not an integer that fits an int; with
    // neither key present, the switch keeps the value it already has.
    record.globalTempoSwitch = zr::json::intOf(*older, "globalTempo");
  }
}

// These explicit instantiations generate ZrRecordForm's bodies (from ZrRecordFormImpl.h) in this
// file. The specializations above are declared first, so the generated code uses these field lists
// and this finishing hook.
template struct ZrRecordForm<GlobalDataDevice>;
template struct ZrRecordForm<GlobalDataIO>;
template struct ZrRecordForm<GlobalDataUSBAudio>;
template struct ZrRecordForm<GlobalDataEXP>;
template struct ZrRecordForm<GlobalDataFS>;
template struct ZrRecordForm<GlobalDataMIDI>;
template struct ZrRecordForm<GlobalDataDisplay>;
template struct ZrRecordForm<GlobalDataDrum>;

// Example: base kFSGroup (0x5000), row 2, index 3 gives (0x5000 | 0x300) + 3 = 0x5303. The log
// line prints only the value.
bool GlobalDataStruct::setGlobalValueFromSoftware(zr::Instance& instance, int base, int row, int value, int index) {
  qInfo() << value;
  return setGlobalValueFromSoftware2(instance, typeCode(base, row, index), value);
}

// Both type and value travel as 32-bit int fields, and the result is zrSendWrite's own: false when
// nothing was sent.
bool GlobalDataStruct::setGlobalValueFromSoftware2(zr::Instance& instance, int type, int value) {
  return zrSendWrite(instance, kSettingAddress,
                     {{QStringLiteral("type"), zrInt32Field(type)}, {QStringLiteral("value"), zrInt32Field(value)}});
}

Json GlobalDataStruct::toJson() const { return GlobalDataStructToJson(*this); }

// Each value is the record's toJson() result, which the header gives as its JSON text.
// ordered_json keeps this insertion order when written.
Json GlobalDataStructToJson(const GlobalDataStruct& data) {
  return Json{{"globalDataDevice", data.globalDataDevice.toJson()},
              {"globalDataIO", data.globalDataIO.toJson()},
              {"globalDataUSBAudio", data.globalDataUSBAudio.toJson()},
              {"globalDataEXPs", data.globalDataEXPs.toJson()},
              {"globalDataFS", data.globalDataFS.toJson()},
              {"globalDataMIDI", data.globalDataMIDI.toJson()},
              {"globalDataDisplay", data.globalDataDisplay.toJson()}};
}

namespace {

// A record carried as the text of its JSON object.
template <class Record>
Record recordFromText(const Json& map, const char* key) {
  // member throws when the key is missing or null, so every record key is required.
  const Json& text = zr::json::member(map, key);
  // The record must come as a JSON string holding its map; a record embedded as an object is
  // rejected here.
  if (!text.is_string()) throw ZrJsonFormError("\"" + std::string(key) + "\" is not a text");
  try {
    // Rethrown with the key in front, for example "\"globalDataFS\": ...", so the message tells
    // which record failed.
    return Record::fromJson(text.get<std::string>());
  } catch (const ZrJsonFormError& error) {
    throw ZrJsonFormError("\"" + std::string(key) + "\": " + error.what());
  }
}

}  // namespace

// Starts from a default structure, so the drum record keeps its initial values (BPM 120, volume
// 80). The first failing record throws, and no partly filled structure is returned.
GlobalDataStruct GlobalDataStructFromJson(const Json& map) {
  GlobalDataStruct data;
  // The reading order only decides which fault is reported when several records are bad.
  data.globalDataDevice = recordFromText<GlobalDataDevice>(map, "globalDataDevice");
  data.globalDataDisplay = recordFromText<GlobalDataDisplay>(map, "globalDataDisplay");
  data.globalDataEXPs = recordFromText<GlobalDataEXP>(map, "globalDataEXPs");
  data.globalDataFS = recordFromText<GlobalDataFS>(map, "globalDataFS");
  data.globalDataIO = recordFromText<GlobalDataIO>(map, "globalDataIO");
  data.globalDataMIDI = recordFromText<GlobalDataMIDI>(map, "globalDataMIDI");
  data.globalDataUSBAudio = recordFromText<GlobalDataUSBAudio>(map, "globalDataUSBAudio");
  return data;
}
