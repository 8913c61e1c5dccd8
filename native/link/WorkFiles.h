#pragma once
// Working files of one process in the cache folder. Two copies of the
// program may run at once, so each names its own "work-<process id>-<name>"
// and removes them when it is done with them. The first use of the cache
// folder in a process (link/CacheFolder.h) removes what others left: the
// working files of processes that no longer run (they crashed), and any
// older than kLeftWorkFileAge (a process id since taken by another program).
//
// Thread safety: callable from any thread. Nothing here logs: the log's own
// start reaches the cache folder first.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zr {

// No working file is used for this long: one that is older was left behind.
inline constexpr std::int64_t kLeftWorkFileAgeHours = 24;

// This process's id, as the library's working files carry it.
std::int64_t currentProcessId();

// Whether a process with this id runs (any user's).
bool processRuns(std::int64_t id);

// "work-<this process's id>-<name>".
juce::String workFileName(const juce::String& name);

// Removes this process's working files in `folder` whose name, after
// "work-<id>-", starts with `namePrefix`.
void removeOwnWorkFiles(const juce::File& folder, const juce::String& namePrefix);

// Removes the working files left in `folder` (above), and the working files
// from before they were named per process (the capture's "<rate>.wav", such
// as "48000.wav", and the converted IR's "Temporary.wav") once they are older
// than kLeftWorkFileAge. Only plain files
// with those names: never a symlink or what it names, nothing else.
void removeLeftWorkFiles(const juce::File& folder);

}  // namespace zr
