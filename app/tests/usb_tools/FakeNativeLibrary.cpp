/*
 * Implements the native library's C entry points as plain functions over one global
 * FakeNativeLibrary. Each call is recorded, and answers come from fields the tests set. reset
 * replaces the global object, and lookup maps export names to these functions, optionally hiding
 * some. The post helpers build C-object arrays in the binding's message layout and deliver them
 * through the post function found in the table handed to fakeInit. A handle is live from a
 * non-null connect until a disconnect or a failed presence check, and sends, updates and progress
 * registration return -1 for any handle that is not live.
 */
#include "FakeNativeLibrary.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Every function dereferences this pointer, so reset must run before the first call.
FakeNativeLibrary* fake = nullptr;

bool isLive(ZrDeviceHandle handle) {
  return handle != nullptr && std::ranges::find(fake->liveHandles, handle) != fake->liveHandles.end();
}

extern "C" {

intptr_t fakeInit(const ZrApiData* data) {
  ++fake->initCalls;
  // The call is counted even when refused. The table is kept only when its major version matches,
  // and postRaw relies on it being kept.
  if (data == nullptr || data->major != ZR_PORT_API_MAJOR) return -1;
  fake->api = data;
  return 0;
}

void answer(const std::vector<int>& indices, ZrScanCallback callback) {
  // The callback receives a pointer into a local copy rather than into the fake's own vector. An
  // empty list is passed as null with a count of 0.
  std::vector<int> copy = indices;
  callback(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
}

void fakeScanIn(const char* filter, ZrScanCallback callback) {
  fake->scanFilters.emplace_back(filter);
  answer(fake->inputs, callback);
}

void fakeScanOut(const char* filter, ZrScanCallback callback) {
  fake->scanFilters.emplace_back(filter);
  answer(fake->outputs, callback);
}

ZrDeviceHandle fakeConnect(int in, int out, const char* productId, int64_t receive, int64_t state, int64_t send) {
  fake->connects.push_back({in, out, productId, receive, state, send});
  // A null handle still counts as a connect attempt but never becomes live.
  if (fake->nextHandle != nullptr) fake->liveHandles.push_back(fake->nextHandle);
  return fake->nextHandle;
}

void fakeRegisterSendPort(ZrDeviceHandle handle, int64_t port) { fake->sendPorts.emplace_back(handle, port); }

void fakeDisconnect(ZrDeviceHandle handle) {
  fake->disconnects.push_back(handle);
  std::erase(fake->liveHandles, handle);
}

bool fakeCheck(ZrDeviceHandle handle) {
  fake->presenceChecks.push_back(handle);
  if (!isLive(handle)) return false;
  // An absent handle is dropped, so it stays dead even if `present` is set back to true. Coming
  // back needs a new connect.
  if (!fake->present) std::erase(fake->liveHandles, handle);
  return fake->present;
}

int fakeSend(ZrDeviceHandle handle, uint32_t address, const uint8_t* payload, int length, int type) {
  // The payload is recorded even for a dead handle. Message ids count up from nextMessageId only
  // for live handles.
  fake->sent.push_back({handle, address, std::vector<uint8_t>(payload, payload + length), type});
  return isLive(handle) ? fake->nextMessageId++ : -1;
}

int fakeStartUpdate(ZrDeviceHandle handle, const char*) { return isLive(handle) ? 0 : -1; }

int fakeProcess(ZrDeviceHandle handle, int64_t context) {
  fake->processContexts.emplace_back(handle, context);
  return isLive(handle) ? 0 : -1;
}

// "Compresses" by reversing; refuses an empty input.
int fakeCompress(const uint8_t* in, int length, uint8_t* out) {
  if (length <= 0) return -1;
  // `out` must have room for `length` bytes. The return value is the number of bytes written.
  std::reverse_copy(in, in + length, out);
  return length;
}

// Accepts only what starts with 0x11.
int fakeDecompress(const uint8_t* in, int length, uint8_t* out) {
  if (length <= 0 || in[0] != 0x11) return -1;
  std::memcpy(out, in, static_cast<std::size_t>(length));
  return length;
}

// strcmp needs a non-null path.
const char* fakeNormalWav(const char* path) { return std::strcmp(path, "missing.wav") == 0 ? nullptr : "/cache/Temporary.wav"; }

int fakeNamConvert(ZrDeviceHandle, const char*, const char*, const char*, int64_t, int64_t) { return 8840; }
int fakeNamConvertStop() { return 0; }

}  // extern "C"

// The finalizer for postData's buffer. It matches the new[] used there.
void freeBytes(uint8_t* data, void*) { delete[] data; }

bool postArray(int64_t port, std::vector<ZrCObject> elements) {
  std::vector<ZrCObject*> pointers;
  // These pointers point into `elements`, which is not resized afterwards and lives until postRaw
  // returns.
  for (auto& element : elements) pointers.push_back(&element);
  ZrCObject array{};
  array.type = ZrCObject_kArray;
  array.value.as_array.length = static_cast<intptr_t>(pointers.size());
  array.value.as_array.values = pointers.data();
  return fake->postRaw(port, &array);
}

// Handles travel inside int64 objects as their integer value.
int64_t handleValue(ZrDeviceHandle device) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(device)); }

}  // namespace

