/*
 * Describes the global EQ's fields for the record-form JSON and maps the device's numbered EQ
 * parameters onto them. setEQValue and setEQSwitch store the new value first and only then, when
 * asked, write it through zrSendWrite, so the model keeps the edit even when no device takes it.
 * The field table gives the JSON key order; the parameter table gives the device numbering for
 * fields that have one.
 */
#include "model/ZrGlobalEQModel.h"

#include "model/ZrBaseDefine.h"
#include "model/ZrModelSender.h"
#include "model/ZrRecordFormImpl.h"

using M = ZrGlobalEQModel;

// Supplies each field's key and member pointer; it must be visible before the explicit
// instantiation below.
template <>
const std::vector<ZrRecordField<M>>& zrRecordFields<M>() {
  // The order here is the order of keys in the JSON form.
  static const std::vector<ZrRecordField<M>> fields{{"globalEQSwitch", &M::globalEQSwitch},
                                                    {"globalEQOutput", &M::globalEQOutput},
                                                    {"globalEQVolume", &M::globalEQVolume},
                                                    {"globalEQLowCutSwitch", &M::globalEQLowCutSwitch},
                                                    {"globalEQLowCutFreq", &M::globalEQLowCutFreq},
                                                    {"globalEQLowCutQ", &M::globalEQLowCutQ},
                                                    {"globalEQBand1Switch", &M::globalEQBand1Switch},
                                                    {"globalEQBand1Freq", &M::globalEQBand1Freq},
                                                    {"globalEQBand1Q", &M::globalEQBand1Q},
                                                    {"globalEQBand1Gain", &M::globalEQBand1Gain},
                                                    {"globalEQBand2Switch", &M::globalEQBand2Switch},
                                                    {"globalEQBand2Freq", &M::globalEQBand2Freq},
                                                    {"globalEQBand2Q", &M::globalEQBand2Q},
                                                    {"globalEQBand2Gain", &M::globalEQBand2Gain},
                                                    {"globalEQBand3Switch", &M::globalEQBand3Switch},
                                                    {"globalEQBand3Freq", &M::globalEQBand3Freq},
                                                    {"globalEQBand3Q", &M::globalEQBand3Q},
                                                    {"globalEQBand3Gain", &M::globalEQBand3Gain},
                                                    {"globalEQBand4Switch", &M::globalEQBand4Switch},
                                                    {"globalEQBand4Freq", &M::globalEQBand4Freq},
                                                    {"globalEQBand4Q", &M::globalEQBand4Q},
                                                    {"globalEQBand4Gain", &M::globalEQBand4Gain},
                                                    {"globalEQHighCutSwitch", &M::globalEQHighCutSwitch},
                                                    {"globalEQHighCutFreq", &M::globalEQHighCutFreq},
                                                    {"globalEQHighCutQ", &M::globalEQHighCutQ}};
  return fields;
}

// Explicit instantiation: the template's member definitions come from ZrRecordFormImpl.h, included
// here, so other files link against this one.
template struct ZrRecordForm<ZrGlobalEQModel>;

namespace {

// The device's numbering of the EQ values that have a field.
struct Parameter {
  // The device's number for the value, within 0 to 30.
  int index;
  // Applied with ->* in setEQValue.
  double M::*field;
};

// globalEQSwitch and globalEQOutput have no row: the switch is set through its own address and the
// output is not set by setEQValue.
constexpr Parameter kParameters[] = {
    {0, &M::globalEQLowCutSwitch}, {1, &M::globalEQLowCutFreq},     {2, &M::globalEQLowCutQ},
    {7, &M::globalEQBand1Switch},  {8, &M::globalEQBand1Freq},      {9, &M::globalEQBand1Q},
    {10, &M::globalEQBand1Gain},   {11, &M::globalEQBand2Switch},   {12, &M::globalEQBand2Freq},
    {13, &M::globalEQBand2Q},      {14, &M::globalEQBand2Gain},     {15, &M::globalEQBand3Switch},
    {16, &M::globalEQBand3Freq},   {17, &M::globalEQBand3Q},        {18, &M::globalEQBand3Gain},
    {19, &M::globalEQBand4Switch}, {20, &M::globalEQBand4Freq},     {21, &M::globalEQBand4Q},
    {22, &M::globalEQBand4Gain},   {27, &M::globalEQHighCutSwitch}, {28, &M::globalEQHighCutFreq},
    {29, &M::globalEQHighCutQ},    {30, &M::globalEQVolume},
};

}  // namespace

bool ZrGlobalEQModel::setEQValue(zr::Instance& instance, int index, double value, bool send) {
  for (const Parameter& parameter : kParameters) {
    // Each index appears at most once in the table, so at most one field is set. Index 8 stores
    // into globalEQBand1Freq; a NaN value stores 0.0.
    if (parameter.index == index) this->*parameter.field = zrFiniteOrZero(value);
  }
  // Without send, true is returned whether or not the index had a field.
  if (!send) return true;
  // The device receives value as given, as a float; only the stored copy went through
  // zrFiniteOrZero.
  return zrSendWrite(instance, kValueAddress,
                     {{QStringLiteral("type"), zrInt32Field(index)}, {QStringLiteral("value"), zrFloatField(value)}});
}

bool ZrGlobalEQModel::setEQSwitch(zr::Instance& instance, int value, bool send) {
  // Stored as given, with no range check.
  globalEQSwitch = value;
  if (!send) return true;
  // The type field carries the switch address itself instead of an EQ index, and the write goes to
  // that same address.
  return zrSendWrite(
      instance, kSwitchAddress,
      {{QStringLiteral("type"), zrInt32Field(kSwitchAddress)}, {QStringLiteral("value"), zrInt32Field(value)}});
}
