#pragma once
// The native library's per-user working folder ("ZrCache"): the log file,
// the converted WAV and the capture's working files live there.
//
// Thread safety: callable from any thread.

#include <juce_core/juce_core.h>

namespace zr {

// The cache folder's path, created (mode 0700) when missing. Empty when the
// folder cannot be used: it is a symlink, not a folder, owned by another
// user, or cannot be created. Follows $XDG_CACHE_HOME (absolute paths only),
// else ~/.cache. On Windows: the user's local application-data folder, which
// only that user may write (a folder shared by all users would let the first
// user's log and working WAV block everyone else's). The first call in a
// process that finds the folder removes the working files left there by
// processes that ended (link/WorkFiles.h).
juce::String getCacheDicPath();

// The same folder for the model converter.
juce::String getNamCacheDicPath();

}  // namespace zr
