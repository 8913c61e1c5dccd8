#include "link/SendQueue.h"

namespace zr {

std::int32_t SendQueue::push(ZrMIDIMessage message, const ResultCallback& onResult) {
  std::lock_guard guard(lock_);
  // Only messages behind the head can be replaced: the head may be half sent.
  if (queue_.size() >= 2 && message.setsValue && !isDeduplicationExempt(message.address)) {
    for (std::size_t i = queue_.size() - 1; i >= 1; --i) {
      const ZrMIDIMessage& older = queue_[i];
      if (message.supersedes(older)) {
        if (onResult) onResult(older.messageId, SEND_RESULT_REPLACED, older.address);
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
      // The older write is not moved past anything but other value writes:
      // a save, a preset move or a read in between would store, re-address
      // or report the state without it.
      if (!older.setsValue) break;
    }
  }
  message.messageId = nextMessageId_++;
  const std::int32_t id = message.messageId;
  queue_.push_back(std::move(message));
  return id;
}

bool SendQueue::pumpOnce(const ChunkSender& send, const ResultCallback& onResult) {
  std::lock_guard guard(lock_);
  if (!queue_.empty()) {
    ZrMIDIMessage& head = queue_.front();
    if (head.sendState == 2) {
      if (onResult) onResult(head.messageId, SEND_RESULT_RETIRED, head.address);
      queue_.pop_front();
    } else {
      send(head);
    }
  }
  return queue_.empty();
}

void SendQueue::clear() {
  std::lock_guard guard(lock_);
  queue_.clear();
}

std::size_t SendQueue::size() const {
  std::lock_guard guard(lock_);
  return queue_.size();
}

std::vector<std::pair<std::uint32_t, std::int32_t>> SendQueue::contents() const {
  std::lock_guard guard(lock_);
  std::vector<std::pair<std::uint32_t, std::int32_t>> out;
  for (const auto& m : queue_) out.emplace_back(m.address, m.messageId);
  return out;
}

}  // namespace zr
