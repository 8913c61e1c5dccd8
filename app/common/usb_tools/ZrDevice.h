#pragma once
// One connected device as the application sees it: the library's handle,
// the message port its replies arrive on (main window only) and the record
// of the messages sent through it.
//
// The handle is an opaque token: every call hands it to the library, which
// checks it, so a stale handle (a settings window's copy after the device
// left) only makes the calls fail (a send then records -1).
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ZrUSBTools.h"
#include "common/usb_tools/ZrMIDIMessageTask.h"
#include "common/usb_tools/device_manager.h"

namespace zr {
class Instance;
}

class ZrDevice {
 public:
  // A device with a new message port of `instance` (the main window's).
  static std::shared_ptr<ZrDevice> withReceivePort(zr::Instance& instance);
  // A device around a handle received from the main window, without a port.
  ZrDevice(zr::Instance& instance, ZrDeviceHandle handle);
  ~ZrDevice();
  ZrDevice(const ZrDevice&) = delete;
  ZrDevice& operator=(const ZrDevice&) = delete;

  ZrDeviceHandle pointer() const { return pointer_; }
  int64_t receivePort() const { return receivePort_; }
  const std::vector<ZrMIDIMessageTask>& taskList() const { return taskList_; }

  // A write (kind 0x12). The library's answer: the message id, or -1 when
  // it could not send.
  int sendMessage(uint32_t address, ZrFieldMap fields);
  // A read request (kind 0x11); without fields the payload is empty. The
  // library's answer, as sendMessage's.
  int requestMessage(uint32_t address, std::optional<ZrFieldMap> fields = std::nullopt);
  // Records, encodes and sends one message. A repeat of the newest record's
  // address and kind replaces that record; every message is sent. Throws
  // ZrEncodingError, sending and recording nothing, for a malformed map.
  const ZrMIDIMessageTask& sendMIDIMessage(uint32_t address, std::shared_ptr<const ZrFieldMap> fields, int kind);

  // One reply: the data model parses a copy, then its notice is fired, also
  // when the parse throws (the error is logged).
  void receiveMessage(uint32_t address, std::span<const uint8_t> data);
  void deviceStateChange();
  void sendMessageOver(int messageId, int unused);
  int startUpdateFirmware(const QString& path);

  void dispose();

 private:
  friend class ZrDeviceManager;
  ZrDevice(zr::Instance& instance, int64_t receivePort);

  zr::Instance& instance_;
  DeviceManager& deviceManager_;
  ZrDeviceHandle pointer_ = nullptr;
  int64_t receivePort_ = 0;
  std::vector<ZrMIDIMessageTask> taskList_;
  DeviceManager::Registration callbacks_;
  DeviceManager::Registration progress_;
};
