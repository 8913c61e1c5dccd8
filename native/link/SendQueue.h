#pragma once
// A device's queue of outgoing messages: appended to by calling threads,
// drained one chunk per tick by the pump.
//
// Thread safety: every member may be called from any thread; one lock
// serialises them. Callbacks run under that lock and must not call back
// into the queue.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "link/ZrMIDIMessage.h"

namespace zr {

// Send results of a queued message, reported through the device's
// send-result callback.
inline constexpr int SEND_RESULT_RETIRED = 2;   // fully sent and removed from the queue
inline constexpr int SEND_RESULT_REPLACED = 3;  // removed because a newer message supersedes it

class SendQueue {
public:
  // (message id, code, address), code a SEND_RESULT_* value.
  using ResultCallback = std::function<void(std::int32_t id, int code, std::uint32_t address)>;
  // Sends the next chunk of the head; returns a SEND_* code.
  using ChunkSender = std::function<int(ZrMIDIMessage&)>;

  // Gives the message the next id and appends it. A value write first
  // removes the newest queued one it supersedes, found behind the head with
  // only value writes after it (never for exempt addresses, never the head).
  // Returns the id.
  std::int32_t push(ZrMIDIMessage message, const ResultCallback& onResult = {});

  // One pump tick: a head whose last chunk went out is retired (nothing else
  // is sent in that tick); otherwise the head's next chunk is sent. Returns
  // true when the queue is empty afterwards.
  bool pumpOnce(const ChunkSender& send, const ResultCallback& onResult = {});

  // Drops every queued message.
  void clear();

  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // Addresses and ids in queue order, for diagnostics and tests.
  std::vector<std::pair<std::uint32_t, std::int32_t>> contents() const;

private:
  mutable std::mutex lock_;
  std::deque<ZrMIDIMessage> queue_;
  std::int32_t nextMessageId_ = 0;
};

}  // namespace zr
