/*
 * Validates outside byte strings as UTF-8, scanning from the start. sequenceAt gives the length of
 * the well-formed sequence at a position, or 0. checkedUtf8 copies good sequences and puts
 * kReplacement in place of each rejected byte. isCheckedUtf8 stops at the first rejected byte, and
 * textFromOutside hands the checked bytes to JUCE.
 */
#include "link/Utf8Text.h"

#include <cstdint>

namespace zr {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, or 0 when the byte there
// starts none (the ranges of the Unicode standard's table of well-formed
// UTF-8 byte sequences).
std::size_t sequenceAt(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[at + k]); };
  const std::size_t left = bytes.size() - at;
  const std::uint8_t lead = byte(0);
  if (lead == 0x00) return 0;
  if (lead < 0x80) return 1;
  // Tests k < left first, so a sequence cut short by the end of the string yields 0 without
  // reading past it.
  const auto inRange = [&](std::size_t k, std::uint8_t low, std::uint8_t high) {
    return k < left && byte(k) >= low && byte(k) <= high;
  };
  // Leads 0xC0 and 0xC1 are excluded because they could only give overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) return inRange(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    return inRange(1, low, high) && inRange(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong form
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    return inRange(1, low, high) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
  }
  // Reached by the leads 0x80 to 0xC1 and 0xF5 to 0xFF.
  return 0;
}

}  // namespace

std::string checkedUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequenceAt(bytes, at);
    if (length == 0) {
      out += kReplacement;
      // Only one byte is skipped, so E0 80 80 becomes three replacements: E0 fails on its second
      // byte, then each 80 fails as a lead.
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

bool isCheckedUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequenceAt(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

juce::String textFromOutside(std::string_view bytes) {
  if (bytes.empty()) return {};
  const std::string checked = checkedUtf8(bytes);
  return juce::String::fromUTF8(checked.data(), static_cast<int>(checked.size()));
}

juce::String textFromOutside(const char* bytes) {
  return bytes == nullptr ? juce::String() : textFromOutside(std::string_view(bytes));
}

}  // namespace zr
