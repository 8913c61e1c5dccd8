#pragma once
// Device message encoding: a payload described as an ordered map of typed
// fields becomes little-endian bytes.
//
// Field rules (the first that matches applies):
//   "int" with an integer   `length` bytes, lowest first; from the ninth
//                           byte on each byte repeats the sign
//   "string" with a text    the UTF-8 bytes cut after, or zero-padded up to,
//                           `length` bytes
//   "charArray"             `length` entries: the list's numbers (floating
//                           ones truncated toward zero, low 8 bits kept),
//                           then zeros
//   "float"                 4 bytes of IEEE-754 single precision
//   "int8Array"             ceil(length / 1) elements of 1 byte
//   "int16Array"            ceil(length / 2) elements of 2 bytes
//   "intArray"              ceil(length / 4) elements of 4 bytes
//   "floatArray"            ceil(length / 4) single-precision elements
//   anything else           nothing (an "int" holding no integer, a "string"
//                           holding no text and unknown type names add no
//                           bytes)
// A list shorter than its element count, an element of the wrong kind, a
// "float" or "charArray" field holding the wrong kind of value are the
// builder's mistakes: encoding throws ZrEncodingError naming the field.
//
// Threads: stateless; any thread.

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/usb_tools/ZrMapDataEle.h"

// Kinds of device message.
inline constexpr int MSG_KIND_REQUEST = 0x11;
inline constexpr int MSG_KIND_WRITE = 0x12;

enum class ZrMIDIMessageState { init };

// "ZrMIDIMessageState.init"
QString toString(ZrMIDIMessageState state);

class ZrEncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZrMessageManager {
 public:
  static ZrMessageManager& sharedInstance();

  // The payload of `fields`, in insertion order.
  std::vector<uint8_t> makeDataList(const ZrFieldMap& fields) const;

  // `count` bytes of `value`, lowest first; bytes beyond the eighth repeat
  // the sign.
  static std::vector<uint8_t> coverIntToList(int64_t value, int count);
  // The 4 bytes of `value` rounded to single precision, lowest first.
  static std::vector<uint8_t> coverFloatTocharList(double value);
};
