#pragma once
// The connected devices of the main window and the 1-second watch: with no
// device it looks for the device's MIDI input and output and connects; with
// one it asks the library whether the device is still there and
// disconnects it when it is not. Connections and losses are announced on
// the instance's event bus (connecting, notConnected). The manager lives
// in the main window's instance only, and the devices it connected are
// disconnected when that instance closes; a settings window borrows the
// handle (ZrDevice around it) and never disconnects it.
//
// Threads: GUI thread of the owning instance only (ticks, scan answers and
// posted messages all run there).

#include <memory>
#include <vector>

#include "common/usb_tools/ZrDevice.h"
#include "runtime/TimerService.h"

namespace zr {
class Instance;
}

class ZrDeviceManager {
 public:
  static constexpr qint64 kWatchPeriodMs = 1000;

  explicit ZrDeviceManager(zr::Instance& instance);
  ~ZrDeviceManager();
  ZrDeviceManager(const ZrDeviceManager&) = delete;
  ZrDeviceManager& operator=(const ZrDeviceManager&) = delete;

  // The instance's manager.
  static ZrDeviceManager& of(zr::Instance& instance);

  // (Re)starts the watch; the first tick comes one period later.
  void startScanTimer();
  void scanDeviceWithName();
  // The new device, or null when the library refused (nothing announced).
  std::shared_ptr<ZrDevice> connectDevice(int inIndex, int outIndex);
  bool checkDeviceConnecting(const std::shared_ptr<ZrDevice>& device);
  void disConnectDevice(std::shared_ptr<ZrDevice> device);
  // Appends a device around a handle another window owns (a settings
  // window's): it is never disconnected from here, only disposed.
  void addBorrowedDevice(std::shared_ptr<ZrDevice> device);
  // The first device, or null.
  std::shared_ptr<ZrDevice> getCurrentDevice() const;

  const std::vector<std::shared_ptr<ZrDevice>>& devices() const { return devices_; }

 private:
  void tick();
  bool contains(const std::shared_ptr<ZrDevice>& device) const;

  zr::Instance& instance_;
  std::vector<std::shared_ptr<ZrDevice>> devices_;
  std::vector<std::shared_ptr<ZrDevice>> borrowed_;
  zr::Timer scanTimer_;
};
