#pragma once
// The device's global settings, one record per settings group, plus the drum
// machine's state. Filled from the device's replies; edits are not applied
// here but sent as one setting write, and a record changes only when the
// device's push for that setting arrives.
//
// JSON form (for the Global Settings window): a map of the seven record keys
// whose values are texts, each the JSON of one record's map (keys in field
// order). The drum record has a form of its own and is not part of it.
// Reading is strict and whole: every key is required (int fields take JSON
// integers, lists arrays of integers), except the footswitch record's
// tempo switch (else "globalTempo", else 0) and tempo (else 120).
//
// Threads: plain values; the writes run on the GUI thread of the owning
// instance.

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "model/ZrRecordForm.h"

namespace zr {
class Instance;
}

struct GlobalDataDevice : ZrRecordForm<GlobalDataDevice> {
  int version = 0;
  int runMode = 0;
  int masterVol = 0;
  int fxMoveMute = 0;
  int fxLinkCab = 0;
  int usbDevMode = 0;
  bool operator==(const GlobalDataDevice&) const = default;
};

struct GlobalDataIO : ZrRecordForm<GlobalDataIO> {
  int inputMode = 0;
  int inputLevel = 0;
  std::vector<int> noCabModel = std::vector<int>(2);
  int outputAuxInLevel = 0;
  bool operator==(const GlobalDataIO&) const = default;
};

struct GlobalDataUSBAudio : ZrRecordForm<GlobalDataUSBAudio> {
  int recLevel = 0;
  int outLevel = 0;
  int monitorLevel = 0;
  int recAuxIn = 0;
  std::vector<int> recMode = std::vector<int>(2);
  bool operator==(const GlobalDataUSBAudio&) const = default;
};

struct GlobalDataEXP : ZrRecordForm<GlobalDataEXP> {
  std::vector<int> exp2Mode = std::vector<int>(2);
  std::vector<int> exp2FsFun = std::vector<int>(2);
  bool operator==(const GlobalDataEXP&) const = default;
};

struct GlobalDataFS : ZrRecordForm<GlobalDataFS> {
  std::vector<int> recMode = std::vector<int>(2);
  int group = 0;
  std::vector<std::vector<int>> fsFun = std::vector<std::vector<int>>(2, std::vector<int>(26));
  std::vector<std::vector<int>> fsCtrlColor = std::vector<std::vector<int>>(5, std::vector<int>(2));
  int globalTempoSwitch = 0;
  int globalBpm = 120;
  bool operator==(const GlobalDataFS&) const = default;
};

struct GlobalDataMIDI : ZrRecordForm<GlobalDataMIDI> {
  int inSource = 0;
  int clkSource = 0;
  int clkOut = 0;
  std::vector<int> channel = std::vector<int>(4);
  bool operator==(const GlobalDataMIDI&) const = default;
};

struct GlobalDataDisplay : ZrRecordForm<GlobalDataDisplay> {
  int displayLanguage = 0;
  int displayTheme = 0;
  std::vector<int> displayMode = std::vector<int>(2);
  int displayLight = 0;
  int displayTime = 0;
  bool operator==(const GlobalDataDisplay&) const = default;
};

struct GlobalDataDrum : ZrRecordForm<GlobalDataDrum> {
  int drumState = 0;
  int drumBPM = 120;
  int drumVol = 80;
  int drumSync = 0;
  int drumGenre = 0;
  int drumstyle = 0;
  bool operator==(const GlobalDataDrum&) const = default;
};

class GlobalDataStruct {
 public:
  // Group bases of the setting type codes: base + (row + 1) * 0x100 +
  // element addresses one field or list element.
  static constexpr int kDeviceGroup = 0x0000;
  static constexpr int kDisplayGroup = 0x1000;
  static constexpr int kIOGroup = 0x2000;  // also the global tempo fields
  static constexpr int kUSBAudioGroup = 0x3000;
  static constexpr int kEXPGroup = 0x4000;
  static constexpr int kFSGroup = 0x5000;
  static constexpr int kMIDIGroup = 0x6000;
  static constexpr int kDrumGroup = 0x8000;
  // The setting write and the device's single-value push.
  static constexpr uint32_t kSettingAddress = 0x11000001;

  // The type code of a setting: (base OR ((row + 1) << 8)) + index.
  static int typeCode(int base, int row, int index = 0) { return (base | ((row + 1) << 8)) + index; }

  // Sends the setting write {type, value} through the instance's current
  // device; the model is unchanged until the device's push. False, sending
  // nothing, without a device.
  static bool setGlobalValueFromSoftware(zr::Instance& instance, int base, int row, int value, int index = 0);
  static bool setGlobalValueFromSoftware2(zr::Instance& instance, int type, int value);

  // GlobalDataStructToJson(*this).
  nlohmann::ordered_json toJson() const;

  GlobalDataDevice globalDataDevice;
  GlobalDataIO globalDataIO;
  GlobalDataUSBAudio globalDataUSBAudio;
  GlobalDataEXP globalDataEXPs;
  GlobalDataFS globalDataFS;
  GlobalDataMIDI globalDataMIDI;
  GlobalDataDisplay globalDataDisplay;
  GlobalDataDrum globalDataDrum;

  bool operator==(const GlobalDataStruct&) const = default;
};

// The structure's JSON form: "globalDataDevice", "globalDataIO",
// "globalDataUSBAudio", "globalDataEXPs", "globalDataFS", "globalDataMIDI",
// "globalDataDisplay", each the JSON text of its record.
nlohmann::ordered_json GlobalDataStructToJson(const GlobalDataStruct& data);
// A new structure (never the instance's) from such a map, with a drum record
// at its values at creation. Throws ZrJsonFormError on any fault.
GlobalDataStruct GlobalDataStructFromJson(const nlohmann::ordered_json& map);
