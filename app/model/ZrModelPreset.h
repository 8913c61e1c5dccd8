#pragma once
// One preset as the device describes it: a binary block list of typed blocks
// (header, name and style, quick knobs, footswitches, signal chain,
// parameter values, expression pedal, CTRL, version) read into plain
// records, and the JSON form that carries its assignments to the Preset
// Settings window.
//
// Block list: blocks follow one another without gaps, each
//   bytes 0-3   not interpreted
//   bytes 4-7   L, int32: 4 + the payload's length
//   bytes 8-11  id, int32: the block type is (id >> 16) AND 0xFF
//   bytes 12-   the payload, L - 4 bytes
// The header block (type 0) sets the preset's dimensions (see
// ZrPresetDimensions); the footswitch, chain, parameter and CTRL blocks
// after it are laid out with them.
//
// Every list field is either absent (its block was not read) or the list as
// read; absent and empty are different and every reader tells them apart.
// A non-finite float from the device is stored as 0.0, so that every preset
// writes its JSON form and reads it back.
//
// Threads: plain values; the instance-bound operations (read, checkData)
// run on the GUI thread of the owning instance.

#include <QString>

#include <cstdint>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ZrBaseDefine.h"
#include "model/ZrPresetDimensions.h"
#include "model/ZrRecordForm.h"

namespace zr {
class Instance;
}

using ZrIntList = std::optional<std::vector<int>>;
using ZrDoubleList = std::optional<std::vector<double>>;

struct ZrModelPresetInfo {
  QString name;
  QString style;
  bool operator==(const ZrModelPresetInfo&) const = default;
};

struct ZrModelPresetScene {
  // Scene 0's parameter k of slot s at element s * F + k.
  ZrDoubleList paramValues;
  std::optional<int> presetVol;
  std::optional<int> presetBpm;
  bool operator==(const ZrModelPresetScene&) const = default;
};

// The assignment parts carry a JSON form each (ZrRecordForm): lists as
// arrays, absent ones as null; reading requires every list's key (null
// reads as absent), while the mode and the added slot may be missing.
struct ZrModelPresetQKnob : ZrRecordForm<ZrModelPresetQKnob> {
  ZrIntList quickAccessKnobTargetObject;
  ZrIntList quickAccessKnobTargetAlgorParam;

  bool operator==(const ZrModelPresetQKnob&) const = default;
};

struct ZrModelPresetFS : ZrRecordForm<ZrModelPresetFS> {
  ZrIntList stompFSClick;
  ZrIntList stompFSHold;
  ZrIntList stompFSABClick;

  bool operator==(const ZrModelPresetFS&) const = default;
};

struct ZrModelPresetSlot : ZrRecordForm<ZrModelPresetSlot> {
  ZrIntList effectSlotSequence;  // slot id at each chain position, -1 empty
  ZrIntList effectSlotModule;    // module category per slot id
  ZrIntList effectSlotAlgro;     // algorithm number per slot id
  ZrIntList effectSlotState;     // 1 on, per slot id
  std::optional<int> effectAddedSlotId;

  bool operator==(const ZrModelPresetSlot&) const = default;
};

struct ZrModelPresetExp : ZrRecordForm<ZrModelPresetExp> {
  std::optional<int> expABMode;  // a raw byte
  ZrIntList expTargetAlgorObjectList;
  ZrIntList expTargetAlgorEffectNum;
  ZrDoubleList expTargetAlgorMin;
  ZrDoubleList expTargetAlgorMax;

  bool operator==(const ZrModelPresetExp&) const = default;
};

struct ZrModelPresetCtrl : ZrRecordForm<ZrModelPresetCtrl> {
  ZrIntList ctrlLED;         // raw bytes
  ZrIntList ctrlTargetSlot;  // raw bytes; switch d, slot s at d * C + s

  bool operator==(const ZrModelPresetCtrl&) const = default;
};

struct ZrModelPresetVersionInfo {
  bool operator==(const ZrModelPresetVersionInfo&) const = default;
};

