#pragma once
// A host's post function for tests: binds itself through InitDartApiDL and
// keeps a copy of every message posted to it. External bytes are copied and
// released through their finalizer at once, as a host does once it has read
// them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "ZrPortApi.h"

namespace zr::test {

struct PostedElement {
  ZrCObjectType type = ZrCObject_kNull;
  std::int64_t value = 0;              // Int32 and Int64 elements
  std::vector<std::uint8_t> bytes;     // external bytes
  bool hadFinalizer = false;
};

struct PostedMessage {
  ZrPort port = 0;
  std::vector<PostedElement> elements;
};

class PortMessageRecorder {
public:
  // Binds the recorder as the library's post function.
  PortMessageRecorder();
  ~PortMessageRecorder();

  std::vector<PostedMessage> messages() const;
  void clear();
  // Waits until `done` holds for the messages posted so far (checked at
  // every post), for messages posted from other threads; false when `limit`
  // passed first. The limit only keeps a broken test from hanging.
  bool waitFor(const std::function<bool(const std::vector<PostedMessage>&)>& done,
               std::chrono::seconds limit = std::chrono::seconds(600));
  // When false, posts are refused (the post function returns false and
  // takes nothing).
  void setAccepting(bool accepting);

  static ZrApiData table(int major);

private:
  static bool post(ZrPort port, ZrCObject* message);

  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<PostedMessage> messages_;
  bool accepting_ = true;
};

}  // namespace zr::test
