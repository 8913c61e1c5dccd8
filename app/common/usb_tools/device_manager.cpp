/*
 * Wraps the native library behind DeviceManager, and every library call goes through tools(),
 * which binds the library on first use. Callbacks are not handed to the library as functions: each
 * is stored in a shared table under a fresh integer context, and the library gets only the
 * numbers. Replies posted as arrays come back through the port from openDevicePort to
 * handleNativeMessage, which finds the callback by context and checks the array's shape before
 * calling it. A Registration owns a set of contexts and erases them when destroyed or overwritten,
 * so later messages for them are dropped, while scan answers arrive synchronously through a
 * thread-local pointer.
 */
#include "common/usb_tools/device_manager.h"

#include <QDebug>

#include "runtime/Instance.h"
#include "runtime/MessagePorts.h"
#include "runtime/PortMessage.h"

using Callback = std::variant<DeviceManager::ReceiveCallback, DeviceManager::StateCallback,
                              DeviceManager::SendResultCallback, DeviceManager::ProcessCallback>;

// Shared by the manager, each port handler and every Registration; registrations hold it weakly,
// so they can outlive the manager.
struct DeviceManager::Registration::Table {
  std::map<int64_t, Callback> callbacks;
  // Starts at 1 and only grows, so a released context is never handed out again, and a late
  // message for it finds nothing.
  int64_t nextContext = 1;
};

namespace {

// The scan being answered on this thread: the library calls back inside the
// scan call, through a plain function that carries no context.
thread_local const DeviceManager::ScanCallback* activeScan = nullptr;

// An answer with no active scan is ignored, and a null or empty index list becomes an empty span.
void onScanAnswered(int* indices, int count) {
  if (activeScan == nullptr || !*activeScan) return;
  if (indices == nullptr || count <= 0) {
    (*activeScan)({});
    return;
  }
  (*activeScan)(std::span<const int>(indices, static_cast<std::size_t>(count)));
}

class ScopedScan {
 public:
  // Saving the previous pointer lets a scan started inside another scan's callback restore the
  // outer one on exit.
  explicit ScopedScan(const DeviceManager::ScanCallback& callback) : previous_(activeScan) { activeScan = &callback; }
  ~ScopedScan() { activeScan = previous_; }
  ScopedScan(const ScopedScan&) = delete;
  ScopedScan& operator=(const ScopedScan&) = delete;

 private:
  const DeviceManager::ScanCallback* previous_;
};

bool integersFrom(const zr::PortMessage& message, std::size_t first, std::size_t count) {
  // Every caller checks the message size first, so indices first through first + count - 1 stay
  // within the array.
  for (std::size_t i = first; i < first + count; ++i) {
    if (!message[i].isInteger()) return false;
  }
  return true;
}

// Keeps the low 32 bits of the posted integer.
int32_t int32Of(const zr::PortMessage& element) { return static_cast<int32_t>(element.integer()); }

}  // namespace

DeviceManager::Registration::Registration(std::weak_ptr<Table> table, std::vector<int64_t> contexts)
    : table_(std::move(table)), contexts_(std::move(contexts)) {}

DeviceManager::Registration::~Registration() { release(); }

DeviceManager::Registration::Registration(Registration&& other) noexcept
    : table_(std::move(other.table_)), contexts_(std::move(other.contexts_)) {
  // Clearing the source's ids keeps its destructor from erasing contexts that now belong here.
  other.contexts_.clear();
}

DeviceManager::Registration& DeviceManager::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    // The contexts held before are released first, so assigning a new registration drops the old
    // callbacks.
    release();
    table_ = std::move(other.table_);
    contexts_ = std::move(other.contexts_);
    other.contexts_.clear();
  }
  return *this;
}

void DeviceManager::Registration::release() {
  // If the table has already gone with its manager, there is nothing to erase.
  if (auto table = table_.lock()) {
    for (const int64_t context : contexts_) table->callbacks.erase(context);
  }
  contexts_.clear();
  table_.reset();
}

DeviceManager::DeviceManager(zr::Instance& instance)
    : DeviceManager(instance, std::make_shared<ZrLibTools>(ZrLibTools::processLookup())) {}

