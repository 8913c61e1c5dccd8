#pragma once
// Ways the fuzz targets cut their input into what the code under test takes.
// Pure functions; callable from any thread.

#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace zr::fuzz {

// The input cut after every F7 (the end of a SysEx message); the rest after
// the last F7 is a message of its own.
std::vector<Input> splitMessages(Input bytes);

// Segments of the form <delay byte> <message up to and including F7>: how
// long the scheduler runs before each message arrives.
struct TimedMessage {
  int delayMs = 0;
  Input message;
};
std::vector<TimedMessage> timedMessages(Input bytes, int msPerStep);

// Aborts the process (a finding for the fuzzer) when `condition` fails.
void require(bool condition, const char* what);

}  // namespace zr::fuzz
