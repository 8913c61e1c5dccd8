#pragma once
// The instance's bridge to the native library: it binds the library once, at
// the instance's first device call (handing it the instance's
// message-posting table), marshals arguments, and turns the messages the
// library posts to a device's port back into calls of the application's
// functions.
//
// Callback contexts: the library gives each posted message back the context
// it was handed at connect time. A context is an opaque id of this
// instance's own callback table, never a code address; a message whose
// context is not in the table (released, foreign, forged) or does not match
// the message's shape is dropped, as is any message that is not a list of
// the shape's elements.
//
// Threads: GUI thread of the owning instance only. The library calls the
// scan callbacks inside the scan call, on this thread; everything else
// arrives through the instance's message ports.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <variant>

#include "ZrUSBTools.h"
#include "common/usb_tools/lib_tools.h"

namespace zr {
class Instance;
class PortMessage;
}  // namespace zr

class DeviceManager {
 public:
  static constexpr const char* kProductName = "Korvane II PRO";
  static constexpr const char* kProductId = "97";

  using ScanCallback = std::function<void(std::span<const int> indices)>;
  // The reply bytes are valid during the call only.
  using ReceiveCallback = std::function<void(uint64_t device, uint32_t address, std::span<const uint8_t> data, int type)>;
  using StateCallback = std::function<void(uint64_t device, int state)>;
  using SendResultCallback = std::function<void(int, int)>;
  using ProcessCallback = std::function<void(uint64_t device, int a, int b, int c, int d)>;

  struct DeviceCallbacks {
    ReceiveCallback receive;
    StateCallback state;
    SendResultCallback sendResult;
  };

  // Owning handle of registered callback contexts; releasing (or destroying)
  // it removes them from the table, so later messages naming them are
  // dropped.
  class Registration {
   public:
    Registration() = default;
    ~Registration();
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    void release();

   private:
    friend class DeviceManager;
    struct Table;
    Registration(std::weak_ptr<Table> table, std::vector<int64_t> contexts);
    std::weak_ptr<Table> table_;
    std::vector<int64_t> contexts_;
  };

  // Binds the library of the running process (at the first device call:
  // the library need not be in the process before that).
  explicit DeviceManager(zr::Instance& instance);
  // Binds through `tools` (tests).
  DeviceManager(zr::Instance& instance, std::shared_ptr<ZrLibTools> tools);
  ~DeviceManager();
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  // Opens a port of this instance whose messages are dispatched here.
  int64_t openDevicePort();

  // The callback has run when these return.
  void scanInDevice(const ScanCallback& callback);
  void scanOutDevice(const ScanCallback& callback);

  // Connects, registers `receivePort` with the device and returns the
  // handle; null (and `registration` empty) when the library refuses.
  ZrDeviceHandle connectDevice(int inIndex, int outIndex, int64_t receivePort, DeviceCallbacks callbacks,
                               Registration& registration);
  void registerSendPort(ZrDeviceHandle handle, int64_t nativePort);
  // The library's result (0, or -1 for an unknown handle).
  int setDeviceProcess(ZrDeviceHandle handle, ProcessCallback progress, Registration& registration);
  int sendMidiMessage(ZrDeviceHandle handle, uint32_t address, const uint8_t* data, int length, int kind);
  void disconnectDevice(ZrDeviceHandle handle);
  bool checkDeviceConnecting(ZrDeviceHandle handle);
  int deviceStartUpdateFirmware(ZrDeviceHandle handle, const QString& path);
  int toolStartCompress(const uint8_t* in, int length, uint8_t* out);
  int toolStartDeCompress(const uint8_t* in, int length, uint8_t* out);
  // The converted file's path, or "" when the library could not convert.
  QString getNormalWav(const QString& path);
  // The same conversion as a function that any thread may call (the binding
  // is resolved here, on the GUI thread); throws ZrMissingExportError now
  // when the library lacks it.
  std::function<QString(const QString& path)> normalWavConverter();
  int namConvertCloData(ZrDeviceHandle handle, const QString& p1, const QString& p2, const QString& p3,
                        int64_t buffer, int64_t lengthCell);
  // Returns once the running capture can no longer post or write its
  // buffer; 1 when one was running.
  int namConvertCloStop();

  // Number of live callback contexts (tests check that nothing leaks).
  std::size_t contextCount() const;

  // Dispatches one posted message (the handler of every device port).
  static void handleNativeMessage(const std::shared_ptr<Registration::Table>& table, const zr::PortMessage& message);

 private:
  int64_t addContext(std::variant<ReceiveCallback, StateCallback, SendResultCallback, ProcessCallback> callback);
  // The library, bound at the first call.
  ZrLibTools& tools();

  zr::Instance& instance_;
  std::shared_ptr<ZrLibTools> tools_;
  bool bound_ = false;
  std::shared_ptr<Registration::Table> table_;
};
