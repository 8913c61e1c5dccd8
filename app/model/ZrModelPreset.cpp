/*
 * Turns a preset's binary block list into the ZrModelPreset records, and checks preset files on
 * disk. readData walks the list head by head and passes each payload to readBlock, which picks a
 * reader by block type. The slicing helpers below throw std::out_of_range on a short payload, and
 * readBlock turns that into false. Readers use whichever dimensions are set when they run, so a
 * header block changes the layout of the blocks after it. checkData accepts older binary files by
 * tag and checksum; otherwise it decodes a ".prst" file and reads it into a scratch preset.
 */
#include "model/ZrModelPreset.h"

#include <QFile>

#include <array>
#include <stdexcept>
#include <string>

#include "model/ZrModelPresetControl.h"
#include "model/ZrPrstDecoder.h"
#include "runtime/Instance.h"

namespace {

// Block head: 4 bytes not interpreted, the length L, the block id.
constexpr std::size_t kBlockHeadSize = 12;
constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kIdOffset = 8;
// L counts the id and the payload.
constexpr int64_t kLengthOfId = 4;

// The type is bits 16-23 of the block id. For example, id 0x00050000 gives 5, the parameter block.
enum BlockType : int {
  kHeader = 0,
  kInfo = 1,
  kKnobs = 2,
  kFootswitches = 3,
  kChain = 4,
  kParameters = 5,
  kSkipped = 6,
  kExpression = 7,
  kCtrl = 8,
  kVersion = 9,
};

// Preset information block.
constexpr std::size_t kNameOffset = 4;
// The name takes 17 bytes from byte 4 and the style 10 bytes from byte 91; 91 + 10 = 101, which is
// kInfoPayloadSize.
constexpr std::size_t kNameSize = 17;
constexpr std::size_t kStyleOffset = 91;
constexpr std::size_t kStyleSize = 10;

// Expression block.
constexpr std::size_t kExpTargets = 9;
// Layout: byte 0 is the mode, then 9 object bytes at 1 and 9 effect bytes at 10. Nine float32
// minimums (36 bytes) start at 19 and nine maximums at 55; 55 + 36 = 91, which is kExpPayloadSize.
constexpr std::size_t kExpObjectsOffset = 1;
constexpr std::size_t kExpEffectsOffset = 10;
constexpr std::size_t kExpMinOffset = 19;
constexpr std::size_t kExpMaxOffset = 55;

// `count` bytes of `payload` from `offset`, or std::out_of_range naming
// what was asked.
ZrBytes slice(ZrBytes payload, std::size_t offset, std::size_t count) {
  // offset is checked first, so size - offset cannot wrap. For example, size 10, offset 8, count 4
  // throws because 4 > 2.
  if (offset > payload.size() || count > payload.size() - offset) {
    throw std::out_of_range("block payload of " + std::to_string(payload.size()) + " bytes has no " +
                            std::to_string(count) + " bytes at " + std::to_string(offset));
  }
  return payload.subspan(offset, count);
}

// One value per byte, converted by CoverIntListToSigned with width 1, then narrowed to int.
std::vector<int> signedBytes(ZrBytes payload, std::size_t offset, std::size_t count) {
  const std::vector<int64_t> values = CoverIntListToSigned(slice(payload, offset, count), 1);
  return {values.begin(), values.end()};
}

// The bytes as they are, each 0 to 255, with no sign conversion.
std::vector<int> rawBytes(ZrBytes payload, std::size_t offset, std::size_t count) {
  const ZrBytes bytes = slice(payload, offset, count);
  return {bytes.begin(), bytes.end()};
}

std::vector<int> int32s(ZrBytes payload, std::size_t offset, std::size_t count) {
  // count values of 4 bytes each, so 4 * count bytes are sliced.
  const std::vector<int64_t> values = CoverIntListToSigned(slice(payload, offset, 4 * count), 4);
  std::vector<int> out;
  out.reserve(values.size());
  for (const int64_t value : values) out.push_back(static_cast<int>(value));
  return out;
}

std::vector<double> floats(ZrBytes payload, std::size_t offset, std::size_t count) {
  std::vector<double> values = CoverCharListToFloatList(slice(payload, offset, 4 * count), static_cast<int>(count));
  // A non-finite value becomes 0.0 here.
  for (double& value : values) value = zrFiniteOrZero(value);
  return values;
}

int int16At(ZrBytes payload, std::size_t offset) {
  return static_cast<int>(CoverCharListToInt(slice(payload, offset, 2), 2));
}

// Turns a dimension into the byte and element count that the readers slice with.
std::size_t count(int dimension) { return static_cast<std::size_t>(dimension); }

}  // namespace

std::shared_ptr<ZrModelPreset> ZrModelPreset::read(zr::Instance& instance, ZrBytes bytes, int index, bool makeCurrent) {
  ZrModelPresetControl& control = instance.singletons().get<ZrModelPresetControl>();
  auto preset = std::make_shared<ZrModelPreset>(control.presetDimensions());
  // Empty bytes give a preset with the controller's dimensions and no fields read; the controller
  // is left alone.
  if (bytes.empty()) return preset;
  if (!preset->readData(bytes) || !makeCurrent) return preset;
  control.setCurrentPreset(preset, index);
  return preset;
}

