#pragma once
// The one conversion of bytes from outside the library into text: a path
// or a text through the C interface, an environment variable, a MIDI port's
// name, a file's contents quoted in a message or a log line.
//
// JUCE's UTF-8 readers trust their input: a lead byte without its
// continuation bytes, a stray continuation byte or a NUL inside the length
// given makes String::fromUTF8 count one length and copy another. So every
// outside byte string is checked here first: each byte that does not start
// a well-formed sequence (overlong forms, surrogates and code points past
// U+10FFFF included) becomes U+FFFD, and so does NUL, which would end the
// text early. What comes out is valid UTF-8 that JUCE reads as it is.
//
// Thread safety: pure functions.

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace zr {

// `bytes` as valid UTF-8, each ill-formed byte and each NUL as U+FFFD.
std::string checkedUtf8(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 without NUL (checkedUtf8 would keep
// it as it is).
bool isCheckedUtf8(std::string_view bytes);

// The text of outside bytes, through checkedUtf8; a null pointer is empty.
juce::String textFromOutside(std::string_view bytes);
juce::String textFromOutside(const char* bytes);

}  // namespace zr