FakeNativeLibrary& FakeNativeLibrary::reset() {
  delete fake;
  fake = new FakeNativeLibrary();
  return *fake;
}

FakeNativeLibrary& FakeNativeLibrary::get() { return *fake; }

ZrLibTools::Lookup FakeNativeLibrary::lookup(std::vector<std::string> missing) {
  // Built once and shared by every look-up. Only the set of hidden names differs between calls.
  static const std::map<std::string, void*> functions = {
      {"InitDartApiDL", reinterpret_cast<void*>(&fakeInit)},
      {"scanInDevice", reinterpret_cast<void*>(&fakeScanIn)},
      {"scanOutDevice", reinterpret_cast<void*>(&fakeScanOut)},
      {"connectDevice", reinterpret_cast<void*>(&fakeConnect)},
      {"registerSendPort", reinterpret_cast<void*>(&fakeRegisterSendPort)},
      {"disConnectDevice", reinterpret_cast<void*>(&fakeDisconnect)},
      {"checkDeviceConnecting", reinterpret_cast<void*>(&fakeCheck)},
      {"sendMidiMessage", reinterpret_cast<void*>(&fakeSend)},
      {"deviceStartUpdate", reinterpret_cast<void*>(&fakeStartUpdate)},
      {"deviceProcessCallback", reinterpret_cast<void*>(&fakeProcess)},
      {"toolStartCompress", reinterpret_cast<void*>(&fakeCompress)},
      {"toolStartDecompress", reinterpret_cast<void*>(&fakeDecompress)},
      {"getNormalWav", reinterpret_cast<void*>(&fakeNormalWav)},
      {"namConvertCloData", reinterpret_cast<void*>(&fakeNamConvert)},
      {"namConvertCloStop", reinterpret_cast<void*>(&fakeNamConvertStop)},
  };
  // Hidden names and unknown names both come back null, as an absent export would.
  return [missing = std::move(missing)](const char* name) -> void* {
    if (std::ranges::find(missing, std::string(name)) != missing.end()) return nullptr;
    const auto it = functions.find(name);
    return it != functions.end() ? it->second : nullptr;
  };
}

bool FakeNativeLibrary::postRaw(int64_t port, ZrCObject* message) const {
  // Walks the API table up to the entry whose name is null. `api` must have been set by a
  // successful init.
  for (const ZrApiEntry* entry = api->functions; entry->name != nullptr; ++entry) {
    if (std::strcmp(entry->name, ZR_POST_FUNCTION_NAME) == 0) {
      return reinterpret_cast<ZrPostCObjectFn>(entry->function)(port, message);
    }
  }
  return false;
}

bool FakeNativeLibrary::postState(int64_t port, int64_t context, ZrDeviceHandle device, int32_t state) const {
  return postArray(port, {int32Object(ZR_PORT_SHAPE_STATE), int64Object(context), int64Object(handleValue(device)),
                          int32Object(state)});
}

bool FakeNativeLibrary::postData(int64_t port, int64_t context, ZrDeviceHandle device, uint32_t address,
                                 std::vector<uint8_t> bytes, int32_t type) const {
  // One extra byte so that an empty payload still gets a non-null buffer.
  auto* data = new uint8_t[bytes.size() + 1];
  std::copy(bytes.begin(), bytes.end(), data);
  ZrCObject external{};
  external.type = ZrCObject_kExternalBytes;
  external.value.as_external_bytes.data = data;
  external.value.as_external_bytes.length = static_cast<intptr_t>(bytes.size());
  external.value.as_external_bytes.finalizer = &freeBytes;
  // Address and size are sent as int32, so an address above 0x7FFFFFFF is negative in the message.
  const bool posted = postArray(port, {int32Object(ZR_PORT_SHAPE_DATA), int64Object(context),
                                       int64Object(handleValue(device)), int32Object(static_cast<int32_t>(address)),
                                       external, int32Object(static_cast<int32_t>(bytes.size())), int32Object(type)});
  // If the post fails, nothing takes the buffer or its finalizer, so it is freed here.
  if (!posted) delete[] data;
  return posted;
}

bool FakeNativeLibrary::postProcess(int64_t port, int64_t context, ZrDeviceHandle device, int32_t a, int32_t b,
                                    int32_t c, int32_t d) const {
  // Progress carries four int32 values after the shape, context and handle.
  return postArray(port, {int32Object(ZR_PORT_SHAPE_PROCESS), int64Object(context), int64Object(handleValue(device)),
                          int32Object(a), int32Object(b), int32Object(c), int32Object(d)});
}
