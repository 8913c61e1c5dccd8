// Device-link functions of the C interface. Each checks its device handle
// against the live devices before doing anything; nothing is thrown across
// (guardExport).

#include "ZrUSBTools.h"
#include "link/UserPath.h"
#include "link/ZrDeviceHandles.h"
#include "link/ZrExportGuard.h"
#include "link/ZrFileLog.h"
#include "link/ZrFlavour.h"
#include "link/ZrLibraryRuntime.h"
#include "link/ZrMIDIDevice.h"
#include "link/ZrPortBinding.h"
#include "link/ZrPortMessages.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr::liveDevice;
using zr::tokenOf;

// Carries the manager's 64-bit device token as the handle's pointer value; tokenOf turns it back.
ZrDeviceHandle handleOf(std::uint64_t token) { return reinterpret_cast<ZrDeviceHandle>(static_cast<std::uintptr_t>(token)); }

zr::ZrMIDIManager& manager() { return zr::ZrLibraryRuntime::instance().manager(); }

// A null C string becomes an empty filter or product id instead of a std::string built from null.
std::string textOf(const char* utf8) { return utf8 != nullptr ? std::string(utf8) : std::string(); }

void answerScan(const std::vector<int>& indices, ZrScanCallback callback) {
  if (callback == nullptr) return;
  std::vector<int> copy = indices;  // the callback may write into the array
  // An empty result reaches the callback as a null pointer with a count of 0.
  callback(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
}

// The firmware file a path of the C interface names (relative paths count
// from the working folder), or none where it cannot be one.
juce::File updateFile(const char* path) {
  const juce::File file = zr::fileFromHostPath(path);
  if (file == juce::File()) return {};
  std::error_code error;
  // The error_code overload keeps a missing or unreadable path from throwing, and such a path
  // counts as not a regular file. A folder therefore yields an empty File, the same as an unusable
  // path.
  return std::filesystem::is_regular_file(std::filesystem::u8path(path), error) ? file : juce::File();
}

}  // namespace