class ZrModelPreset {
 public:
  // Smallest payloads the block readers accept.
  static constexpr std::size_t kInfoPayloadSize = 101;
  static constexpr std::size_t kKnobPayloadSize = 6;
  static constexpr std::size_t kExpPayloadSize = 91;
  static constexpr std::size_t kVersionPayloadSize = 8;
  // Block types above this one are not accepted.
  static constexpr int kLastBlockType = 9;

  // The fields at construction, laid out with `dimensions`.
  explicit ZrModelPreset(ZrPresetDimensions dimensions = {}) : dimensions(dimensions) {}

  // A preset read from `bytes` with the dimensions of the instance's
  // current preset (until its own header names others). When the list reads
  // whole and `makeCurrent` is set, the preset becomes the controller's
  // current one at `index` (ZrModelPresetControl::setCurrentPreset);
  // otherwise the controller is left alone and the preset keeps what was
  // read.
  static std::shared_ptr<ZrModelPreset> read(zr::Instance& instance, ZrBytes bytes, int index, bool makeCurrent);

  // Reads a whole block list; false on a malformed one (a remainder too
  // short for a block head, a length below 4 or past the end, a payload
  // shorter than its type reads, a type above 9). Blocks read before the
  // fault stay applied.
  bool readData(ZrBytes bytes);

  // The block readers, each on one block's payload: false, changing
  // nothing, when the payload is shorter than the reader's smallest.
  bool readInfoData(ZrBytes payload);
  bool readKnobData(ZrBytes payload);
  bool readFSData(ZrBytes payload);
  // With `isCMDPush` only sequence, module and algorithm are read (6 * C
  // bytes); states and the added slot keep their values.
  bool readEffectData(ZrBytes payload, bool isCMDPush = false);
  bool readSlotAlgroData(ZrBytes payload);
  bool readExpData(ZrBytes payload);
  bool readCtrlData(ZrBytes payload);
  bool readVersionInfoData(ZrBytes payload);

  // An older binary preset file: 1 or 2 (2 when its byte 8 is 1); -1 for
  // any other file, an unreadable one, an older file shorter than its
  // 17-byte head or one whose checksum does not match.
  static int checkFilePathisOldPresetVersion(const QString& path);
  // True for an older preset file that passes its check, or for a ".prst"
  // file whose layers decode (ZrPrstDecoder) into a block list that reads.
  // Reading it never touches the instance's current preset.
  static bool checkData(zr::Instance& instance, const QString& path);

  // JSON form: the objects of "qKnob", "fs", "exp", "ctrl", "slot" and
  // "dimensions" (the six counts, by their member names) in this order. An
  // absent list is written as null and read back as absent; a form without
  // "dimensions" reads with the defaults; a missing key, a wrong kind, an
  // integer where a fraction is required or a count outside 0 to 255 fails
  // the whole read (ZrJsonFormError).
  nlohmann::ordered_json toMap() const;
  std::string toJson() const;
  static ZrModelPreset fromJson(std::string_view text);
  static ZrModelPreset fromMap(const nlohmann::ordered_json& map);
  // A preset holding the five parts and nothing else (no name, no values).
  static ZrModelPreset decodefunc(ZrModelPresetQKnob qKnob, ZrModelPresetFS fs, ZrModelPresetExp exp,
                                  ZrModelPresetCtrl ctrl, ZrModelPresetSlot slot);

  int edited = 0;
  ZrModelPresetInfo info;
  ZrModelPresetScene scene;
  ZrModelPresetQKnob qKnob;
  ZrModelPresetFS fs;
  ZrModelPresetSlot slot;
  ZrModelPresetExp exp;
  ZrModelPresetCtrl ctrl;
  ZrModelPresetVersionInfo versionInfo;
  // The layout this preset was read with (its own header's, if it had one).
  ZrPresetDimensions dimensions;

  bool operator==(const ZrModelPreset&) const = default;

 private:
  bool readBlock(int type, ZrBytes payload);
};
