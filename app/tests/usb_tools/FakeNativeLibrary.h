#pragma once
// A stand-in for the native library's 15 functions, for tests of the
// binding and the device watch. The library's functions are plain C
// functions without context, so the fake is one static object that each
// test resets.

#include <cstdint>
#include <string>
#include <vector>

#include "ZrUSBTools.h"
#include "common/usb_tools/lib_tools.h"

struct FakeNativeLibrary {
  struct Connect {
    int in;
    int out;
    std::string productId;
    int64_t receive;
    int64_t state;
    int64_t send;
  };
  struct Sent {
    ZrDeviceHandle handle;
    uint32_t address;
    std::vector<uint8_t> payload;
    int kind;
  };

  // What the scans report (the product name they were asked for is kept).
  std::vector<int> inputs;
  std::vector<int> outputs;
  std::vector<std::string> scanFilters;

  // connectDevice's answer; null makes it refuse.
  ZrDeviceHandle nextHandle = reinterpret_cast<ZrDeviceHandle>(uintptr_t{0x51});
  bool present = true;

  const ZrApiData* api = nullptr;
  int initCalls = 0;
  std::vector<Connect> connects;
  std::vector<std::pair<ZrDeviceHandle, int64_t>> sendPorts;
  std::vector<std::pair<ZrDeviceHandle, int64_t>> processContexts;
  std::vector<ZrDeviceHandle> presenceChecks;
  std::vector<ZrDeviceHandle> disconnects;
  std::vector<Sent> sent;
  std::vector<ZrDeviceHandle> liveHandles;
  int nextMessageId = 1;

  static FakeNativeLibrary& reset();
  static FakeNativeLibrary& get();
  // A look-up that finds the fake's functions, except those named in `missing`.
  static ZrLibTools::Lookup lookup(std::vector<std::string> missing = {});

  // Posts as the library would, through the table given to InitDartApiDL.
  bool postState(int64_t port, int64_t context, ZrDeviceHandle device, int32_t state) const;
  bool postData(int64_t port, int64_t context, ZrDeviceHandle device, uint32_t address,
                std::vector<uint8_t> bytes, int32_t type) const;
  bool postProcess(int64_t port, int64_t context, ZrDeviceHandle device, int32_t a, int32_t b, int32_t c,
                   int32_t d) const;
  bool postRaw(int64_t port, ZrCObject* message) const;
};
