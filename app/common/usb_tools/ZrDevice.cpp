/*
 * Represents one device connection. It sends write and request messages through the device
 * manager, records each one as a task, and routes each reply first to the data model's parser and
 * then to the event bus as a notice. Write tasks leave the record when the library reports them
 * sent. dispose() drops the handle, the record and the receive port; the destructor closes the
 * port only if dispose() has not.
 */
#include "common/usb_tools/ZrDevice.h"

#include <QDateTime>
#include <QDebug>

#include <exception>

#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrDataModelLink.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

// Opens a receive port through the device manager; the new device then owns closing it.
std::shared_ptr<ZrDevice> ZrDevice::withReceivePort(zr::Instance& instance) {
  DeviceManager& deviceManager = instance.singletons().get<DeviceManager>();
  return std::shared_ptr<ZrDevice>(new ZrDevice(instance, deviceManager.openDevicePort()));
}

ZrDevice::ZrDevice(zr::Instance& instance, int64_t receivePort)
    : instance_(instance), deviceManager_(instance.singletons().get<DeviceManager>()), receivePort_(receivePort) {}

ZrDevice::ZrDevice(zr::Instance& instance, ZrDeviceHandle handle)
    : instance_(instance), deviceManager_(instance.singletons().get<DeviceManager>()), pointer_(handle) {}

ZrDevice::~ZrDevice() {
  // Without dispose() the port and the callback contexts still go.
  if (receivePort_ != 0 && !instance_.isClosed()) instance_.ports().close(receivePort_);
}

int ZrDevice::sendMessage(uint32_t address, ZrFieldMap fields) {
  return sendMIDIMessage(address, std::make_shared<const ZrFieldMap>(std::move(fields)), MSG_KIND_WRITE).handle;
}

int ZrDevice::requestMessage(uint32_t address, std::optional<ZrFieldMap> fields) {
  // A request without fields sends one "data" entry holding an empty char array.
  if (!fields) fields = ZrFieldMap{{QStringLiteral("data"), ZrMapDataEle(0, ZrMapDataEle::kCharArray, ZrFieldValue{std::vector<ZrFieldNumber>{}})}};
  return sendMIDIMessage(address, std::make_shared<const ZrFieldMap>(std::move(*fields)), MSG_KIND_REQUEST).handle;
}

const ZrMIDIMessageTask& ZrDevice::sendMIDIMessage(uint32_t address, std::shared_ptr<const ZrFieldMap> fields,
                                                   int kind) {
  // Encoded first, so that a malformed map leaves the record untouched.
  const std::vector<uint8_t> payload = ZrMessageManager::sharedInstance().makeDataList(*fields);

  // A repeat of the last task's address and kind replaces that task, so back-to-back sends for one
  // address keep a single record; earlier tasks are not searched.
  if (!taskList_.empty() && taskList_.back().cmd == address && taskList_.back().kind == kind) taskList_.pop_back();
  ZrMIDIMessageTask task(address, std::move(fields), kind);

  // Logs a timestamp and the address in hex.
  qInfo().noquote() << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                           QStringLiteral("-上位机发送的请求命令地址：") + QString::number(address, 16);
  // The library copies the payload before it returns.
  task.handle = deviceManager_.sendMidiMessage(pointer_, address, payload.data(), static_cast<int>(payload.size()), kind);

  taskList_.push_back(std::move(task));
  return taskList_.back();
}

void ZrDevice::receiveMessage(uint32_t address, std::span<const uint8_t> data) {
  const std::vector<uint8_t> bytes(data.begin(), data.end());
  // The notice goes out whatever the parse does: requests wait for it, and a
  // reply the model cannot read (too short for its readers) must not leave
  // them waiting until their time-out.
  try {
    // The parser runs before the notice, so listeners to the notice see the model already updated.
    instance_.singletons().get<ZrDataModelLink>().analysisData(address, bytes);
  } catch (const std::exception& error) {
    qCWarning(zrLog).noquote() << QStringLiteral("Reply 0x%1 (%2 bytes) not read: %3")
                                .arg(QString::number(address, 16))
                                .arg(bytes.size())
                                .arg(QString::fromUtf8(error.what()));
  }
  instance_.eventBus().fire(ZrMessageNoticeEvent(static_cast<int64_t>(address)));
}

void ZrDevice::deviceStateChange() { qInfo() << "deviceStateChange"; }

// Only write tasks are matched; request tasks stay in the record here.
void ZrDevice::sendMessageOver(int messageId, int unused) {
  static_cast<void>(unused);
  for (auto it = taskList_.begin(); it != taskList_.end(); ++it) {
    if (it->kind == MSG_KIND_WRITE && it->handle == messageId) {
      taskList_.erase(it);
      return;
    }
  }
}

int ZrDevice::startUpdateFirmware(const QString& path) {
  return deviceManager_.deviceStartUpdateFirmware(pointer_, path);
}

void ZrDevice::dispose() {
  qInfo() << "ZrDevice disposed";
  pointer_ = nullptr;
  taskList_.clear();
  callbacks_.release();
  progress_.release();
  // Zeroing the port keeps the destructor from closing it a second time.
  if (receivePort_ != 0) {
    instance_.ports().close(receivePort_);
    receivePort_ = 0;
  }
}
