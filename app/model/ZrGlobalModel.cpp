#include "model/ZrGlobalModel.h"

#include <QDebug>

#include <variant>

#include "model/ZrJsonForm.h"
#include "model/ZrModelSender.h"

using zr::json::Json;

namespace {

// One field of a record: its JSON key, the member, and whether the key may
// be missing (then the field keeps its value at creation).
template <class Record>
struct Field {
  using Member = std::variant<int Record::*, std::vector<int> Record::*, std::vector<std::vector<int>> Record::*>;
  const char* key;
  Member member;
  bool optional = false;
};

template <class Record>
using Fields = std::vector<Field<Record>>;

// Each record's fields in the order of its map.
template <class Record>
const Fields<Record>& fieldsOf();

template <>
const Fields<GlobalDataDevice>& fieldsOf<GlobalDataDevice>() {
  using R = GlobalDataDevice;
  static const Fields<R> fields{{"version", &R::version},       {"runMode", &R::runMode},
                                {"masterVol", &R::masterVol},   {"fxMoveMute", &R::fxMoveMute},
                                {"fxLinkCab", &R::fxLinkCab},   {"usbDevMode", &R::usbDevMode}};
  return fields;
}

template <>
const Fields<GlobalDataIO>& fieldsOf<GlobalDataIO>() {
  using R = GlobalDataIO;
  static const Fields<R> fields{{"inputMode", &R::inputMode},
                                {"inputLevel", &R::inputLevel},
                                {"noCabModel", &R::noCabModel},
                                {"outputAuxInLevel", &R::outputAuxInLevel}};
  return fields;
}

template <>
const Fields<GlobalDataUSBAudio>& fieldsOf<GlobalDataUSBAudio>() {
  using R = GlobalDataUSBAudio;
  static const Fields<R> fields{{"recLevel", &R::recLevel},         {"outLevel", &R::outLevel},
                                {"monitorLevel", &R::monitorLevel}, {"recAuxIn", &R::recAuxIn},
                                {"recMode", &R::recMode}};
  return fields;
}

template <>
const Fields<GlobalDataEXP>& fieldsOf<GlobalDataEXP>() {
  using R = GlobalDataEXP;
  static const Fields<R> fields{{"exp2Mode", &R::exp2Mode}, {"exp2FsFun", &R::exp2FsFun}};
  return fields;
}

template <>
const Fields<GlobalDataFS>& fieldsOf<GlobalDataFS>() {
  using R = GlobalDataFS;
  static const Fields<R> fields{{"recMode", &R::recMode},
                                {"group", &R::group},
                                {"fsFun", &R::fsFun},
                                {"fsCtrlColor", &R::fsCtrlColor},
                                {"globalTempoSwitch", &R::globalTempoSwitch, true},
                                {"globalBpm", &R::globalBpm, true}};
  return fields;
}

template <>
const Fields<GlobalDataMIDI>& fieldsOf<GlobalDataMIDI>() {
  using R = GlobalDataMIDI;
  static const Fields<R> fields{{"inSource", &R::inSource},
                                {"clkSource", &R::clkSource},
                                {"clkOut", &R::clkOut},
                                {"channel", &R::channel}};
  return fields;
}

template <>
const Fields<GlobalDataDisplay>& fieldsOf<GlobalDataDisplay>() {
  using R = GlobalDataDisplay;
  static const Fields<R> fields{{"displayLanguage", &R::displayLanguage},
                                {"displayTheme", &R::displayTheme},
                                {"displayMode", &R::displayMode},
                                {"displayLight", &R::displayLight},
                                {"displayTime", &R::displayTime}};
  return fields;
}

template <>
const Fields<GlobalDataDrum>& fieldsOf<GlobalDataDrum>() {
  using R = GlobalDataDrum;
  static const Fields<R> fields{{"drumState", &R::drumState}, {"drumBPM", &R::drumBPM},
                                {"drumVol", &R::drumVol},     {"drumSync", &R::drumSync},
                                {"drumGenre", &R::drumGenre}, {"drumstyle", &R::drumstyle}};
  return fields;
}

// What a record's reading does after its fields: the footswitch record's
// older key for the tempo switch.
template <class Record>
void finishRead(Record&, const Json&) {}

template <>
void finishRead(GlobalDataFS& record, const Json& map) {
  if (zr::json::memberOrNull(map, "globalTempoSwitch") != nullptr) return;
  if (const Json* older = zr::json::memberOrNull(map, "globalTempo")) {
    record.globalTempoSwitch = zr::json::intOf(*older, "globalTempo");
  }
}

template <class Record>
void readField(Record& record, const Json& value, const Field<Record>& field) {
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(record.*member)>;
        if constexpr (std::is_same_v<Value, int>) {
          record.*member = zr::json::intOf(value, field.key);
        } else if constexpr (std::is_same_v<Value, std::vector<int>>) {
          record.*member = zr::json::intListOf(value, field.key);
        } else {
          record.*member = zr::json::intRowsOf(value, field.key);
        }
      },
      field.member);
}

}  // namespace