bool ZrModelPreset::readData(ZrBytes bytes) {
  while (true) {
    // An empty list or a remainder shorter than a head ends as malformed, so a list reads whole
    // only when its last block ends exactly at the end.
    if (bytes.size() < kBlockHeadSize) return false;
    const int64_t length = CoverCharListToInt(bytes.subspan(kLengthOffset), 4);
    const int64_t id = CoverCharListToInt(bytes.subspan(kIdOffset), 4);
    const std::size_t left = bytes.size() - kBlockHeadSize;
    // length is known to be at least 4 before it is compared as unsigned, so a huge L cannot wrap.
    // For example, with 30 bytes left after the head, L = 20 gives a 16-byte payload.
    if (length < kLengthOfId || static_cast<uint64_t>(length - kLengthOfId) > left) return false;
    const auto payloadSize = static_cast<std::size_t>(length - kLengthOfId);
    const ZrBytes payload = bytes.subspan(kBlockHeadSize, payloadSize);
    if (!readBlock(static_cast<int>((id >> 16) & 0xFF), payload)) return false;
    bytes = bytes.subspan(kBlockHeadSize + payloadSize);
    if (bytes.empty()) return true;
  }
}

bool ZrModelPreset::readBlock(int type, ZrBytes payload) {
  // The readers check their payload's size first; a reader that still
  // meets a short payload ends the list as malformed, not the program.
  try {
    switch (type) {
      case kHeader:
        // Dimensions set here lay out every later footswitch, chain, parameter and CTRL block.
        if (payload.size() < ZrPresetDimensions::kHeaderSize) return false;
        dimensions = ZrPresetDimensions::fromHeader(payload);
        return true;
      case kInfo:
        return readInfoData(payload);
      case kKnobs:
        return readKnobData(payload);
      case kFootswitches:
        return readFSData(payload);
      case kChain:
        return readEffectData(payload);
      case kParameters:
        return readSlotAlgroData(payload);
      case kSkipped:
        // Accepted, and its payload is not read.
        return true;
      case kExpression:
        return readExpData(payload);
      case kCtrl:
        return readCtrlData(payload);
      case kVersion:
        return readVersionInfoData(payload);
      default:
        // Since the type is masked to 0-255, only 10 to 255 land here.
        return false;
    }
  } catch (const std::out_of_range&) {
    return false;
  }
}

bool ZrModelPreset::readInfoData(ZrBytes payload) {
  if (payload.size() < kInfoPayloadSize) return false;
  // Bytes 0-3 and the texts at 21 (20 bytes) and 41 (50 bytes) are not kept.
  info.name = getDataString(slice(payload, kNameOffset, kNameSize));
  info.style = getDataString(slice(payload, kStyleOffset, kStyleSize));
  return true;
}

bool ZrModelPreset::readKnobData(ZrBytes payload) {
  if (payload.size() < kKnobPayloadSize) return false;
  // The first three bytes are the targets and the next three their parameters.
  qKnob.quickAccessKnobTargetObject = signedBytes(payload, 0, 3);
  qKnob.quickAccessKnobTargetAlgorParam = signedBytes(payload, 3, 3);
  return true;
}

bool ZrModelPreset::readFSData(ZrBytes payload) {
  const std::size_t a = count(dimensions.presetFsCount);
  const std::size_t b = count(dimensions.presetFsABCount);
  // Layout: a click bytes, a hold bytes, then b AB bytes. For example, a = 4 and b = 2 need 10
  // bytes.
  if (payload.size() < 2 * a + b) return false;
  fs.stompFSClick = signedBytes(payload, 0, a);
  fs.stompFSHold = signedBytes(payload, a, a);
  fs.stompFSABClick = signedBytes(payload, 2 * a, b);
  return true;
}

bool ZrModelPreset::readEffectData(ZrBytes payload, bool isCMDPush) {
  const std::size_t c = count(dimensions.presetSlotCount);
  // Layout: c sequence bytes, c module bytes, c int32 algorithms (4c bytes), c states at 6c and
  // one added-slot byte at 7c. For example, c = 8 needs 56 bytes for a push and 57 otherwise.
  if (payload.size() < (isCMDPush ? 6 * c : 7 * c + 1)) return false;
  slot.effectSlotSequence = signedBytes(payload, 0, c);
  slot.effectSlotModule = signedBytes(payload, c, c);
  slot.effectSlotAlgro = int32s(payload, 2 * c, c);
  if (isCMDPush) return true;
  slot.effectSlotState = signedBytes(payload, 6 * c, c);
  slot.effectAddedSlotId = signedBytes(payload, 7 * c, 1).front();
  return true;
}

