#pragma once
// Paths handed to the C interface by a host: absolute, or relative to the
// process's working folder.
//
// Thread safety: callable from any thread.

#include <juce_core/juce_core.h>

namespace zr {

// The file a host's UTF-8 path names; a relative path is taken from the
// working folder (JUCE's File wants absolute paths).
juce::File fileFromUserPath(const juce::String& path);

// The file a path of the C interface names, or none (juce::File()) when the
// path is null, empty or not UTF-8: the interface's paths are UTF-8, and
// bytes that are not are refused rather than guessed at.
juce::File fileFromHostPath(const char* path);

}  // namespace zr
