/*
 * Cuts a fuzz input into F7-terminated messages, optionally led by a delay byte, and aborts the
 * process when a target's check fails; timedMessages builds on splitMessages.
 */
#include "fuzz/FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace zr::fuzz {

namespace {
constexpr std::uint8_t kEnd = 0xF7;
}

std::vector<Input> splitMessages(Input bytes) {
  std::vector<Input> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != kEnd) continue;
    // The segment keeps its F7, so bytes 01 F7 02 give [01 F7] and then [02].
    out.push_back(bytes.subspan(start, i + 1 - start));
    start = i + 1;
  }
  if (start < bytes.size()) out.push_back(bytes.subspan(start));
  return out;
}

std::vector<TimedMessage> timedMessages(Input bytes, int msPerStep) {
  std::vector<TimedMessage> out;
  for (const Input segment : splitMessages(bytes)) {
    if (segment.empty()) continue;
    // The first byte scales the delay, so byte 3 with 10 ms per step waits 30 ms; a one-byte
    // segment carries an empty message.
    out.push_back({segment[0] * msPerStep, segment.subspan(1)});
  }
  return out;
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz target invariant broken: %s\n", what);
  std::abort();
}

}  // namespace zr::fuzz
