/*
 * Holds a preset as one byte list of blocks, each a 12-byte head followed by its payload, and
 * builds, checks, reads and edits that list in place. Every accessor re-parses the whole list with
 * blocksOf and uses the first block of the requested type. A list that does not parse therefore
 * shows no payloads: reads fall back to zeros, defaults or nullopt, and setters return false.
 * factory writes a fresh list with appendBlock, in the layout blocksOf reads.
 */
#include "virtual/VirtualPreset.h"

#include "virtual/VirtualModuleDefaults.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zr::virt {

namespace {

constexpr std::size_t kBlockHead = 12;  // not interpreted, length, id
constexpr int kLastBlockType = 9;

struct BlockView {
  int type = 0;
  std::size_t payloadOffset = 0;
  std::size_t payloadLength = 0;
};

// Every block of a well-formed list; none when the list is not one.
std::optional<std::vector<BlockView>> blocksOf(std::span<const std::uint8_t> bytes) {
  std::vector<BlockView> blocks;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < kBlockHead) return std::nullopt;
    // The length field counts the 4-byte id plus the payload. Length 10 means a 6-byte payload,
    // and the next block starts 18 bytes further on.
    const std::int32_t length = readLe32(bytes, at + 4);
    const std::int32_t id = readLe32(bytes, at + 8);
    const std::size_t left = bytes.size() - at - kBlockHead;
    // A length below 4, negative ones included, or a payload running past the end rejects the
    // whole list, not only this block.
    if (length < 4 || static_cast<std::size_t>(length - 4) > left) return std::nullopt;
    // The type is bits 16 to 23 of the id; a type above kLastBlockType also rejects the list.
    const int type = (id >> 16) & 0xFF;
    if (type > kLastBlockType) return std::nullopt;
    blocks.push_back({type, at + kBlockHead, static_cast<std::size_t>(length - 4)});
    at += kBlockHead + static_cast<std::size_t>(length - 4);
  }
  return blocks;
}

