#include "model/ZrGlobalEQModel.h"

#include <span>

#include "model/ZrBaseDefine.h"
#include "model/ZrJsonForm.h"
#include "model/ZrModelSender.h"

using zr::json::Json;

namespace {

struct Value {
  const char* key;
  double ZrGlobalEQModel::*member;
  int parameterIndex;
};

// The fraction fields in the order of the form, with the device's index of
// each. The two integers ("globalEQSwitch", "globalEQOutput") come first.
using M = ZrGlobalEQModel;
constexpr Value kValues[] = {
    {"globalEQVolume", &M::globalEQVolume, 30},
    {"globalEQLowCutSwitch", &M::globalEQLowCutSwitch, 0},
    {"globalEQLowCutFreq", &M::globalEQLowCutFreq, 1},
    {"globalEQLowCutQ", &M::globalEQLowCutQ, 2},
    {"globalEQBand1Switch", &M::globalEQBand1Switch, 7},
    {"globalEQBand1Freq", &M::globalEQBand1Freq, 8},
    {"globalEQBand1Q", &M::globalEQBand1Q, 9},
    {"globalEQBand1Gain", &M::globalEQBand1Gain, 10},
    {"globalEQBand2Switch", &M::globalEQBand2Switch, 11},
    {"globalEQBand2Freq", &M::globalEQBand2Freq, 12},
    {"globalEQBand2Q", &M::globalEQBand2Q, 13},
    {"globalEQBand2Gain", &M::globalEQBand2Gain, 14},
    {"globalEQBand3Switch", &M::globalEQBand3Switch, 15},
    {"globalEQBand3Freq", &M::globalEQBand3Freq, 16},
    {"globalEQBand3Q", &M::globalEQBand3Q, 17},
    {"globalEQBand3Gain", &M::globalEQBand3Gain, 18},
    {"globalEQBand4Switch", &M::globalEQBand4Switch, 19},
    {"globalEQBand4Freq", &M::globalEQBand4Freq, 20},
    {"globalEQBand4Q", &M::globalEQBand4Q, 21},
    {"globalEQBand4Gain", &M::globalEQBand4Gain, 22},
    {"globalEQHighCutSwitch", &M::globalEQHighCutSwitch, 27},
    {"globalEQHighCutFreq", &M::globalEQHighCutFreq, 28},
    {"globalEQHighCutQ", &M::globalEQHighCutQ, 29},
};

}  // namespace

bool ZrGlobalEQModel::setEQValue(zr::Instance& instance, int index, double value, bool send) {
  for (const Value& field : kValues) {
    if (field.parameterIndex == index) this->*field.member = zrFiniteOrZero(value);
  }
  if (!send) return true;
  return zrSendWrite(instance, kValueAddress,
                     {{QStringLiteral("type"), zrInt32Field(index)}, {QStringLiteral("value"), zrFloatField(value)}});
}

bool ZrGlobalEQModel::setEQSwitch(zr::Instance& instance, int value, bool send) {
  globalEQSwitch = value;
  if (!send) return true;
  return zrSendWrite(instance, kSwitchAddress,
                     {{QStringLiteral("type"), zrInt32Field(kSwitchAddress)}, {QStringLiteral("value"), zrInt32Field(value)}});
}

Json ZrGlobalEQModel::toMap() const {
  Json map{{"globalEQSwitch", globalEQSwitch}, {"globalEQOutput", globalEQOutput}};
  for (const Value& field : kValues) map[field.key] = this->*field.member;
  return map;
}

std::string ZrGlobalEQModel::toJson() const { return toMap().dump(); }

ZrGlobalEQModel ZrGlobalEQModel::fromMap(const Json& map) {
  ZrGlobalEQModel model;
  model.globalEQSwitch = zr::json::requireInt(map, "globalEQSwitch");
  model.globalEQOutput = zr::json::requireInt(map, "globalEQOutput");
  for (const Value& field : kValues) model.*field.member = zr::json::requireDouble(map, field.key);
  return model;
}

ZrGlobalEQModel ZrGlobalEQModel::fromJson(std::string_view text) {
  return fromMap(zr::json::parseObject(text, "the EQ form"));
}
