/*
 * Packs device events into arrays of ZrCObject values and posts them to a port through
 * ZrPortBinding::post. Each post*Message function fills a fixed-size element array whose first
 * element is the shape code. postArray then wraps pointers to those elements in one array object.
 * The make*Poster functions return device callbacks that capture a context and read the device's
 * send port at the moment of each call. A data reply's byte buffer passes to the receiver, through
 * an external-bytes finalizer, only when the post succeeds.
 */
#include "link/ZrPortMessages.h"

#include "link/ZrFileLog.h"
#include "link/ZrPortBinding.h"

#include <juce_core/juce_core.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace zr {

namespace {

// Finalizer for the external bytes of a data reply. It uses delete[] because the buffer comes out
// of a std::unique_ptr<std::uint8_t[]>. The peer argument is ignored, and the message sets it to
// nullptr.
void releaseReplyBytes(std::uint8_t* data, void* /*peer*/) { delete[] data; }

template <std::size_t N>
bool postArray(ZrPort port, std::array<ZrCObject, N>& elements) {
  // The message points into this function's stack arrays, so it is valid only for the duration of
  // the post call.
  std::array<ZrCObject*, N> pointers{};
  for (std::size_t i = 0; i < N; ++i) pointers[i] = &elements[i];
  ZrCObject message{};
  message.type = ZrCObject_kArray;
  // N is the element count fixed by each caller: 4 for state, 7 for data and process.
  message.value.as_array.length = static_cast<intptr_t>(N);
  message.value.as_array.values = pointers.data();
  return ZrPortBinding::post(port, &message);
}

}  // namespace

bool postStateMessage(ZrPort port, std::int64_t context, std::uint64_t device, std::int32_t state) {
  // Element order must match the state layout in the header, with the shape code first.
  std::array<ZrCObject, 4> elements = {int32Object(ZR_PORT_SHAPE_STATE), int64Object(context),
                                       int64Object(static_cast<std::int64_t>(device)), int32Object(state)};
  return postArray(port, elements);
}

bool postDataMessage(ZrPort port, std::int64_t context, std::uint64_t device, std::int32_t address,
                     std::unique_ptr<std::uint8_t[]> bytes, std::int32_t length, std::int32_t type) {
  ZrCObject reply{};
  reply.type = ZrCObject_kExternalBytes;
  reply.value.as_external_bytes.data = bytes.get();
  reply.value.as_external_bytes.length = length;
  // No peer is needed, since the finalizer frees the buffer from the data pointer alone.
  reply.value.as_external_bytes.peer = nullptr;
  reply.value.as_external_bytes.finalizer = &releaseReplyBytes;
  std::array<ZrCObject, 7> elements = {int32Object(ZR_PORT_SHAPE_DATA),
                                       int64Object(context),
                                       int64Object(static_cast<std::int64_t>(device)),
                                       int32Object(address),
                                       reply,
                                       int32Object(length),
                                       int32Object(type)};
  const bool posted = postArray(port, elements);
  // If the post fails, `bytes` still owns the buffer and frees it when this function returns, so
  // it is never freed twice.
  if (posted) bytes.release();  // the receiver's finalizer frees them now
  return posted;
}

bool postProcessMessage(ZrPort port, std::int64_t context, std::uint64_t device, std::int32_t a, std::int32_t b,
                        std::int32_t c, std::int32_t d) {
  std::array<ZrCObject, 7> elements = {int32Object(ZR_PORT_SHAPE_PROCESS),
                                       int64Object(context),
                                       int64Object(static_cast<std::int64_t>(device)),
                                       int32Object(a),
                                       int32Object(b),
                                       int32Object(c),
                                       int32Object(d)};
  return postArray(port, elements);
}

ZrMIDIDevice::StateCallback makeStatePoster(std::int64_t context) {
  return [context](ZrMIDIDevice& device, std::int32_t state) {
    // A context of 0 turns state messages off. The data and process posters have no such check.
    if (context == 0) return;
    // The port is read on every call, so a port registered after the callback was made is still
    // used.
    const ZrPort port = device.sendPort();
    if (port == 0) return;
    postStateMessage(port, context, device.handle(), state);
  };
}

ZrMIDIDevice::DataCallback makeDataPoster(std::int64_t context) {
  return [context](ZrMIDIDevice& device, std::int32_t address, std::unique_ptr<std::uint8_t[]> bytes,
                   std::int32_t length, std::int32_t type) {
    const ZrPort port = device.sendPort();
    if (port == 0) return;
    // Wall-clock milliseconds since the epoch, printed to stdout before each data post.
    const auto nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    std::printf("\n%lld\n", static_cast<long long>(nowMs.count()));
    // Logs the buffer address in hex before ownership moves away in the next statement.
    ZrFileLog::instance().Log("post reply bytes 0x" +
                              juce::String::toHexString(static_cast<juce::int64>(reinterpret_cast<intptr_t>(bytes.get()))));
    // The result is ignored. On failure postDataMessage has already freed the bytes.
    postDataMessage(port, context, device.handle(), address, std::move(bytes), length, type);
  };
}

ZrMIDIDevice::ProcessCallback makeProcessPoster(std::int64_t context) {
  return [context](ZrMIDIDevice& device, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const ZrPort port = device.sendPort();
    if (port == 0) return;
    postProcessMessage(port, context, device.handle(), a, b, c, d);
  };
}

}  // namespace zr
