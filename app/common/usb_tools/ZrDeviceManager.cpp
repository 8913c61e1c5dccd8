/*
 * Keeps the main window's list of connected devices and drives it from a periodic tick. With the
 * list empty, the tick scans the library's input and output ports and connects when both are
 * found. Otherwise it asks the library whether the first device is still present and disconnects
 * it if not. connectDevice wires the library's receive, state and send-result callbacks to the new
 * device through weak pointers. Borrowed devices sit in both devices_ and borrowed_, and the
 * destructor disconnects only those missing from borrowed_ while disposing all of them.
 */
#include "common/usb_tools/ZrDeviceManager.h"

#include <QDebug>

#include <algorithm>

#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrDataModelLink.h"
#include "runtime/Instance.h"

ZrDeviceManager::ZrDeviceManager(zr::Instance& instance) : instance_(instance) {
  // The binding first, so that it is still there when this manager goes.
  instance_.singletons().get<DeviceManager>();
}

ZrDeviceManager::~ZrDeviceManager() {
  // The instance is closing: the devices it connected leave with it, in the
  // library too, so that nothing is posted for them any more. Nothing is
  // announced: the bus is going as well.
  DeviceManager* deviceManager = instance_.singletons().find<DeviceManager>();
  for (const std::shared_ptr<ZrDevice>& device : devices_) {
    // Ownership is decided by shared_ptr identity against borrowed_, so a device added through
    // addBorrowedDevice is only disposed, never disconnected in the library.
    const bool owned = std::find(borrowed_.begin(), borrowed_.end(), device) == borrowed_.end();
    if (owned && deviceManager != nullptr) deviceManager->disconnectDevice(device->pointer());
    device->dispose();
  }
}

ZrDeviceManager& ZrDeviceManager::of(zr::Instance& instance) { return instance.singletons().get<ZrDeviceManager>(); }

void ZrDeviceManager::startScanTimer() {
  // The tick captures this, and the timer is held in the manager's own member.
  scanTimer_ = instance_.timers().periodic(kWatchPeriodMs, [this] { tick(); });
}

void ZrDeviceManager::tick() {
  // Only the first device is watched by the tick; any later entries in the list are never checked
  // here.
  if (devices_.empty()) {
    scanDeviceWithName();
    return;
  }
  const std::shared_ptr<ZrDevice> first = devices_.front();
  // A failed check disconnects the device and announces notConnected; with the list then empty,
  // the next tick scans again.
  if (!checkDeviceConnecting(first)) disConnectDevice(first);
}

void ZrDeviceManager::scanDeviceWithName() {
  DeviceManager& deviceManager = instance_.singletons().get<DeviceManager>();
  // -1 means no port was reported, and a connection needs both an input and an output index.
  int inIndex = -1;
  int outIndex = -1;
  // The last port reported wins.
  deviceManager.scanInDevice([&](std::span<const int> indices) {
    for (const int index : indices) {
      inIndex = index;
      qInfo().noquote() << QStringLiteral("123---%1").arg(index);
    }
  });
  deviceManager.scanOutDevice([&](std::span<const int> indices) {
    for (const int index : indices) {
      outIndex = index;
      qInfo().noquote() << QStringLiteral("123---%1").arg(index);
    }
  });
  // If either scan reported nothing, nothing is connected and the next tick tries again.
  if (inIndex != -1 && outIndex != -1) connectDevice(inIndex, outIndex);
}

std::shared_ptr<ZrDevice> ZrDeviceManager::connectDevice(int inIndex, int outIndex) {
  DeviceManager& deviceManager = instance_.singletons().get<DeviceManager>();
  // The device and its message port exist before the library call, so the port number can be
  // registered with the new handle.
  std::shared_ptr<ZrDevice> device = ZrDevice::withReceivePort(instance_);
  // The callbacks hold only weak pointers, so they keep no discarded or disconnected device alive,
  // and a message arriving after it is gone fails the lock and is dropped.
  const std::weak_ptr<ZrDevice> weak = device;

  DeviceManager::DeviceCallbacks callbacks{
      [weak](uint64_t, uint32_t address, std::span<const uint8_t> data, int) {
        if (auto live = weak.lock()) live->receiveMessage(address, data);
      },
      [weak](uint64_t, int) {
        if (auto live = weak.lock()) live->deviceStateChange();
      },
      [weak](int id, int second) {
        if (auto live = weak.lock()) live->sendMessageOver(id, second);
      }};
  const ZrDeviceHandle handle =
      deviceManager.connectDevice(inIndex, outIndex, device->receivePort(), std::move(callbacks), device->callbacks_);
  if (handle == nullptr) {
    // Port and contexts go with the discarded device; the next tick retries.
    device->dispose();
    return nullptr;
  }

  // A device is listed only once the library has accepted it, so each device this method lists
  // carries a non-null handle.
  device->pointer_ = handle;
  devices_.push_back(device);
  qInfo().noquote() << QStringLiteral("pointer.address.toRadixString(16):%1")
                           .arg(QString::number(reinterpret_cast<quintptr>(handle), 16));
  // connecting is announced once per accepted connection, while a refusal announces nothing.
  instance_.eventBus().fire(ZrDeviceStateChangeEvent(ConnectionStatus::connecting));

  // The progress callback captures the bus, not the device, and it stays reachable only while the
  // registration in device->progress_ lives.
  GlobalEventBus* bus = &instance_.eventBus();
  deviceManager.setDeviceProcess(
      handle, [bus](uint64_t, int a, int b, int c, int) { bus->fire(ZrMessageProcessEvent(a, b, c)); },
      device->progress_);
  return device;
}

bool ZrDeviceManager::contains(const std::shared_ptr<ZrDevice>& device) const {
  return std::find(devices_.begin(), devices_.end(), device) != devices_.end();
}

bool ZrDeviceManager::checkDeviceConnecting(const std::shared_ptr<ZrDevice>& device) {
  // A device not in this manager's list counts as not connected, without asking the library.
  if (!contains(device)) return false;
  return instance_.singletons().get<DeviceManager>().checkDeviceConnecting(device->pointer());
}

void ZrDeviceManager::disConnectDevice(std::shared_ptr<ZrDevice> device) {
  // notConnected is announced on every call, even for a device that is not in the list.
  instance_.eventBus().fire(ZrDeviceStateChangeEvent(ConnectionStatus::notConnected));
  if (contains(device)) {
    // The library may have unlisted the handle already; it ignores it then.
    instance_.singletons().get<DeviceManager>().disconnectDevice(device->pointer());
    device->dispose();
    std::erase(devices_, device);
  }
  // When the last device leaves, the data model link's cache is emptied.
  if (devices_.empty()) instance_.singletons().get<ZrDataModelLink>().cleanCache();
}

void ZrDeviceManager::addBorrowedDevice(std::shared_ptr<ZrDevice> device) {
  // Kept in both lists: devices_ makes it current when it is first, and borrowed_ keeps the
  // destructor from disconnecting it.
  borrowed_.push_back(device);
  devices_.push_back(std::move(device));
}

std::shared_ptr<ZrDevice> ZrDeviceManager::getCurrentDevice() const {
  return devices_.empty() ? nullptr : devices_.front();
}