extern "C" {

intptr_t InitDartApiDL(const ZrApiData* data) {
  // Gives -1 when binding throws; otherwise it gives bind's own result.
  return zr::guardExport("InitDartApiDL", intptr_t{-1}, [&] { return zr::ZrPortBinding::bind(data); });
}

void registerSendPort(ZrDeviceHandle device, int64_t port) {
  zr::guardExport("registerSendPort", [&] {
    // A handle that is not live is ignored, with nothing reported back.
    if (auto live = liveDevice(device)) live->setSendPort(port);
  });
}

void scanInDevice(const char* filter, ZrScanCallback callback) {
  zr::guardExport("scanInDevice", [&] {
    zr::ZrFileLog::instance().Log("scanInDevice-----");
    // The filter picks which input ports are listed, and their indices go straight to the
    // callback.
    answerScan(manager().scanInputs(textOf(filter)), callback);
  });
}

void scanOutDevice(const char* filter, ZrScanCallback callback) {
  zr::guardExport("scanOutDevice", [&] { answerScan(manager().scanOutputs(textOf(filter)), callback); });
}

ZrDeviceHandle connectDevice(int inputIndex, int outputIndex, const char* productId, int64_t dataContext,
                             int64_t stateContext, int64_t sendResultContext) {
  return zr::guardExport("connectDevice", ZrDeviceHandle{nullptr}, [&] {
    // The manager calls this on the new device. The three contexts are bound into callbacks, and
    // data and state are posted to the host through them.
    const auto install = [&](zr::ZrMIDIDevice& device) {
      device.setDataCallback(zr::makeDataPoster(dataContext));
      // No send result reaches the host: the callback only keeps its context.
      device.setSendResultCallback([sendResultContext](zr::ZrMIDIDevice&, int32_t, int32_t, int32_t) {
        static_cast<void>(sendResultContext);
      });
      device.setStateCallback(zr::makeStatePoster(stateContext));
    };
    return handleOf(manager().connectDevice(inputIndex, outputIndex, textOf(productId), install));
  });
}

bool checkDeviceConnecting(ZrDeviceHandle device) {
  return zr::guardExport("checkDeviceConnecting", false, [&] {
    // A null handle answers false without asking the manager.
    return device != nullptr && manager().checkDeviceConnecting(tokenOf(device));
  });
}

void disConnectDevice(ZrDeviceHandle device) {
  zr::guardExport("disConnectDevice", [&] {
    // Disconnection goes to the manager by token rather than through liveDevice, so the manager
    // decides what an unknown token means.
    if (device != nullptr) manager().disconnectDevice(tokenOf(device));
  });
}

int deviceProcessCallback(ZrDeviceHandle device, int64_t context) {
  return zr::guardExport("deviceProcessCallback", -1, [&] {
    auto live = liveDevice(device);
    if (live == nullptr) return -1;
    // The context is stored beside the poster built from it. Returns 0 when set, and -1 for a dead
    // handle or an exception.
    live->setProcessCallback(context, zr::makeProcessPoster(context));
    return 0;
  });
}

int setDeviceCompress(ZrDeviceHandle device, int flag) {
  return zr::guardExport("setDeviceCompress", 0, [&] {
    auto live = liveDevice(device);
    if (live == nullptr) return 0;
    // Only a flag of exactly 1 turns compression on; any other value turns it off. Returns 1 when
    // applied and 0 otherwise.
    live->setCompress(flag == 1);
    return 1;
  });
}

int sendMidiMessage(ZrDeviceHandle device, uint32_t address, const uint8_t* payload, int length, int type) {
  return zr::guardExport("sendMidiMessage", -1, [&] {
    auto live = liveDevice(device);
    // A negative length, or a null payload with bytes, is refused before the span is built. A null
    // payload with length 0 becomes an empty span.
    if (live == nullptr || length < 0 || (payload == nullptr && length > 0)) return -1;
    // Returns the device's answer: 0 or -1 for a frame sent directly, -1 for a refused type or
    // message, otherwise the queue's id.
    return live->sendMidiMessage(address, {payload, static_cast<std::size_t>(length)}, type);
  });
}

void timerCallback(ZrDeviceHandle device, int id) {
  zr::guardExport("timerCallback", [&] {
    const zr::ZrFlavour& flavour = zr::ZrFlavour::current();
    // A host-driven library is ticked all the time: no log line per call.
    if (!flavour.hostDriven()) zr::ZrFileLog::instance().Log("timerCallback");
    // A dead or null handle skips the device, but id 9 still runs the library's host tick.
    if (auto live = liveDevice(device)) live->timerCallback(id);
    if (id == zr::ZrFlavour::kHostTickId) zr::ZrLibraryRuntime::instance().hostTick();
  });
}

long executeCallback(long (*f)(long, long, long, long, long)) {
  // Calls the host's function once with the fixed arguments 0, 1, 0, 1, 1 and returns its result.
  // Returns -1 for a null pointer or an exception.
  return zr::guardExport("executeCallback", -1L, [&] { return f == nullptr ? -1L : f(0, 1, 0, 1, 1); });
}

int deviceStartUpdate(ZrDeviceHandle device, const char* path) {
  return zr::guardExport("deviceStartUpdate", -1, [&] {
    auto live = liveDevice(device);
    if (live == nullptr) return -1;
    // A boot update in progress refuses a firmware update with -1, the same code as a dead handle.
    if (live->updateState() == zr::kUpdateBoot) return -1;
    const juce::File file = updateFile(path);
    // -2 means the path names no regular file.
    if (file == juce::File()) return -2;
    // Host-driven builds read and check the file before this returns; self-timed ones start a load
    // thread and report later.
    return live->startFirmwareUpdate(file);
  });
}

int deviceStartBoot(ZrDeviceHandle device, const char* path) {
  return zr::guardExport("deviceStartBoot", -1, [&] {
    auto live = liveDevice(device);
    if (live == nullptr) return -1;
    const juce::File file = updateFile(path);
    if (file == juce::File()) return -2;
    // No check of the update state here; the boot updater decides whether it can start.
    return live->startBootUpdate(file);
  });
}

bool checkDeviceNeedUpdateBoot(ZrDeviceHandle device, const char* path, int modeA, int a1, int a2, int a3, int modeB,
                               int b1, int b2, int b3) {
  return zr::guardExport("checkDeviceNeedUpdateBoot", false, [&] {
    auto live = liveDevice(device);
    if (live == nullptr) return false;
    // The eight ints go in order as two groups of a mode and three numbers. The device stores them
    // as its versions even when the file check then fails.
    return live->checkNeedUpdateBoot(updateFile(path),
                                     {modeA, a1, a2, a3, modeB, b1, b2, b3});
  });
}

}  // extern "C"