DeviceManager::DeviceManager(zr::Instance& instance, std::shared_ptr<ZrLibTools> tools)
    : instance_(instance), tools_(std::move(tools)), table_(std::make_shared<Registration::Table>()) {}

DeviceManager::~DeviceManager() = default;

// The binding is made on the instance's first device call, not with the
// manager: the program brings the library into the process only after its
// window's first frame, and the device watch's first call comes later.
ZrLibTools& DeviceManager::tools() {
  // bound_ is set whatever the bind returned, so binding is attempted once per manager.
  if (!bound_) {
    // -1 means the library accepted no post function: it will post nothing,
    // and the device watch still works without replies.
    tools_->initDartApiDL(zr::MessagePorts::apiData());
    bound_ = true;
  }
  return *tools_;
}

int64_t DeviceManager::openDevicePort() {
  // The handler captures the table by shared pointer, so lookups keep working for as long as the
  // port holds the handler.
  return instance_.ports().open([table = table_](const zr::PortMessage& message) { handleNativeMessage(table, message); });
}

void DeviceManager::scanInDevice(const ScanCallback& callback) {
  // The library answers inside this call; ScopedScan points onScanAnswered at callback only for
  // this call's duration.
  ScopedScan scan(callback);
  tools().scanInDevice(kProductName, &onScanAnswered);
}

void DeviceManager::scanOutDevice(const ScanCallback& callback) {
  ScopedScan scan(callback);
  tools().scanOutDevice(kProductName, &onScanAnswered);
}

int64_t DeviceManager::addContext(Callback callback) {
  // Example: on a fresh table, the first connect gets contexts 1, 2 and 3 for receive, state and
  // send result.
  const int64_t context = table_->nextContext++;
  table_->callbacks.emplace(context, std::move(callback));
  return context;
}

ZrDeviceHandle DeviceManager::connectDevice(int inIndex, int outIndex, int64_t receivePort, DeviceCallbacks callbacks,
                                            Registration& registration) {
  const int64_t receive = addContext(std::move(callbacks.receive));
  const int64_t state = addContext(std::move(callbacks.state));
  const int64_t send = addContext(std::move(callbacks.sendResult));
  // The ids are taken before the call because the library needs them to post replies.
  Registration contexts(table_, {receive, state, send});
  const ZrDeviceHandle handle = tools().connectDevice(inIndex, outIndex, kProductId, receive, state, send);
  if (handle == nullptr) return nullptr;  // `contexts` releases the three ids
  // The reply port is bound to the handle only after a successful connect; moving into the
  // caller's registration then releases whatever that registration held before.
  registerSendPort(handle, receivePort);
  registration = std::move(contexts);
  return handle;
}

void DeviceManager::registerSendPort(ZrDeviceHandle handle, int64_t nativePort) {
  tools().registerSendPort(handle, nativePort);
}

int DeviceManager::setDeviceProcess(ZrDeviceHandle handle, ProcessCallback progress, Registration& registration) {
  const int64_t context = addContext(std::move(progress));
  // Assigning releases any progress context the caller's registration held, so setting progress
  // again replaces the previous callback.
  registration = Registration(table_, {context});
  return tools().setMidiProcess(handle, context);
}

int DeviceManager::sendMidiMessage(ZrDeviceHandle handle, uint32_t address, const uint8_t* data, int length, int kind) {
  return tools().sendMidiMessage(handle, address, data, length, kind);
}

void DeviceManager::disconnectDevice(ZrDeviceHandle handle) { tools().disConnectDevice(handle); }

bool DeviceManager::checkDeviceConnecting(ZrDeviceHandle handle) { return tools().checkDeviceConnecting(handle); }

int DeviceManager::deviceStartUpdateFirmware(ZrDeviceHandle handle, const QString& path) {
  // The UTF-8 copy lives until the call returns, which the pointer passed to the library needs.
  const QByteArray utf8 = path.toUtf8();
  return tools().deviceStartUpdate(handle, utf8.constData());
}

int DeviceManager::toolStartCompress(const uint8_t* in, int length, uint8_t* out) {
  return tools().toolStartCompress(in, length, out);
}

int DeviceManager::toolStartDeCompress(const uint8_t* in, int length, uint8_t* out) {
  return tools().toolStartDecompress(in, length, out);
}

