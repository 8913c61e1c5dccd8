/*
 * Keeps the host's post function in one process-wide atomic. bind sets it from the host's
 * name-to-function table, and every post reads it, so binding and posting may happen on different
 * threads.
 */
#include "link/ZrPortBinding.h"

#include "link/ZrFileLog.h"

#include <atomic>
#include <cstring>

namespace zr {

namespace {

std::atomic<ZrPostCObjectFn> postFunction{nullptr};

}  // namespace

std::intptr_t ZrPortBinding::bind(const ZrApiData* data) {
  ZrFileLog::instance().Log("InitDartApiDL");
  if (data == nullptr || data->major != ZR_PORT_API_MAJOR) return -1;
  ZrPostCObjectFn found = nullptr;
  // A null function list or an entry with a null name ends the search; the first entry with a
  // matching name wins.
  for (const ZrApiEntry* entry = data->functions; entry != nullptr && entry->name != nullptr; ++entry) {
    if (std::strcmp(entry->name, ZR_POST_FUNCTION_NAME) == 0) {
      found = reinterpret_cast<ZrPostCObjectFn>(entry->function);
      break;
    }
  }
  // Stored even when nothing matched, so binding a table without the post function clears an
  // earlier binding.
  postFunction = found;
  return 0;
}

bool ZrPortBinding::isBound() { return postFunction.load() != nullptr; }

bool ZrPortBinding::post(ZrPort port, ZrCObject* message) {
  const ZrPostCObjectFn fn = postFunction.load();
  if (fn == nullptr) {
    ZrFileLog::instance().Log("post dropped: InitDartApiDL bound no post function");
    return false;
  }
  return fn(port, message);
}

void ZrPortBinding::unbindForTesting() { postFunction = nullptr; }

}  // namespace zr
