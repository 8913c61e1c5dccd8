/*
 * Looks each library function up through the injected look-up on its first call, caches the
 * address in the slot array, and forwards each wrapper's arguments to it unchanged. All wrappers
 * go through one template. It maps a slot to its export name in kExportNames and casts the address
 * to the type of the function that ZrUSBTools.h declares. A look-up that finds nothing throws and
 * leaves the slot null, so the next call looks again.
 */
#include "common/usb_tools/lib_tools.h"

#include <string>

#include "common/usb_tools/ProcessSymbols.h"

// Must list the names in the order of the Slot enum: function() indexes this array by slot, so a
// swapped name would call one export with another's signature.
const std::array<const char*, 15> ZrLibTools::kExportNames = {
    "InitDartApiDL",   "scanInDevice",      "scanOutDevice",         "connectDevice",     "registerSendPort",
    "disConnectDevice", "checkDeviceConnecting", "sendMidiMessage", "deviceStartUpdate", "deviceProcessCallback",
    "toolStartCompress", "toolStartDecompress", "getNormalWav",      "namConvertCloData",
    "namConvertCloStop",
};

ZrLibTools::ZrLibTools(Lookup lookup) : lookup_(std::move(lookup)) {}

// Searches only symbols already loaded in the process; no library is opened by path.
ZrLibTools::Lookup ZrLibTools::processLookup() { return [](const char* name) { return findProcessSymbol(name); }; }

template <class Fn>
Fn ZrLibTools::function(Slot slot) {
  // A reference into the cache, so the address found below is stored for every later call through
  // this slot.
  void*& address = resolved_[slot];
  if (address == nullptr) {
    const char* name = kExportNames[slot];
    // An empty Lookup counts as "not found" instead of being called, which would throw
    // std::bad_function_call.
    address = lookup_ ? lookup_(name) : nullptr;
    if (address == nullptr) {
      throw ZrMissingExportError(std::string("The native library's function \"") + name +
                                 "\" is not loaded in this process");
    }
  }
  // Only a non-null address reaches here, so the cast never yields a null function pointer.
  return reinterpret_cast<Fn>(address);
}

intptr_t ZrLibTools::initDartApiDL(const ZrApiData* data) {
  return function<decltype(&::InitDartApiDL)>(kInitDartApiDL)(data);
}

void ZrLibTools::scanInDevice(const char* name, ZrScanCallback callback) {
  function<decltype(&::scanInDevice)>(kScanInDevice)(name, callback);
}

void ZrLibTools::scanOutDevice(const char* name, ZrScanCallback callback) {
  function<decltype(&::scanOutDevice)>(kScanOutDevice)(name, callback);
}

ZrDeviceHandle ZrLibTools::connectDevice(int in, int out, const char* productId, int64_t receive, int64_t state,
                                         int64_t send) {
  return function<decltype(&::connectDevice)>(kConnectDevice)(in, out, productId, receive, state, send);
}

void ZrLibTools::registerSendPort(ZrDeviceHandle handle, int64_t port) {
  function<decltype(&::registerSendPort)>(kRegisterSendPort)(handle, port);
}

void ZrLibTools::disConnectDevice(ZrDeviceHandle handle) {
  function<decltype(&::disConnectDevice)>(kDisConnectDevice)(handle);
}

bool ZrLibTools::checkDeviceConnecting(ZrDeviceHandle handle) {
  return function<decltype(&::checkDeviceConnecting)>(kCheckDeviceConnecting)(handle);
}

int ZrLibTools::sendMidiMessage(ZrDeviceHandle handle, uint32_t address, const uint8_t* data, int length, int kind) {
  return function<decltype(&::sendMidiMessage)>(kSendMidiMessage)(handle, address, data, length, kind);
}

int ZrLibTools::deviceStartUpdate(ZrDeviceHandle handle, const char* path) {
  return function<decltype(&::deviceStartUpdate)>(kDeviceStartUpdate)(handle, path);
}

// Bound to the export "deviceProcessCallback", not to a name matching this method's.
int ZrLibTools::setMidiProcess(ZrDeviceHandle handle, int64_t context) {
  return function<decltype(&::deviceProcessCallback)>(kDeviceProcessCallback)(handle, context);
}

int ZrLibTools::toolStartCompress(const uint8_t* in, int length, uint8_t* out) {
  return function<decltype(&::toolStartCompress)>(kToolStartCompress)(in, length, out);
}

int ZrLibTools::toolStartDecompress(const uint8_t* in, int length, uint8_t* out) {
  return function<decltype(&::toolStartDecompress)>(kToolStartDecompress)(in, length, out);
}

// Shares the slot with getNormalWavFunction(), so both resolve once and throw the same error.
const char* ZrLibTools::getNormalWav(const char* path) { return getNormalWavFunction()(path); }

ZrLibTools::GetNormalWavFn ZrLibTools::getNormalWavFunction() {
  return function<decltype(&::getNormalWav)>(kGetNormalWav);
}

int ZrLibTools::namConvertCloData(ZrDeviceHandle handle, const char* p1, const char* p2, const char* p3,
                                  int64_t buffer, int64_t lengthCell) {
  return function<decltype(&::namConvertCloData)>(kNamConvertCloData)(handle, p1, p2, p3, buffer, lengthCell);
}

int ZrLibTools::namConvertCloStop() { return function<decltype(&::namConvertCloStop)>(kNamConvertCloStop)(); }