bool ZrModelPreset::readSlotAlgroData(ZrBytes payload) {
  const std::size_t e = count(dimensions.presetSceneCount);
  const std::size_t c = count(dimensions.presetSlotCount);
  const std::size_t n = e * c * count(dimensions.presetParamCount);
  // Layout: n float32 values, e * c state bytes, 2e volume bytes, then 2e tempo bytes. For
  // example, e = 2, c = 3 and F = 4 give n = 24 and need 96 + 6 + 12 = 114 bytes, with volume at
  // 102 and tempo at 106.
  if (payload.size() < 4 * n + e * c + 6 * e) return false;
  scene.paramValues = floats(payload, 0, n);
  // This replaces any states the chain block set.
  slot.effectSlotState = signedBytes(payload, 4 * n, e * c);
  // Volume and tempo are the first two bytes of their 2 * E-byte fields; with
  // no scene those fields are empty and the values stay as they were.
  if (e > 0) {
    scene.presetVol = int16At(payload, 4 * n + e * c);
    scene.presetBpm = int16At(payload, 4 * n + e * c + 2 * e);
  }
  return true;
}

bool ZrModelPreset::readExpData(ZrBytes payload) {
  if (payload.size() < kExpPayloadSize) return false;
  exp.expABMode = payload[0];
  exp.expTargetAlgorObjectList = signedBytes(payload, kExpObjectsOffset, kExpTargets);
  exp.expTargetAlgorEffectNum = signedBytes(payload, kExpEffectsOffset, kExpTargets);
  exp.expTargetAlgorMin = floats(payload, kExpMinOffset, kExpTargets);
  exp.expTargetAlgorMax = floats(payload, kExpMaxOffset, kExpTargets);
  return true;
}

bool ZrModelPreset::readCtrlData(ZrBytes payload) {
  const std::size_t d = count(dimensions.presetCtrlCount);
  const std::size_t c = count(dimensions.presetSlotCount);
  if (payload.size() < d + d * c) return false;
  // Layout: d LED bytes, then d * c target bytes.
  ctrl.ctrlLED = rawBytes(payload, 0, d);
  ctrl.ctrlTargetSlot = rawBytes(payload, d, d * c);
  return true;
}

bool ZrModelPreset::readVersionInfoData(ZrBytes payload) {
  // A float32 and an int32, read past and not kept.
  return payload.size() >= kVersionPayloadSize;
}

namespace {

// Older binary preset files: "TSRP", a kind flag at byte 8, a checksum
// switch at bytes 13-14 and the checksum's two nibbles at 15 and 16 over
// every byte from 17 on.
constexpr std::array<char, 4> kOldPresetTag = {'T', 'S', 'R', 'P'};
constexpr qint64 kOldPresetHeadSize = 17;
constexpr int kOldPresetKindOffset = 8;
constexpr int kOldPresetChecksumSwitchOffset = 13;
// The checksum is checked only when the 2-byte value at 13-14 equals this.
constexpr int kOldPresetChecksummed = 256;
constexpr int kOldPresetHighNibbleOffset = 15;
constexpr int kOldPresetLowNibbleOffset = 16;

}  // namespace

int ZrModelPreset::checkFilePathisOldPresetVersion(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  // The tag is tested before the length, so a file with another tag gives -1 whatever its size.
  const QByteArray head = file.read(kOldPresetHeadSize);
  if (head.size() < static_cast<qsizetype>(kOldPresetTag.size()) ||
      !std::equal(kOldPresetTag.begin(), kOldPresetTag.end(), head.begin())) {
    return -1;
  }
  if (head.size() < kOldPresetHeadSize) return -1;
  const auto bytes = [&head](int at) { return static_cast<uint8_t>(head[at]); };
  const int kind = bytes(kOldPresetKindOffset) == 1 ? 2 : 1;
  const ZrBytes headBytes(reinterpret_cast<const uint8_t*>(head.constData()), static_cast<std::size_t>(head.size()));
  // Without the switch value the kind is returned without reading the body.
  if (CoverCharListToInt(headBytes.subspan(kOldPresetChecksumSwitchOffset), 2) != kOldPresetChecksummed) return kind;

  // The body can be of any size: sum it in pieces.
  uint8_t sum = 0;
  // The file is already past its 17-byte head, so only the body is summed, modulo 256. An empty
  // read before the end counts as a failed read.
  while (!file.atEnd()) {
    const QByteArray piece = file.read(1 << 16);
    if (piece.isEmpty()) return -1;
    for (const char byte : piece) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(byte));
  }
  // For example, a sum of 0xA7 needs byte 15 to be 0x0A and byte 16 to be 0x07.
  const bool matches =
      bytes(kOldPresetHighNibbleOffset) == (sum >> 4) && bytes(kOldPresetLowNibbleOffset) == (sum & 0x0F);
  return matches ? kind : -1;
}

bool ZrModelPreset::checkData(zr::Instance& instance, const QString& path) {
  // A recognised older file is accepted without decoding.
  if (checkFilePathisOldPresetVersion(path) != -1) return true;
  const ZrPrstDecoder::Result decoded = ZrPrstDecoder::decodeFile(path, ZrPrstDecoder::instanceDecompressor(instance));
  if (!decoded.ok()) return false;
  // Read aside, with the instance's layout until the file's own header:
  // nothing of the current preset changes.
  ZrModelPreset preset(instance.singletons().get<ZrModelPresetControl>().presetDimensions());
  // True only when every block of the decoded list reads.
  return preset.readData(decoded.blockList);
}
