// Clone capture part of the C interface: start a capture into memory or into
// a file, and stop it. The capture itself runs on the capture thread.

#include <cstdint>

#include "ZrUSBTools.h"
#include "audio/CloneBlock.h"
#include "audio/USBNamConvertThread.h"
#include "link/UserPath.h"
#include "link/ZrDeviceHandles.h"
#include "link/ZrExportGuard.h"
#include "link/ZrFileLog.h"
#include "link/ZrFlavour.h"

namespace {

// A successful start returns the clone block size; every refusal returns -1.
constexpr int kStarted = static_cast<int>(zr::kCloneBlockSize);
constexpr int kRefused = -1;


void logRefusal(const char* name, const char* why) {
  zr::ZrFileLog::instance().Log(juce::String("[NAM] ") + name + " refused: " + why);
}

// Checks the arguments and fills the request's addressing and paths; false,
// with the reason logged, when the start must be refused.
bool prepare(const char* name, ZrDeviceHandle device, const char* inputWavPath, const char* outputWavPath,
             const char* namPath, zr::CaptureRequest& request) {
  // A null or non-UTF-8 path maps to an empty juce::File, and any one of the three such paths
  // refuses the start.
  const juce::File inputWav = zr::fileFromHostPath(inputWavPath);
  const juce::File outputWav = zr::fileFromHostPath(outputWavPath);
  const juce::File model = zr::fileFromHostPath(namPath);
  if (inputWav == juce::File() || outputWav == juce::File() || model == juce::File()) {
    logRefusal(name, "a path is missing or not UTF-8");
    return false;
  }
  // A null device is accepted: the request keeps its default addressing, and only a non-null
  // handle must resolve to a connected device.
  if (device != nullptr) {
    const auto live = zr::liveDevice(device);
    if (live == nullptr) {
      logRefusal(name, "the device is not connected");
      return false;
    }
    request.port = live->sendPort();
    request.context = live->processContext();
    request.device = zr::tokenOf(device);
  }
  request.inputWavPath = inputWav.getFullPathName();
  request.outputWavPath = outputWav.getFullPathName();
  request.namPath = model.getFullPathName();
  request.variant = zr::CaptureVariant::of(zr::ZrFlavour::current());
  return true;
}

}  // namespace

extern "C" {

int namConvertCloData(ZrDeviceHandle device, const char* inputWavPath, const char* outputWavPath,
                      const char* namPath, int64_t resultBuffer, int64_t lengthOut) {
  // guardExport returns kRefused when the body cannot complete.
  return zr::guardExport("namConvertCloData", kRefused, [&] {
    zr::CaptureRequest request;
    if (!prepare("namConvertCloData", device, inputWavPath, outputWavPath, namPath, request)) return kRefused;
    // The caller passes the buffer as an integer address; 0 is refused before the capture thread
    // is asked to start.
    if (resultBuffer == 0) {
      logRefusal("namConvertCloData", "no result buffer");
      return kRefused;
    }
    request.resultBuffer = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(resultBuffer));
    // lengthOut is stored as a raw address, not read here.
    request.lengthOutAddress = lengthOut;
    // Type 0 captures into the caller's buffer; namConvertClo uses type 1 for a file.
    request.convertType = 0;
    if (!zr::USBNamConvertThread::instance().start(std::move(request))) {
      logRefusal("namConvertCloData", "a capture is running");
      return kRefused;
    }
    return kStarted;
  });
}

int namConvertClo(ZrDeviceHandle device, const char* inputWavPath, const char* outputWavPath, const char* namPath,
                  const char* cloneFilePath) {
  return zr::guardExport("namConvertClo", kRefused, [&] {
    zr::ZrFileLog::instance().Log("namConvertClo");
    zr::CaptureRequest request;
    if (!prepare("namConvertClo", device, inputWavPath, outputWavPath, namPath, request)) return kRefused;
    const juce::File cloneFile = zr::fileFromHostPath(cloneFilePath);
    if (cloneFile == juce::File()) {
      logRefusal("namConvertClo", "a path is missing or not UTF-8");
      return kRefused;
    }
    request.cloneFilePath = cloneFile.getFullPathName();
    request.convertType = 1;
    // The second argument is a cleanup that deletes an existing clone file at that path.
    const bool started = zr::USBNamConvertThread::instance().start(std::move(request), [&] {
      if (cloneFile.existsAsFile()) cloneFile.deleteFile();
    });
    if (!started) {
      logRefusal("namConvertClo", "a capture is running");
      return kRefused;
    }
    zr::ZrFileLog::instance().Log("startThread");
    return kStarted;
  });
}

int namConvertCloStop(void) {
  // Gives 1 when the capture thread reports a stop and 0 otherwise, and also 0 when guardExport
  // falls back.
  return zr::guardExport("namConvertCloStop", 0, [] { return zr::USBNamConvertThread::instance().stop() ? 1 : 0; });
}

}  // extern "C"
