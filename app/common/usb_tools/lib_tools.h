#pragma once
// The application's binding to the native device library ZrUSBTools: the 15
// functions it uses, looked up by name among the symbols already loaded in
// the process (never by path), each once, at its first use.
//
// A function missing from the process throws ZrMissingExportError naming it,
// at the first call that needs it; the other functions keep working (the
// device link does not need the audio conversion, for example).
//
// Tests give their own look-up (a fake library); the program uses
// inProcess().
//
// Threads: one binding belongs to one instance and is used on its GUI
// thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "ZrUSBTools.h"


class ZrMissingExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZrLibTools {
 public:
  // Address of the named function, or null when it is not there.
  using Lookup = std::function<void*(const char* name)>;

  explicit ZrLibTools(Lookup lookup);
  // Looks the functions up in the running process.
  static Lookup processLookup();

  intptr_t initDartApiDL(const ZrApiData* data);
  void scanInDevice(const char* name, ZrScanCallback callback);
  void scanOutDevice(const char* name, ZrScanCallback callback);
  ZrDeviceHandle connectDevice(int in, int out, const char* productId, int64_t receive, int64_t state, int64_t send);
  void registerSendPort(ZrDeviceHandle handle, int64_t port);
  void disConnectDevice(ZrDeviceHandle handle);
  bool checkDeviceConnecting(ZrDeviceHandle handle);
  int sendMidiMessage(ZrDeviceHandle handle, uint32_t address, const uint8_t* data, int length, int kind);
  int deviceStartUpdate(ZrDeviceHandle handle, const char* path);
  int setMidiProcess(ZrDeviceHandle handle, int64_t context);
  int toolStartCompress(const uint8_t* in, int length, uint8_t* out);
  int toolStartDecompress(const uint8_t* in, int length, uint8_t* out);
  const char* getNormalWav(const char* path);
  // The function itself, to be called on a worker thread (the library's
  // getNormalWav may be called from any thread); throws as the call would.
  using GetNormalWavFn = const char* (*)(const char*);
  GetNormalWavFn getNormalWavFunction();
  int namConvertCloData(ZrDeviceHandle handle, const char* p1, const char* p2, const char* p3, int64_t buffer,
                        int64_t lengthCell);
  int namConvertCloStop();

  // The names, in the order of the slots below.
  static const std::array<const char*, 15> kExportNames;

 private:
  enum Slot {
    kInitDartApiDL,
    kScanInDevice,
    kScanOutDevice,
    kConnectDevice,
    kRegisterSendPort,
    kDisConnectDevice,
    kCheckDeviceConnecting,
    kSendMidiMessage,
    kDeviceStartUpdate,
    kDeviceProcessCallback,
    kToolStartCompress,
    kToolStartDecompress,
    kGetNormalWav,
    kNamConvertCloData,
    kNamConvertCloStop,
  };

  template <class Fn>
  Fn function(Slot slot);

  Lookup lookup_;
  std::array<void*, 15> resolved_{};
};
