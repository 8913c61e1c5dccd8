#pragma once
// Builds preset block lists for tests and benchmarks, block by block, with
// the layout the device uses: 4 bytes, length L (4 + payload), id (type in
// bits 16-23), payload.

#include <cstdint>
#include <string>
#include <vector>

#include "model/ZrPresetDimensions.h"

namespace zr::test {

using Bytes = std::vector<uint8_t>;

Bytes int32le(int64_t value);
Bytes int16le(int value);
Bytes float32le(float value);
// `text` zero-padded (or cut) to `size` bytes.
Bytes textField(const std::string& text, std::size_t size);
Bytes concat(std::initializer_list<Bytes> parts);

class PresetBlockListBuilder {
 public:
  // A block of `type` around `payload`.
  PresetBlockListBuilder& block(int type, const Bytes& payload);
  // A block whose length field says `length`, whatever follows.
  PresetBlockListBuilder& blockWithLength(int type, int64_t length, const Bytes& payload);
  PresetBlockListBuilder& raw(const Bytes& bytes);
  Bytes bytes() const { return bytes_; }

  static Bytes headerPayload(const ZrPresetDimensions& d);
  // Name, style and the unused fields of the information block.
  static Bytes infoPayload(const std::string& name, const std::string& style);

  // A complete list: header, then one block of each of the eight other
  // types that are read (and a type 6 block, skipped), all laid out with
  // `d` (E at least 1). Each block's content is described where it is built.
  // `algorithms` replaces the first slots' algorithm ids, `name` the name.
  static Bytes complete(const ZrPresetDimensions& d = {}, const std::vector<int>& algorithms = {},
                        const std::string& name = "Clean Tone");

 private:
  Bytes bytes_;
};

}  // namespace zr::test