template <class Record>
Json GlobalRecordForm<Record>::toMap() const {
  const auto& record = static_cast<const Record&>(*this);
  Json map = Json::object();
  for (const Field<Record>& field : fieldsOf<Record>()) {
    std::visit([&](auto member) { map[field.key] = record.*member; }, field.member);
  }
  return map;
}

template <class Record>
std::string GlobalRecordForm<Record>::toJson() const {
  return toMap().dump();
}

template <class Record>
Record GlobalRecordForm<Record>::fromMap(const Json& map) {
  Record record;
  for (const Field<Record>& field : fieldsOf<Record>()) {
    if (field.optional) {
      if (const Json* value = zr::json::memberOrNull(map, field.key)) readField(record, *value, field);
    } else {
      readField(record, zr::json::member(map, field.key), field);
    }
  }
  finishRead(record, map);
  return record;
}

template <class Record>
Record GlobalRecordForm<Record>::fromJson(std::string_view text) {
  return fromMap(zr::json::parseObject(text, "the settings record"));
}

template struct GlobalRecordForm<GlobalDataDevice>;
template struct GlobalRecordForm<GlobalDataIO>;
template struct GlobalRecordForm<GlobalDataUSBAudio>;
template struct GlobalRecordForm<GlobalDataEXP>;
template struct GlobalRecordForm<GlobalDataFS>;
template struct GlobalRecordForm<GlobalDataMIDI>;
template struct GlobalRecordForm<GlobalDataDisplay>;
template struct GlobalRecordForm<GlobalDataDrum>;

bool GlobalDataStruct::setGlobalValueFromSoftware(zr::Instance& instance, int base, int row, int value, int index) {
  qInfo() << value;
  return setGlobalValueFromSoftware2(instance, typeCode(base, row, index), value);
}

bool GlobalDataStruct::setGlobalValueFromSoftware2(zr::Instance& instance, int type, int value) {
  return zrSendWrite(instance, kSettingAddress,
                     {{QStringLiteral("type"), zrInt32Field(type)}, {QStringLiteral("value"), zrInt32Field(value)}});
}

Json GlobalDataStruct::toJson() const { return GlobalDataStructToJson(*this); }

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
  const Json& text = zr::json::member(map, key);
  if (!text.is_string()) throw ZrJsonFormError("\"" + std::string(key) + "\" is not a text");
  try {
    return Record::fromJson(text.get<std::string>());
  } catch (const ZrJsonFormError& error) {
    throw ZrJsonFormError("\"" + std::string(key) + "\": " + error.what());
  }
}

}  // namespace

GlobalDataStruct GlobalDataStructFromJson(const Json& map) {
  GlobalDataStruct data;
  data.globalDataDevice = recordFromText<GlobalDataDevice>(map, "globalDataDevice");
  data.globalDataDisplay = recordFromText<GlobalDataDisplay>(map, "globalDataDisplay");
  data.globalDataEXPs = recordFromText<GlobalDataEXP>(map, "globalDataEXPs");
  data.globalDataFS = recordFromText<GlobalDataFS>(map, "globalDataFS");
  data.globalDataIO = recordFromText<GlobalDataIO>(map, "globalDataIO");
  data.globalDataMIDI = recordFromText<GlobalDataMIDI>(map, "globalDataMIDI");
  data.globalDataUSBAudio = recordFromText<GlobalDataUSBAudio>(map, "globalDataUSBAudio");
  return data;
}
