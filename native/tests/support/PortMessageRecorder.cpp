/*
 * Serves as the host's post function. The constructor stores the recorder in a process-wide atomic
 * pointer and registers an API table whose post entry is the static post. post copies each array
 * message element by element under the mutex, appends it and wakes any waitFor. The destructor
 * unbinds the port binding and clears the pointer, so a later post is refused. Only the newest
 * recorder receives posts.
 */
#include "PortMessageRecorder.h"

#include <atomic>

#include "ZrUSBTools.h"
#include "link/ZrPortBinding.h"

namespace zr::test {

namespace {

// The registered post is a plain static function with no object, so it finds its recorder through
// this pointer.
std::atomic<PortMessageRecorder*> current{nullptr};

// A null pair ends the list, and the post entry sits between another name and that end marker.
const ZrApiEntry kEntries[] = {
    {"Zr_SomethingElse", nullptr},
    {ZR_POST_FUNCTION_NAME, nullptr},  // filled in by table()
    {nullptr, nullptr},
};

}  // namespace

PortMessageRecorder::PortMessageRecorder() {
  current = this;
  const ZrApiData data = table(ZR_PORT_API_MAJOR);
  InitDartApiDL(&data);
}

PortMessageRecorder::~PortMessageRecorder() {
  ZrPortBinding::unbindForTesting();
  current = nullptr;
}

ZrApiData PortMessageRecorder::table(int major) {
  // The array is static so the entries pointer returned inside ZrApiData stays valid after table
  // returns. The function pointer is refreshed on each call.
  static ZrApiEntry entries[3] = {kEntries[0], kEntries[1], kEntries[2]};
  entries[1].function = reinterpret_cast<void (*)(void)>(&PortMessageRecorder::post);
  return ZrApiData{major, 0, entries};
}

std::vector<PostedMessage> PortMessageRecorder::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void PortMessageRecorder::clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

bool PortMessageRecorder::waitFor(const std::function<bool(const std::vector<PostedMessage>&)>& done,
                                  std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  // wait_for checks the predicate before sleeping and again after each notify from post. It
  // returns false only if the predicate still fails when the limit runs out.
  return posted_.wait_for(lock, limit, [&] { return done(messages_); });
}

void PortMessageRecorder::setAccepting(bool accepting) {
  std::lock_guard lock(mutex_);
  accepting_ = accepting;
}

bool PortMessageRecorder::post(ZrPort port, ZrCObject* message) {
  PortMessageRecorder* self = current.load();
  // A missing recorder, a null message or anything but an array is refused before the lock is
  // taken.
  if (self == nullptr || message == nullptr || message->type != ZrCObject_kArray) return false;
  std::lock_guard lock(self->mutex_);
  if (!self->accepting_) return false;
  PostedMessage copy;
  copy.port = port;
  for (intptr_t i = 0; i < message->value.as_array.length; ++i) {
    const ZrCObject* e = message->value.as_array.values[i];
    PostedElement element;
    element.type = e->type;
    if (e->type == ZrCObject_kInt32) element.value = e->value.as_int32;
    if (e->type == ZrCObject_kInt64) element.value = e->value.as_int64;
    if (e->type == ZrCObject_kExternalBytes) {
      const auto& x = e->value.as_external_bytes;
      element.bytes.assign(x.data, x.data + x.length);
      element.hadFinalizer = x.finalizer != nullptr;
      // The finalizer runs only after the bytes have been copied, since it may release the data.
      if (x.finalizer != nullptr) x.finalizer(x.data, x.peer);
    }
    copy.elements.push_back(std::move(element));
  }
  self->messages_.push_back(std::move(copy));
  self->posted_.notify_all();
  return true;
}

}  // namespace zr::test
