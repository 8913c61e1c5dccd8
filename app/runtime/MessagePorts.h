#pragma once
// Message ports of one instance, and the post function that native threads
// call to reach them.
//
// A port is a non-zero 64-bit id, never reused in the process, owned by the
// instance that opened it. post() copies the message before it returns and
// queues its delivery as a task on the owner's queue: messages to one port
// arrive in the order they were posted, on the GUI thread, never inside
// post(). A message for a port that is closed before its turn is dropped and
// the external bytes it carried are finalised. Closing the instance closes its
// ports.
//
// post() is the ZrPostCObjectFn listed in apiData(), the table handed to the
// native library's InitDartApiDL. The table of open ports behind it is the one
// process-wide structure of the runtime layer: a plain C function pointer
// carries no context, so routing by port id needs it. It lives until the
// process ends, so that the library may post until it has stopped.
//
// Threads: post() and apiData() from any thread; everything else on the GUI
// thread. Handlers run on the GUI thread.

#include <functional>
#include <set>

#include "ZrPortApi.h"
#include "runtime/PortMessage.h"

namespace zr {

class TaskQueue;

class MessagePorts {
 public:
  using Handler = std::function<void(const PortMessage&)>;

  explicit MessagePorts(TaskQueue& queue);
  ~MessagePorts();
  MessagePorts(const MessagePorts&) = delete;
  MessagePorts& operator=(const MessagePorts&) = delete;

  // Opens a port whose messages go to `handler`.
  ZrPort open(Handler handler);
  // Closes one of this instance's ports; its undelivered messages are dropped.
  void close(ZrPort port);
  void closeAll();
  bool isOpen(ZrPort port) const;

  // The post function. Returns false, leaving the message and its external
  // bytes with the sender, when the port is not open or the message is
  // malformed.
  static bool post(ZrPort port, ZrCObject* message);

  // The table for InitDartApiDL: major version ZR_PORT_API_MAJOR, the post
  // function under ZR_POST_FUNCTION_NAME, ended by a null name.
  static const ZrApiData* apiData();

 private:
  TaskQueue& queue_;
  std::set<ZrPort> owned_;
};

}  // namespace zr