// Writes the head blocksOf expects: a zero first word, the payload size plus 4, and the type
// shifted into bits 16 and up.
void appendBlock(Bytes& out, int type, const Bytes& payload) {
  appendLe(out, 0, 4);
  appendLe(out, static_cast<std::int64_t>(payload.size()) + 4, 4);
  appendLe(out, static_cast<std::int64_t>(type) << 16, 4);
  out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

VirtualPreset VirtualPreset::factory(const std::string& name) {
  constexpr int kEmptyModules = 3;  // DYN, FREQ, WAH
  std::vector<FactoryModule> modules;
  for (int m = 0; m < kEmptyModules; ++m) modules.push_back({m, 0, moduleDefaults(m, 0, PresetDimensions{}.paramCount)});
  return factory(name, {}, modules);
}

VirtualPreset VirtualPreset::factory(const std::string& name, const std::string& style,
                                     const std::vector<FactoryModule>& modules) {
  const PresetDimensions d;
  const auto C = static_cast<std::size_t>(d.slotCount);
  // Modules beyond the slot count are dropped. Every block size below follows a default
  // PresetDimensions.
  const std::size_t used = std::min(modules.size(), C);
  Bytes list;
  appendBlock(list, kHeaderBlock, Bytes(std::begin(kDeviceHeader), std::end(kDeviceHeader)));

  // The info payload opens with four zero bytes before the name field.
  Bytes info(4, 0);
  const Bytes nameBytes = textField(name, kNameLength);
  info.insert(info.end(), nameBytes.begin(), nameBytes.end());
  info.resize(kStyleOffset, 0);  // the untaken texts stay empty
  const Bytes styleBytes = textField(style, kStyleLength);
  info.insert(info.end(), styleBytes.begin(), styleBytes.end());
  appendBlock(list, kInfoBlock, info);

  appendBlock(list, kKnobBlock, Bytes{0xFF, 0xFF, 0xFF, 0, 0, 0});
  appendBlock(list, kFootswitchBlock, Bytes(static_cast<std::size_t>(2 * d.fsCount + d.fsPairCount), 0));

  // Module i sits in slot i at chain position i.
  Bytes chain;
  // The chain holds C position bytes naming the slot at each position, C module bytes, C 32-bit
  // algorithms, C state bytes, then one trailing byte. With three modules and five slots, the
  // positions read 00 01 02 FF FF.
  for (std::size_t p = 0; p < C; ++p) chain.push_back(p < used ? static_cast<std::uint8_t>(p) : 0xFF);
  for (std::size_t s = 0; s < C; ++s) chain.push_back(s < used ? static_cast<std::uint8_t>(modules[s].module) : 0xFF);
  for (std::size_t s = 0; s < C; ++s) appendLe(chain, s < used ? modules[s].algorithm : 0, 4);
  Bytes states;
  for (std::size_t s = 0; s < C; ++s) states.push_back(s < used ? 1 : 0);
  chain.insert(chain.end(), states.begin(), states.end());
  chain.push_back(0xFF);  // no module just added
  appendBlock(list, kChainBlock, chain);

  constexpr int kFactoryVolume = 50;
  constexpr int kFactoryTempo = 120;
  Bytes scene;
  // Every scene gets the same slot values: sceneCount × slotCount × paramCount floats, zero for
  // unused slots and for indices past a module's value vector.
  for (int e = 0; e < d.sceneCount; ++e) {
    for (std::size_t s = 0; s < C; ++s) {
      for (std::size_t k = 0; k < static_cast<std::size_t>(d.paramCount); ++k) {
        const bool has = s < used && k < modules[s].values.size();
        appendFloat(scene, has ? modules[s].values[k] : 0.0F);
      }
    }
  }
  // One state byte per slot follows the floats, then a 16-bit volume and a 16-bit tempo per scene,
  // then two zero bytes per scene.
  scene.insert(scene.end(), states.begin(), states.end());
  for (int e = 0; e < d.sceneCount; ++e) appendLe(scene, kFactoryVolume, 2);
  for (int e = 0; e < d.sceneCount; ++e) appendLe(scene, kFactoryTempo, 2);
  scene.resize(scene.size() + 2 * static_cast<std::size_t>(d.sceneCount), 0);
  appendBlock(list, kSceneBlock, scene);

  // The expression block holds one zero byte, two 0xFF bytes per entry, then one 0.0 float per
  // entry and one 100.0 float per entry.
  Bytes expression{0};
  for (int i = 0; i < 2 * kExpressionEntries; ++i) expression.push_back(0xFF);  // no targets
  for (int i = 0; i < kExpressionEntries; ++i) appendFloat(expression, 0.0F);
  for (int i = 0; i < kExpressionEntries; ++i) appendFloat(expression, 100.0F);
  appendBlock(list, kExpressionBlock, expression);

  // The control block is ctrlCount bytes plus one byte per control and slot, all zero.
  appendBlock(list, kCtrlBlock, Bytes(static_cast<std::size_t>(d.ctrlCount + d.ctrlCount * d.slotCount), 0));

  Bytes version;
  appendFloat(version, 1.0F);
  appendLe(version, 1, 4);
  appendBlock(list, kVersionBlock, version);
  return VirtualPreset(std::move(list));
}

std::optional<VirtualPreset> VirtualPreset::fromBytes(std::span<const std::uint8_t> bytes) {
  // An empty list parses as zero blocks, so it is refused here explicitly; accepted bytes are
  // copied into the preset.
  if (bytes.empty() || !blocksOf(bytes)) return std::nullopt;
  return VirtualPreset(Bytes(bytes.begin(), bytes.end()));
}

PresetDimensions VirtualPreset::dimensions() const {
  PresetDimensions d;
  const auto header = payload(kHeaderBlock);
  // A missing or short header block leaves the default dimensions. Header byte 3 is skipped.
  if (header.size() < 7) return d;
  d.fsCount = header[0];
  d.fsPairCount = header[1];
  d.slotCount = header[2];
  d.ctrlCount = header[4];
  d.sceneCount = header[5];
  d.paramCount = header[6];
  return d;
}

// The span looks straight into bytes_, and that is how the setters edit the preset. A list that no
// longer parses gives an empty span.
std::span<std::uint8_t> VirtualPreset::payload(int type) {
  const auto blocks = blocksOf(bytes_);
  if (!blocks) return {};
  for (const BlockView& block : *blocks) {
    if (block.type == type) return std::span<std::uint8_t>(bytes_).subspan(block.payloadOffset, block.payloadLength);
  }
  return {};
}

std::span<const std::uint8_t> VirtualPreset::payload(int type) const {
  // Reuses the mutable lookup; the span handed back is read-only.
  return const_cast<VirtualPreset*>(this)->payload(type);
}

Bytes VirtualPreset::nameField() const {
  const auto info = payload(kInfoBlock);
  if (info.size() < kNameOffset + kNameLength) return Bytes(kNameLength, 0);
  return Bytes(info.begin() + kNameOffset, info.begin() + kNameOffset + kNameLength);
}

Bytes VirtualPreset::styleField() const {
  const auto info = payload(kInfoBlock);
  if (info.size() < kStyleOffset + kStyleLength) return Bytes(kStyleLength, 0);
  return Bytes(info.begin() + kStyleOffset, info.begin() + kStyleOffset + kStyleLength);
}

bool VirtualPreset::setNameField(std::span<const std::uint8_t> field) {
  auto info = payload(kInfoBlock);
  if (info.size() < kNameOffset + kNameLength) return false;
  // The field is zeroed first, so a shorter name leaves zero bytes after it and a longer one is
  // cut at kNameLength.
  std::fill_n(info.begin() + kNameOffset, kNameLength, 0);
  std::copy_n(field.begin(), std::min(field.size(), kNameLength), info.begin() + kNameOffset);
  return true;
}

bool VirtualPreset::setStyleField(std::span<const std::uint8_t> field) {
  auto info = payload(kInfoBlock);
  if (info.size() < kStyleOffset + kStyleLength) return false;
  std::fill_n(info.begin() + kStyleOffset, kStyleLength, 0);
  std::copy_n(field.begin(), std::min(field.size(), kStyleLength), info.begin() + kStyleOffset);
  return true;
}

bool VirtualPreset::setSigned8(int type, std::size_t offset, int value) {
  auto block = payload(type);
  if (offset >= block.size()) return false;
  // Only the low eight bits are stored: -1 becomes 0xFF, which signed8 reads back as -1.
  block[offset] = static_cast<std::uint8_t>(value);
  return true;
}

std::optional<int> VirtualPreset::signed8(int type, std::size_t offset) const {
  const auto block = payload(type);
  if (offset >= block.size()) return std::nullopt;
  return static_cast<std::int8_t>(block[offset]);
}

bool VirtualPreset::setInt16(int type, std::size_t offset, int value) {
  auto block = payload(type);
  // The size check comes first so that size - 2 cannot wrap around. The value is written
  // little-endian, so 120 becomes 78 00.
  if (block.size() < 2 || offset > block.size() - 2) return false;
  block[offset] = static_cast<std::uint8_t>(value);
  block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  return true;
}

bool VirtualPreset::setInt32(int type, std::size_t offset, std::int32_t value) {
  auto block = payload(type);
  if (block.size() < 4 || offset > block.size() - 4) return false;
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  return true;
}

std::optional<std::int32_t> VirtualPreset::int32(int type, std::size_t offset) const {
  const auto block = payload(type);
  if (block.size() < 4 || offset > block.size() - 4) return std::nullopt;
  return readLe32(block, offset);
}

bool VirtualPreset::setFloat(int type, std::size_t offset, float value) {
  // Stores the float's bit pattern through the integer path, so 1.0F is written as 00 00 80 3F.
  return setInt32(type, offset, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
}

std::optional<float> VirtualPreset::floatAt(int type, std::size_t offset) const {
  const auto value = int32(type, offset);
  if (!value) return std::nullopt;
  return std::bit_cast<float>(static_cast<std::uint32_t>(*value));
}

}  // namespace zr::virt
