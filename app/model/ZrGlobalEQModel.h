#pragma once
// The device's global output equaliser: switch, output, volume, a low cut,
// four peaking bands and a high cut. Unlike the global settings, an edit is
// stored here at once and then written to the device.
//
// The device numbers the EQ values 0 to 30 (the EQ reply lists them in that
// order, the value write and push carry one index); indices 3-6 and 23-26
// have no field here and are still written.
//
// JSON form (for the Global EQ window, ZrRecordForm): the 25 fields' names
// as keys, in field order; the switch and the output as integers,
// everything else as numbers with a fraction. Reading requires every key
// and the right kind.
//
// Threads: plain values; the writes run on the GUI thread of the owning
// instance.

#include <cstdint>

#include "model/ZrRecordForm.h"

namespace zr {
class Instance;
}

class ZrGlobalEQModel : public ZrRecordForm<ZrGlobalEQModel> {
 public:
  static constexpr uint32_t kSwitchAddress = 0x16000001;
  static constexpr uint32_t kValueAddress = 0x16000002;

  // Stores `value` in the field of parameter `index` (a non-finite value as
  // 0.0); other indices store nothing. With `send`, writes {type: index,
  // value: float} to the device for every index. False when a write was
  // asked for and not sent (no device); the value is stored all the same.
  bool setEQValue(zr::Instance& instance, int index, double value, bool send);
  // Stores the EQ switch; with `send` writes {type: 0x16000001, value}.
  bool setEQSwitch(zr::Instance& instance, int value, bool send);

  int globalEQSwitch = 0;
  int globalEQOutput = 0;
  double globalEQVolume = 0.0;
  double globalEQLowCutSwitch = 1.0;
  double globalEQLowCutFreq = 20.0;
  double globalEQLowCutQ = 0.7;
  double globalEQBand1Switch = 1.0;
  double globalEQBand1Freq = 100.0;
  double globalEQBand1Q = 0.7;
  double globalEQBand1Gain = 0.0;
  double globalEQBand2Switch = 1.0;
  double globalEQBand2Freq = 500.0;
  double globalEQBand2Q = 0.7;
  double globalEQBand2Gain = 0.0;
  double globalEQBand3Switch = 1.0;
  double globalEQBand3Freq = 1600.0;
  double globalEQBand3Q = 0.7;
  double globalEQBand3Gain = 0.0;
  double globalEQBand4Switch = 1.0;
  double globalEQBand4Freq = 5000.0;
  double globalEQBand4Q = 0.7;
  double globalEQBand4Gain = 0.0;
  double globalEQHighCutSwitch = 1.0;
  double globalEQHighCutFreq = 20000.0;
  double globalEQHighCutQ = 0.7;

  bool operator==(const ZrGlobalEQModel&) const = default;
};