QString DeviceManager::getNormalWav(const QString& path) { return normalWavConverter()(path); }

std::function<QString(const QString&)> DeviceManager::normalWavConverter() {
  // The native function is fetched once, when the converter is made. Each call passes the path as
  // UTF-8 and reads back the returned text, giving an empty string when the result is null.
  return [convert = tools().getNormalWavFunction()](const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    const char* converted = convert(utf8.constData());
    return converted != nullptr ? QString::fromUtf8(converted) : QString();
  };
}

int DeviceManager::namConvertCloData(ZrDeviceHandle handle, const QString& p1, const QString& p2, const QString& p3,
                                     int64_t buffer, int64_t lengthCell) {
  const QByteArray a = p1.toUtf8();
  const QByteArray b = p2.toUtf8();
  const QByteArray c = p3.toUtf8();
  // The three UTF-8 temporaries live until the call returns.
  return tools().namConvertCloData(handle, a.constData(), b.constData(), c.constData(), buffer, lengthCell);
}

int DeviceManager::namConvertCloStop() { return tools().namConvertCloStop(); }

// Counts the live contexts; a device connected through connectDevice and setDeviceProcess holds
// four of them.
std::size_t DeviceManager::contextCount() const { return table_->callbacks.size(); }

void DeviceManager::handleNativeMessage(const std::shared_ptr<Registration::Table>& table,
                                        const zr::PortMessage& message) {
  // Every posted message is an array whose first two elements are integers: the shape and the
  // callback context. Anything else is ignored.
  if (message.type() != zr::PortMessage::Type::Array || message.size() < 2) return;
  if (!message[0].isInteger() || !message[1].isInteger()) return;
  const int64_t shape = message[0].integer();
  const auto found = table->callbacks.find(message[1].integer());
  // An unknown context is one that was released or never registered; its message is logged and
  // dropped.
  if (found == table->callbacks.end()) {
    qInfo() << "dropped a device message with an unknown callback context";
    return;
  }
  // A copy: the callback may release its own registration.
  const Callback callback = found->second;

  // Each shape expects its own callback kind, a fixed size and integer elements, and any mismatch
  // drops the message without logging.
  if (shape == ZR_PORT_SHAPE_STATE) {
    const auto* state = std::get_if<StateCallback>(&callback);
    // The state message is shape, context, a 64-bit integer and the state, four elements in all.
    if (state == nullptr || message.size() != 4 || !integersFrom(message, 2, 2)) return;
    (*state)(static_cast<uint64_t>(message[2].integer()), int32Of(message[3]));
  } else if (shape == ZR_PORT_SHAPE_DATA) {
    const auto* receive = std::get_if<ReceiveCallback>(&callback);
    // The data message is shape, context, a 64-bit integer, the address, the byte buffer, its
    // length and one more integer; only index 4 is not an integer.
    if (receive == nullptr || message.size() != 7 || !integersFrom(message, 2, 2) || !integersFrom(message, 5, 2)) {
      return;
    }
    const auto bytes = message[4].bytes();
    const int64_t length = message[5].integer();
    // The buffer must be external bytes holding at least length bytes, and only the first length
    // bytes are passed on: length 3 of a 10-byte buffer gives a 3-byte span.
    if (message[4].type() != zr::PortMessage::Type::ExternalBytes || length < 0 ||
        static_cast<uint64_t>(length) > bytes.size()) {
      return;
    }
    (*receive)(static_cast<uint64_t>(message[2].integer()), static_cast<uint32_t>(message[3].integer()),
               bytes.first(static_cast<std::size_t>(length)), int32Of(message[6]));
  } else if (shape == ZR_PORT_SHAPE_PROCESS) {
    const auto* process = std::get_if<ProcessCallback>(&callback);
    // The process message is shape, context, a 64-bit integer and four integers, each narrowed to
    // 32 bits.
    if (process == nullptr || message.size() != 7 || !integersFrom(message, 2, 5)) return;
    (*process)(static_cast<uint64_t>(message[2].integer()), int32Of(message[3]), int32Of(message[4]),
               int32Of(message[5]), int32Of(message[6]));
  }
}
