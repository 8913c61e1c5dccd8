/*
 * Encodes test bytes in little-endian order and assembles preset block lists from them. The
 * integer, float and text helpers produce field bytes that concat joins. block and blockWithLength
 * wrap a payload in a twelve-byte head (the 0x5A5A5A5A marker, the length and the id) and append
 * it through raw, which also takes arbitrary bytes for malformed lists. complete sizes each
 * block's payload from a set of dimensions and chains the block calls in a fixed order before
 * returning the bytes.
 */
#include "PresetBlockListBuilder.h"

#include <bit>

namespace zr::test {

// Takes a 64-bit value so both negative numbers and unsigned words like the marker fit. The cast
// to uint32_t wraps, so -1 becomes FF FF FF FF and 0x5A5A5A5A becomes 5A 5A 5A 5A.
Bytes int32le(int64_t value) {
  const auto v = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// The lowest byte comes first: 80 gives 50 00 and 300 gives 2C 01.
Bytes int16le(int value) {
  const auto v = static_cast<uint16_t>(value);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// The float's bit pattern goes out as a 32-bit integer, so 1.0F gives 00 00 80 3F.
Bytes float32le(float value) { return int32le(std::bit_cast<uint32_t>(value)); }

// Text longer than size is cut with no zero byte left, which is how the tests build a name without
// a terminator.
Bytes textField(const std::string& text, std::size_t size) {
  Bytes out(text.begin(), text.end());
  out.resize(size, 0);
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

PresetBlockListBuilder& PresetBlockListBuilder::block(int type, const Bytes& payload) {
  // The length counts the id word and the payload, so a six-byte payload gets a length of 10.
  return blockWithLength(type, static_cast<int64_t>(payload.size()) + 4, payload);
}

PresetBlockListBuilder& PresetBlockListBuilder::blockWithLength(int type, int64_t length, const Bytes& payload) {
  // The id puts the type in bits 16-23 and 1 in the low half. Type 4 gives 0x00040001, written as
  // 01 00 04 00.
  return raw(
      concat({int32le(0x5A5A5A5A), int32le(length), int32le(static_cast<int64_t>(type) << 16 | 0x0001), payload}));
}

// Appends without any check, so callers can build truncated or otherwise malformed lists.
PresetBlockListBuilder& PresetBlockListBuilder::raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Seven bytes, each count cut to one byte. The fourth is a zero byte with no count of its own.
Bytes PresetBlockListBuilder::headerPayload(const ZrPresetDimensions& d) {
  return {static_cast<uint8_t>(d.presetFsCount),   static_cast<uint8_t>(d.presetFsABCount),
          static_cast<uint8_t>(d.presetSlotCount), 0x00,
          static_cast<uint8_t>(d.presetCtrlCount), static_cast<uint8_t>(d.presetSceneCount),
          static_cast<uint8_t>(d.presetParamCount)};
}

// A 4-byte 77, then the 17-byte name, filler fields of 20 and 50 bytes, and the 10-byte style: 101
// bytes in all.
Bytes PresetBlockListBuilder::infoPayload(const std::string& name, const std::string& style) {
  return concat(
      {int32le(77), textField(name, 17), textField("Author", 20), textField("A note", 50), textField(style, 10)});
}

Bytes PresetBlockListBuilder::complete(const ZrPresetDimensions& d, const std::vector<int>& algorithms,
                                       const std::string& name) {
  const auto a = static_cast<std::size_t>(d.presetFsCount);
  const auto b = static_cast<std::size_t>(d.presetFsABCount);
  const auto c = static_cast<std::size_t>(d.presetSlotCount);
  const auto dd = static_cast<std::size_t>(d.presetCtrlCount);
  const auto e = static_cast<std::size_t>(d.presetSceneCount);
  const auto f = static_cast<std::size_t>(d.presetParamCount);

  // Footswitches: tap i, hold 10 + i, combo -1 (0xFF).
  Bytes fs;
  // Tap and hold bytes for each footswitch, then one 0xFF per AB footswitch. With the default
  // dimensions that is 7 + 7 + 3 = 17 bytes.
  for (std::size_t i = 0; i < a; ++i) fs.push_back(static_cast<uint8_t>(i));
  for (std::size_t i = 0; i < a; ++i) fs.push_back(static_cast<uint8_t>(10 + i));
  fs.insert(fs.end(), b, 0xFF);

  // Chain: position p holds slot p (the last position empty), slot s has
  // module s, algorithm 0x100 + s, state s % 2; the added slot is 2.
  Bytes chain;
  // The chain is position bytes, module bytes, a 4-byte algorithm per slot, state bytes and the
  // added-slot byte. For twelve slots that is 12 + 12 + 48 + 12 + 1 = 85 bytes.
  for (std::size_t p = 0; p < c; ++p) chain.push_back(p + 1 == c ? 0xFF : static_cast<uint8_t>(p));
  for (std::size_t s = 0; s < c; ++s) chain.push_back(static_cast<uint8_t>(s));
  for (std::size_t s = 0; s < c; ++s) {
    // An entry of algorithms overrides the default for the slot it covers. Slot 11 otherwise gets
    // 0x10B.
    chain = concat({chain, int32le(s < algorithms.size() ? algorithms[s] : static_cast<int64_t>(0x100 + s))});
  }
  for (std::size_t s = 0; s < c; ++s) chain.push_back(static_cast<uint8_t>(s % 2));
  chain.push_back(2);

  // Parameters: element i is i / 4; all slots on; volume 80, tempo 120.
  Bytes parameters;
  // The parameter block is E * C * F floats, then E * C state bytes, volume and tempo each as an
  // int16 padded to 2 * E bytes, and 2 * E bytes of 9. With E = 1, C = 12 and F = 16 that is 768 +
  // 12 + 2 + 2 + 2 = 786 bytes. Because 2 * e - 2 is unsigned, e must be at least 1.
  for (std::size_t i = 0; i < e * c * f; ++i) parameters = concat({parameters, float32le(static_cast<float>(i) / 4)});
  parameters.insert(parameters.end(), e * c, 1);
  parameters =
      concat({parameters, int16le(80), Bytes(2 * e - 2, 0), int16le(120), Bytes(2 * e - 2, 0), Bytes(2 * e, 9)});

  // Expression: mode 1; targets 0..8 and effects -1; minimum -1.0 (the
  // device's FF FF FF FF) and 0.5; maximum 100.0.
  Bytes exp{1};
  // The expression block is a mode byte, nine target bytes, nine 0xFF effect bytes, then nine
  // minimums and nine maximums of four bytes each: 1 + 9 + 9 + 36 + 36 = 91 bytes. Even minimums
  // are the integer -1 and odd ones the float 0.5.
  for (int i = 0; i < 9; ++i) exp.push_back(static_cast<uint8_t>(i));
  exp.insert(exp.end(), 9, 0xFF);
  for (int i = 0; i < 9; ++i) exp = concat({exp, i % 2 == 0 ? int32le(-1) : float32le(0.5F)});
  for (int i = 0; i < 9; ++i) exp = concat({exp, float32le(100.0F)});

  // CTRL: LEDs 200 (a raw byte), targets d * C + s = s % 3.
  Bytes ctrl(dd, 200);
  // i % c is the slot, so switch 2 and slot 4 of twelve get 4 % 3. With five switches the block is
  // 5 + 60 = 65 bytes.
  for (std::size_t i = 0; i < dd * c; ++i) ctrl.push_back(static_cast<uint8_t>(i % c % 3));

  // The blocks are appended in this order, with the skipped type 6 between types 4 and 5. The knob
  // block pairs three object bytes with three parameter bytes, and type 9 carries a float and an
  // integer, eight bytes in all.
  return PresetBlockListBuilder()
      .block(0, headerPayload(d))
      .block(1, infoPayload(name, "Rock"))
      .block(2, {0, 1, 0xFF, 2, 3, 0xFF})
      .block(3, fs)
      .block(4, chain)
      .block(6, {1, 2, 3})
      .block(5, parameters)
      .block(7, exp)
      .block(8, ctrl)
      .block(9, concat({float32le(1.5F), int32le(7)}))
      .bytes();
}

}  // namespace zr::test
