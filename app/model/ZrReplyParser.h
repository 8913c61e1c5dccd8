#pragma once
// Every reply and spontaneous push of the device, read into the instance's
// models: the preset list and current preset (ZrModelPresetControl), the
// global settings (GlobalDataStruct), the global EQ (ZrGlobalEQModel), the
// user IR and clone names (ZrModelManagerCenter); operation replies and
// exports go out as events. installDataModel makes analysisData the
// instance's ZrDataModelLink entry point; ZrDevice fires the reply's address
// notice after it returns.
//
// The single-value pushes (0x10000001 sub-commands, 0x11000001 type codes)
// fire their own notice inside analysisData, before the address notice,
// also for a push they cannot use. A payload shorter than its layout, an
// index outside its list and inner coordinates outside the preset's
// dimensions (a parameter index not below F, an expression pedal or target
// not below 3, a CTRL switch not below D, a slot not below C) leave the
// model unchanged for that push; its notice still goes out. Every value is
// read before anything is changed.
//
// Factory reset (0x05000007): progress 0 opens the loading dialog "Factory
// Reset"; 100 closes it and reloads the device's state in the after-connect
// load's order (preset list, current preset, edited flag, user IR and clone
// lists, global settings, drum, EQ). A reset that does not end within 60 s
// closes its dialog and warns with the time-out message, as does a reload
// step that times out. Dropping the parser (cleanCache) closes its dialog
// and cancels the reload.
//
// Threads: GUI thread of the owning instance only.

#include <cstdint>
#include <vector>

#include "model/ZrBaseDefine.h"
#include "runtime/DialogSeam.h"
#include "runtime/Future.h"
#include "runtime/TimerService.h"

namespace zr {
class Instance;
}

class ZrReplyParser {
 public:
  // Factory reset progress values.
  static constexpr int kResetStarted = 0;
  static constexpr int kResetDone = 100;

  explicit ZrReplyParser(zr::Instance& instance);
  ~ZrReplyParser();
  ZrReplyParser(const ZrReplyParser&) = delete;
  ZrReplyParser& operator=(const ZrReplyParser&) = delete;

  void analysisData(uint32_t address, const std::vector<uint8_t>& data);
  void analysisPersetSingleData(ZrBytes data);
  void analysisGlobalSingleData(ZrBytes data);

  // The reload after a factory reset while it runs (not valid otherwise).
  const zr::Future<zr::Done>& factoryResetReload() const { return reload_; }

 private:
  void factoryResetProgress(int progress);
  void endFactoryResetDialog();
  void readGlobalData(ZrBytes data);
  void readDrumData(ZrBytes data);
  void readUserIRNames(ZrBytes data);
  void readUserCloneNames(ZrBytes data);
  void readGlobalEQ(ZrBytes data);
  bool applyPresetPush(int subCommand, ZrBytes r);
  bool applyGlobalPush(int type, ZrBytes data);

  zr::Instance& instance_;
  zr::DialogSeam::DialogId resetDialog_ = 0;
  zr::Timer resetTimer_;
  zr::Future<zr::Done> reload_;
};
