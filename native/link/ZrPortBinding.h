#pragma once
// The host's message-posting function, bound from the table the host hands
// to InitDartApiDL. Only the post function is used.
//
// Thread safety: every function may be called from any thread.

#include "ZrPortApi.h"

#include <cstdint>

namespace zr {

class ZrPortBinding {
public:
  // 0 when the table's major version is ZR_PORT_API_MAJOR: the post function
  // is then taken from the table (unset when the table does not list it).
  // -1 for a null table or another major version; nothing changes then.
  static std::intptr_t bind(const ZrApiData* data);

  static bool isBound();

  // Hands `message` to the host. False, with a log entry, when no post
  // function is bound; false when the host refused it.
  static bool post(ZrPort port, ZrCObject* message);

  // Forgets the bound function (tests only).
  static void unbindForTesting();
};

}  // namespace zr
