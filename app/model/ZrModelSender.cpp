/*
 * Sends writes and read requests to the instance's current device, which is looked up anew on each
 * call. One helper serves both. When there is no device, when the device call answers a negative
 * value, or when a std::exception is thrown anywhere inside, it logs one warning naming the kind
 * and the hex address and returns false, so nothing is thrown to the caller. The two field makers
 * build 4-byte int and float elements.
 */
#include "model/ZrModelSender.h"

#include <QDebug>

#include <exception>

#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/ZrMIDIMessage.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

template <class Send>
bool sendThroughCurrentDevice(zr::Instance& instance, uint32_t address, int kind, Send send) {
  // Only the log wording depends on kind: any kind other than a write is logged as a request.
  const char* what = kind == MSG_KIND_WRITE ? "write" : "request";
  try {
    // Without the native library there is no device either.
    const std::shared_ptr<ZrDevice> device = ZrDeviceManager::of(instance).getCurrentDevice();
    if (!device) {
      qCWarning(zrLog).noquote() << QStringLiteral("No device: %1 0x%2 not sent").arg(what).arg(address, 0, 16);
      return false;
    }
    // The library answers -1 when it cannot send (a handle it no longer
    // knows, no send path): nothing went out.
    if (send(*device) < 0) {
      qCWarning(zrLog).noquote()
          << QStringLiteral("%1 0x%2 not sent: the library refused it").arg(what).arg(address, 0, 16);
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    qCWarning(zrLog).noquote()
        << QStringLiteral("%1 0x%2 not sent: %3").arg(what).arg(address, 0, 16).arg(error.what());
    return false;
  }
}

}  // namespace

bool zrSendWrite(zr::Instance& instance, uint32_t address, ZrFieldMap fields) {
  return sendThroughCurrentDevice(instance, address, MSG_KIND_WRITE,
                                  [&](ZrDevice& device) { return device.sendMessage(address, std::move(fields)); });
}

bool zrSendRequest(zr::Instance& instance, uint32_t address, std::optional<ZrFieldMap> fields) {
  return sendThroughCurrentDevice(instance, address, MSG_KIND_REQUEST,
                                  [&](ZrDevice& device) { return device.requestMessage(address, std::move(fields)); });
}

ZrMapDataEle zrInt32Field(int64_t value) { return ZrMapDataEle(4, ZrMapDataEle::kInt, ZrFieldValue{value}); }

ZrMapDataEle zrFloatField(double value) { return ZrMapDataEle(4, ZrMapDataEle::kFloat, ZrFieldValue{value}); }
