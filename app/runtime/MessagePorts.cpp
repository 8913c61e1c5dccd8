#include "runtime/MessagePorts.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "runtime/TaskQueue.h"

namespace zr {

namespace {

struct PortEntry {
  TaskQueue* queue;               // the owner's queue; valid while the entry is listed
  MessagePorts::Handler handler;  // GUI thread only
  bool open = true;               // GUI thread only
};

struct PortTable {
  std::mutex mutex;
  std::unordered_map<ZrPort, std::shared_ptr<PortEntry>> ports;
  std::atomic<ZrPort> lastId{0};
};

// Never destroyed: the native library stops its devices, which may post
// until they have stopped, in its own static destructors, and those may run
// after this file's.
PortTable& portTable() {
  static PortTable* const table = new PortTable;
  return *table;
}

bool postCObject(ZrPort port, ZrCObject* message) { return MessagePorts::post(port, message); }

const ZrApiEntry kApiEntries[] = {
    {ZR_POST_FUNCTION_NAME, reinterpret_cast<void (*)(void)>(&postCObject)},
    {nullptr, nullptr},
};

const ZrApiData kApiData = {ZR_PORT_API_MAJOR, ZR_PORT_API_MINOR, kApiEntries};

}  // namespace

MessagePorts::MessagePorts(TaskQueue& queue) : queue_(queue) {}

MessagePorts::~MessagePorts() { closeAll(); }

ZrPort MessagePorts::open(Handler handler) {
  PortTable& table = portTable();
  const ZrPort id = ++table.lastId;
  auto entry = std::make_shared<PortEntry>();
  entry->queue = &queue_;
  entry->handler = std::move(handler);
  {
    std::lock_guard lock(table.mutex);
    table.ports.emplace(id, std::move(entry));
  }
  owned_.insert(id);
  return id;
}

void MessagePorts::close(ZrPort port) {
  if (owned_.erase(port) == 0) return;
  std::shared_ptr<PortEntry> entry;
  PortTable& table = portTable();
  {
    std::lock_guard lock(table.mutex);
    auto it = table.ports.find(port);
    if (it == table.ports.end()) return;
    entry = std::move(it->second);
    table.ports.erase(it);
  }
  entry->open = false;
  // Released outside the lock: a handler's captures may post again.
  entry->handler = nullptr;
}

void MessagePorts::closeAll() {
  while (!owned_.empty()) close(*owned_.begin());
}

bool MessagePorts::isOpen(ZrPort port) const { return owned_.count(port) > 0; }

bool MessagePorts::post(ZrPort port, ZrCObject* message) {
  if (port == 0 || message == nullptr) return false;
  std::optional<PortMessage> copy = PortMessage::copyOf(*message);
  if (!copy) return false;
  auto shared = std::make_shared<PortMessage>(std::move(*copy));

  PortTable& table = portTable();
  std::lock_guard lock(table.mutex);
  auto it = table.ports.find(port);
  if (it == table.ports.end()) {
    shared->releaseOwnership();
    return false;
  }
  std::shared_ptr<PortEntry> entry = it->second;
  // The table lock is held while queueing, so the owner cannot close the port
  // and free its queue in between.
  const bool queued = entry->queue->post([entry, shared] {
    if (entry->open && entry->handler) {
      // Held by a copy: the handler may close its own port.
      const MessagePorts::Handler handler = entry->handler;
      handler(*shared);
    }
  });
  if (!queued) {
    shared->releaseOwnership();
    return false;
  }
  return true;
}

const ZrApiData* MessagePorts::apiData() { return &kApiData; }

}  // namespace zr
