/*
 * Builds the ".namb" byte image of a parsed JSON model document. build_namb writes a header whose
 * size, offset and count fields start as zero, then the model's metadata block and its model
 * block, pads to a multiple of 4 bytes, and appends the weights with the condition models
 * innermost first. It then patches the header fields and a CRC over every byte except the CRC's
 * own four. BinaryWriter lays every value down little-endian, whatever the host's order. Each
 * integer taken from the document goes through fitted, which refuses a value its field cannot hold
 * rather than wrapping it.
 */
#include "audio/nam/NambWriter.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace nam::namb {

namespace {

// write_film_params is called once per key in this order, so the file's eight 4-byte FiLM records
// follow it; reordering the keys changes the layout.
constexpr std::array<std::string_view, 8> kFilmKeys = {
    "conv_pre_film",         "conv_post_film",       "input_mixin_pre_film", "input_mixin_post_film",
    "activation_pre_film",   "activation_post_film", "layer1x1_post_film",   "head1x1_post_film",
};

// Only names the type in doesNotFit's message; any T other than the three unsigned types is
// reported as "int32".
template <typename T>
constexpr const char* fieldTypeName() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "uint8";
  if constexpr (std::is_same_v<T, std::uint16_t>) return "uint16";
  if constexpr (std::is_same_v<T, std::uint32_t>) return "uint32";
  return "int32";
}

// E.g. key "channels" with 70000 for a uint16 gives "channels = 70000 does not fit the format's
// uint16 field", with the value as quotedJson shows it.
[[noreturn]] void doesNotFit(const std::string& key, const std::string& shown, const char* type) {
  throw std::runtime_error(key + " = " + shown + " does not fit the format's " + type + " field");
}

// A JSON number as an integer field. Fractions are truncated and booleans
// give 0 or 1, as before; only a value the field cannot hold is refused.
template <typename T>
T fitted(const Json& value, const std::string& key) {
  // The range checks compare in the JSON value's own type (uint64, int64 or double), so the limits
  // are widened first and nothing is cast down before it is known to fit.
  constexpr auto lo = std::numeric_limits<T>::min();
  constexpr auto hi = std::numeric_limits<T>::max();
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    // E.g. 300 for a uint8 is refused here; 255 fits.
    if (v > static_cast<std::uint64_t>(hi)) doesNotFit(key, quotedJson(value), fieldTypeName<T>());
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    // A negative integer for an unsigned T fails because lo is 0: -1 for a uint16 is refused.
    if (v < static_cast<std::int64_t>(lo) || v > static_cast<std::int64_t>(hi))
      doesNotFit(key, quotedJson(value), fieldTypeName<T>());
    return static_cast<T>(v);
  }
  if (value.is_number_float()) {
    // Truncation goes toward zero: 255.9 becomes 255 and fits a uint8, 256.0 is refused. A NaN
    // fails too, since both comparisons are then false.
    const double v = std::trunc(value.get<double>());
    if (!(v >= static_cast<double>(lo) && v <= static_cast<double>(hi)))
      doesNotFit(key, quotedJson(value), fieldTypeName<T>());
    return static_cast<T>(v);
  }
  // Anything that is not a number is left to the JSON library's own conversion and its errors.
  return value.get<T>();
}

template <typename T>
T field(const Json& object, const char* key) {
  return fitted<T>(object.at(key), key);
}

template <typename T>
T fieldOr(const Json& object, const char* key, T fallback) {
  return object.contains(key) ? fitted<T>(object.at(key), key) : fallback;
}

// The key must be present and boolean; a missing key throws from at().
std::uint8_t flag(const Json& object, const char* key) { return object.at(key).get<bool>() ? 1 : 0; }

// The count of a JSON value (null 0, array or object its size, otherwise 1)
// in a uint8 field.
std::uint8_t count8(const Json& value, const char* key) {
  // E.g. 256 dilations are refused rather than being written as a count of 0.
  if (value.size() > 255)
    throw std::runtime_error(std::string(key) + " has " + std::to_string(value.size()) +
                             " entries; the format's count holds at most 255");
  return static_cast<std::uint8_t>(value.size());
}

// An activation record is its type byte, its parameter count byte, then one float32 per parameter.
void writeActivation(BinaryWriter& writer, const ActivationConfig& activation) {
  if (activation.params.size() > kMaxActivationParams)
    throw std::runtime_error("Activation has too many parameters (max 255)");
  writer.write_u8(static_cast<std::uint8_t>(activation.type));
  writer.write_u8(static_cast<std::uint8_t>(activation.params.size()));
  for (float param : activation.params) writer.write_f32(param);
}

// Linear config: int32 receptive field, bias byte, in and out channel bytes (default 1), one
// reserved zero byte, 8 bytes in all.
void writeLinear(BinaryWriter& writer, const Json& config) {
  writer.write_i32(field<std::int32_t>(config, "receptive_field"));
  writer.write_u8(flag(config, "bias"));
  writer.write_u8(fieldOr<std::uint8_t>(config, "in_channels", 1));
  writer.write_u8(fieldOr<std::uint8_t>(config, "out_channels", 1));
  writer.write_u8(0);
}

// ConvNet config: the dilation count is written before the activation record and the dilations
// follow it, so a reader knows how many int32s to take.
void writeConvNet(BinaryWriter& writer, const Json& config) {
  writer.write_u16(field<std::uint16_t>(config, "channels"));
  writer.write_u8(flag(config, "batchnorm"));
  const Json& dilations = config.at("dilations");
  writer.write_u8(count8(dilations, "dilations"));
  writer.write_u16(fieldOr<std::uint16_t>(config, "groups", 1));
  writer.write_u8(fieldOr<std::uint8_t>(config, "in_channels", 1));
  writer.write_u8(fieldOr<std::uint8_t>(config, "out_channels", 1));
  write_activation_config(writer, config.at("activation"));
  for (const Json& dilation : dilations) writer.write_i32(fitted<std::int32_t>(dilation, "dilations"));
}

// LSTM config: three uint16 sizes, in and out channel bytes, a reserved uint16, 10 bytes in all.
void writeLstm(BinaryWriter& writer, const Json& config) {
  writer.write_u16(field<std::uint16_t>(config, "num_layers"));
  writer.write_u16(field<std::uint16_t>(config, "input_size"));
  writer.write_u16(field<std::uint16_t>(config, "hidden_size"));
  writer.write_u8(fieldOr<std::uint8_t>(config, "in_channels", 1));
  writer.write_u8(fieldOr<std::uint8_t>(config, "out_channels", 1));
  writer.write_u16(0);
}

// A layer array's record: its fixed fields, eight FiLM records, one int32 per dilation, one uint16
// kernel per layer, then the layers' activations; n, the dilation count, sets how many of each
// per-layer entry follow.
void writeLayerArray(BinaryWriter& writer, const Json& array) {
  const Json& dilations = array.at("dilations");
  const std::uint8_t n = count8(dilations, "dilations");

  // A "head" that is null counts as absent, so such an array needs "head_size" instead.
  const bool headObject = array.contains("head") && !array.at("head").is_null();
  if (!headObject && !array.contains("head_size"))
    throw std::runtime_error("Layer array missing 'head' or 'head_size'/'head_bias'");
  const std::uint16_t channels = field<std::uint16_t>(array, "channels");

  writer.write_u16(field<std::uint16_t>(array, "input_size"));
  writer.write_u16(field<std::uint16_t>(array, "condition_size"));
  // With a head object, the head's kernel size and bias come from it and the bottleneck defaults
  // to the channel count.
  if (headObject) {
    const Json& head = array.at("head");
    writer.write_u16(fitted<std::uint16_t>(head.at("out_channels"), "head.out_channels"));
    writer.write_u16(channels);
    writer.write_u16(fieldOr<std::uint16_t>(array, "bottleneck", channels));
    writer.write_u16(fitted<std::uint16_t>(head.at("kernel_size"), "head.kernel_size"));
    writer.write_u8(head.at("bias").get<bool>() ? 1 : 0);
  } else {
    writer.write_u16(field<std::uint16_t>(array, "head_size"));
    writer.write_u16(channels);
    writer.write_u16(fieldOr<std::uint16_t>(array, "bottleneck", channels));
    writer.write_u16(1);
    writer.write_u8(flag(array, "head_bias"));
  }
  writer.write_u8(n);
  writer.write_u16(fieldOr<std::uint16_t>(array, "groups_input", 1));
  writer.write_u16(fieldOr<std::uint16_t>(array, "groups_input_mixin", 1));

  // Without "layer1x1", the record says active with 1 group.
  if (array.contains("layer1x1")) {
    const Json& layer1x1 = array.at("layer1x1");
    writer.write_u8(flag(layer1x1, "active"));
    writer.write_u16(fitted<std::uint16_t>(layer1x1.at("groups"), "layer1x1.groups"));
  } else {
    writer.write_u8(1);
    writer.write_u16(1);
  }
  writer.write_u8(0);
  // Without "head1x1", the record says inactive, with the channel count as its outputs and 1
  // group.
  if (array.contains("head1x1")) {
    const Json& head1x1 = array.at("head1x1");
    writer.write_u8(flag(head1x1, "active"));
    writer.write_u16(fitted<std::uint16_t>(head1x1.at("out_channels"), "head1x1.out_channels"));
    writer.write_u16(fitted<std::uint16_t>(head1x1.at("groups"), "head1x1.groups"));
  } else {
    writer.write_u8(0);
    writer.write_u16(channels);
    writer.write_u16(1);
  }
  writer.write_u8(0);
  for (std::string_view key : kFilmKeys) write_film_params(writer, array, std::string(key));

  for (const Json& dilation : dilations) writer.write_i32(fitted<std::int32_t>(dilation, "dilations"));

  // A per-layer list must have exactly n entries; a "kernel_sizes" that is not an array falls
  // through to "kernel_size".
  if (array.contains("kernel_sizes") && array.at("kernel_sizes").is_array()) {
    const Json& kernels = array.at("kernel_sizes");
    if (kernels.size() != n) throw std::runtime_error("kernel_sizes length does not match dilations length");
    for (const Json& kernel : kernels) writer.write_u16(fitted<std::uint16_t>(kernel, "kernel_sizes"));
  } else if (array.contains("kernel_size")) {
    const auto kernel = field<std::uint16_t>(array, "kernel_size");
    // E.g. n = 3 and kernel_size 3 write three uint16 3s, the same bytes as kernel_sizes [3, 3,
    // 3].
    for (int i = 0; i < n; ++i) writer.write_u16(kernel);
  } else {
    throw std::runtime_error("Layer array missing kernel_size or kernel_sizes");
  }

  // Activations go in three passes: all primaries, then one gating byte per layer, then all
  // secondaries.
  const std::vector<LayerActivation> layers = readLayerActivations(array, n);
  for (const LayerActivation& layer : layers) writeActivation(writer, layer.primary);
  for (const LayerActivation& layer : layers) writer.write_u8(static_cast<std::uint8_t>(layer.gating));
  for (const LayerActivation& layer : layers) {
    if (layer.secondary) {
      writeActivation(writer, *layer.secondary);
    } else {
      // A missing secondary takes two zero bytes, the size of a record with a zero type and no
      // parameters.
      writer.write_u8(0);
      writer.write_u8(0);
    }
  }
}

// Declared ahead because a WaveNet's condition model is written as a nested model block.
void writeModelBlock(BinaryWriter& writer, const Json& model, int depth);

// Of a "head" only its presence is recorded, as a flag; none of its contents are written.
void writeWaveNet(BinaryWriter& writer, const Json& config, int depth) {
  writer.write_u8(fieldOr<std::uint8_t>(config, "in_channels", 1));
  const bool head = config.contains("head") && !config.at("head").is_null();
  if (head)
    std::cerr << "Warning: model has a 'head' config which is not yet implemented in NeuralAmpModelerCore; the "
                 "model will convert but will fail to load at runtime.\n";
  writer.write_u8(head ? 1 : 0);
  const Json& layers = config.at("layers");
  writer.write_u8(count8(layers, "layers"));
  const bool condition = config.contains("condition_dsp");
  writer.write_u8(condition ? 1 : 0);
  if (condition) {
    const Json& conditionModel = config.at("condition_dsp");
    // The depth is checked before the condition's weights are collected, so too deep a chain is
    // refused before any of its weights are gathered.
    checkConditionDepth(depth + 1);
    std::vector<float> conditionWeights;
    collect_weights(conditionModel, conditionWeights);
    // The count covers the condition model's weights and those of its own condition models,
    // collected in file order.
    writer.write_u32(static_cast<std::uint32_t>(conditionWeights.size()));
    write_metadata_block(writer, conditionModel);
    writeModelBlock(writer, conditionModel, depth + 1);
  }
  for (const Json& array : layers) writeLayerArray(writer, array);
}

// A missing or non-text "architecture" fails with the JSON library's type error; an unknown name
// throws naming it.
Architecture architectureOf(const Json& model) {
  static const Json kNone;
  const Json& value = model.contains("architecture") ? model.at("architecture") : kNone;
  // A missing key reads as null and fails as a text of the wrong type.
  if (!value.is_string()) static_cast<void>(value.get<std::string>());
  // get_ref needs a string, which the line above ensures.
  const auto& name = value.get_ref<const std::string&>();
  if (name == "Linear") return Architecture::Linear;
  if (name == "ConvNet") return Architecture::ConvNet;
  if (name == "LSTM") return Architecture::LSTM;
  if (name == "WaveNet") return Architecture::WaveNet;
  throw std::runtime_error("Unknown architecture: " + quotedText(name));
}

// A model block: architecture byte, reserved byte, uint16 length of the config that follows, then
// the config, which for a WaveNet includes any nested condition blocks.
void writeModelBlock(BinaryWriter& writer, const Json& model, int depth) {
  checkConditionDepth(depth);
  const Architecture architecture = architectureOf(model);
  const Json& config = model.at("config");
  writer.write_u8(static_cast<std::uint8_t>(architecture));
  writer.write_u8(0);
  const std::size_t lengthAt = writer.size();
  // A placeholder, patched once the config's size is known.
  writer.write_u16(0);
  switch (architecture) {
    case Architecture::Linear: writeLinear(writer, config); break;
    case Architecture::ConvNet: writeConvNet(writer, config); break;
    case Architecture::LSTM: writeLstm(writer, config); break;
    case Architecture::WaveNet: writeWaveNet(writer, config, depth); break;
  }
  // The length counts only the bytes after the length field: a Linear config gives 8.
  const std::size_t length = writer.size() - lengthAt - 2;
  if (length > std::numeric_limits<std::uint16_t>::max()) throw std::runtime_error("Config too large for uint16");
  writer.patch_u16(lengthAt, static_cast<std::uint16_t>(length));
}

// Visits the model's condition models, innermost first, then the model: the
// order of the file's weights.
template <class Visit>
void conditionsFirst(const Json& model, int depth, const Visit& visit) {
  // E.g. model A with condition B with condition C visits C, then B, then A.
  checkConditionDepth(depth);
  if (model.contains("config") && model.at("config").contains("condition_dsp"))
    conditionsFirst(model.at("config").at("condition_dsp"), depth + 1, visit);
  visit(model);
}

// Writes the model's own weights; those the reader holds as float32 go
// straight from the document into the file, without a copy between.
std::size_t writeOwnWeights(BinaryWriter& writer, const Json& model) {
  // Held bytes are written as they are and counted as bytes / 4 floats.
  if (const std::vector<std::uint8_t>* held = heldWeightBytes(model)) {
    writer.reserve(writer.size() + held->size());
    writer.write_f32_bytes(*held);
    return held->size() / sizeof(float);
  }
  std::vector<float> weights;
  appendWeights(model, weights);
  // Reserving once for all the weights avoids the vector growing step by step through a large
  // model.
  writer.reserve(writer.size() + weights.size() * sizeof(float));
  for (float weight : weights) writer.write_f32(weight);
  return weights.size();
}

std::uint8_t versionPart(int value, const std::string& text) {
  // E.g. "1.300.0" is refused, naming the whole version text.
  if (value < 0 || value > 255) doesNotFit("version", "\"" + text + "\"", "uint8");
  return static_cast<std::uint8_t>(value);
}

}  // namespace

// The lowest byte goes first, so the file is little-endian on any host: write_u16(0x1234) appends
// 34 12.
void BinaryWriter::append(std::uint64_t bits, int byteCount) {
  for (int i = 0; i < byteCount; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void BinaryWriter::write_u8(std::uint8_t value) { append(value, 1); }
void BinaryWriter::write_u16(std::uint16_t value) { append(value, 2); }
void BinaryWriter::write_u32(std::uint32_t value) { append(value, 4); }
// The cast keeps the two's-complement bits: -1 is written FF FF FF FF.
void BinaryWriter::write_i32(std::int32_t value) { append(static_cast<std::uint32_t>(value), 4); }

// memcpy takes the float's bits unchanged, with no numeric conversion.
void BinaryWriter::write_f32(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  append(bits, 4);
}

void BinaryWriter::write_f64(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  append(bits, 8);
}

void BinaryWriter::write_zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }

void BinaryWriter::write_f32_bytes(std::span<const std::uint8_t> bytes) {
  // On a little-endian host, held native floats already have the file's byte order; otherwise each
  // is read as a float and rewritten low byte first.
  if constexpr (std::endian::native == std::endian::little) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  } else {
    for (std::size_t at = 0; at + sizeof(float) <= bytes.size(); at += sizeof(float)) {
      float value = 0.0f;
      std::memcpy(&value, bytes.data() + at, sizeof value);
      write_f32(value);
    }
  }
}

void BinaryWriter::patch_u16(std::size_t offset, std::uint16_t value) {
  // at() throws std::out_of_range before any byte is changed when the patch would run past the
  // end.
  bytes_.at(offset + 1);
  for (int i = 0; i < 2; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void BinaryWriter::patch_u32(std::size_t offset, std::uint32_t value) {
  bytes_.at(offset + 3);
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Metadata block: three version bytes, a flags byte, the sample rate as float64 (-1 when absent),
// three float64 levels (0 when absent), 12 zero bytes: 48 bytes in all.
void write_metadata_block(BinaryWriter& writer, const Json& model) {
  const std::string versionText = model.at("version").get<std::string>();
  const ModelVersion version = parseVersion(versionText);
  writer.write_u8(versionPart(version.major, versionText));
  writer.write_u8(versionPart(version.minor, versionText));
  writer.write_u8(versionPart(version.patch, versionText));

  constexpr std::array<const char*, 3> kLevels = {"loudness", "input_level_dbu", "output_level_dbu"};
  const bool hasMetadata = model.contains("metadata") && !model.at("metadata").is_null();
  std::uint8_t flags = 0;
  std::array<double, 3> levels = {0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < kLevels.size(); ++i) {
    // Without metadata no flag is set and every level stays 0.
    if (!hasMetadata) break;
    const Json& metadata = model.at("metadata");
    if (!metadata.contains(kLevels[i]) || metadata.at(kLevels[i]).is_null()) continue;
    // Bit 0 marks loudness, bit 1 the input level, bit 2 the output level; a key present but null
    // sets no bit.
    flags |= static_cast<std::uint8_t>(1u << i);
    levels[i] = metadata.at(kLevels[i]).get<double>();
  }
  writer.write_u8(flags);
  writer.write_f64(model.contains("sample_rate") ? model.at("sample_rate").get<double>() : -1.0);
  for (double level : levels) writer.write_f64(level);
  writer.write_zeros(12);
}

void write_model_block(BinaryWriter& writer, const Json& model) { writeModelBlock(writer, model, 0); }

void write_activation_config(BinaryWriter& writer, const Json& activation) {
  writeActivation(writer, readActivation(activation));
}

// A FiLM record: a flags byte (bit 0 active, bit 1 shift), a reserved byte and a uint16 group
// count.
void write_film_params(BinaryWriter& writer, const Json& layerArray, const std::string& key) {
  const bool absent = !layerArray.contains(key) ||
                      (layerArray.at(key).is_boolean() && !layerArray.at(key).get<bool>());
  if (absent) {
    writer.write_u8(0);
    writer.write_u8(0);
    // An absent or false FiLM is written as flags 0 with 1 group.
    writer.write_u16(1);
    return;
  }
  // A value that is neither false nor an object fails here with the JSON
  // library's error.
  const Json& film = layerArray.at(key);
  // An object naming neither "active" nor "shift" gets flags 3.
  const bool active = film.value("active", true);
  const bool shift = film.value("shift", true);
  writer.write_u8(static_cast<std::uint8_t>((active ? 1 : 0) | (shift ? 2 : 0)));
  writer.write_u8(0);
  writer.write_u16(fieldOr<std::uint16_t>(film, "groups", 1));
}

// Gathers the weights of the model and its condition chain in the order they take in the file.
void collect_weights(const Json& model, std::vector<float>& weights) {
  conditionsFirst(model, 0, [&weights](const Json& each) { appendWeights(each, weights); });
}

std::vector<std::uint8_t> build_namb(const Json& model) {
  BinaryWriter writer;
  // Magic, format version and a reserved uint16, then zeros to kHeaderSize; the size, offset,
  // count and CRC fields are patched at the end.
  writer.write_u32(kMagic);
  writer.write_u16(kFormatVersion);
  writer.write_u16(0);
  writer.write_zeros(kHeaderSize - 8);

  write_metadata_block(writer, model);
  const std::size_t modelStart = writer.size();
  write_model_block(writer, model);
  const std::size_t modelSize = writer.size() - modelStart;
  // E.g. a size of 101 gets 3 zero bytes, reaching 104; a size of 100 gets none.
  writer.write_zeros((4 - writer.size() % 4) % 4);
  const std::size_t weightsOffset = writer.size();

  std::size_t weightCount = 0;
  conditionsFirst(model, 0, [&](const Json& each) { weightCount += writeOwnWeights(writer, each); });
  // Checked before the patches, which cast the sizes to 32 bits.
  if (writer.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::runtime_error("model too large for the format's 32-bit sizes");

  writer.patch_u32(kFileSizeOffset, static_cast<std::uint32_t>(writer.size()));
  writer.patch_u32(kWeightsOffsetOffset, static_cast<std::uint32_t>(weightsOffset));
  writer.patch_u32(kWeightCountOffset, static_cast<std::uint32_t>(weightCount));
  writer.patch_u32(kModelBlockSizeOffset, static_cast<std::uint32_t>(modelSize));
  const std::span<const std::uint8_t> bytes(writer.bytes());
  // The CRC skips its own 4 bytes, chaining the span before them into the span after; it is
  // computed after every other field has been patched, so it covers their final values.
  std::uint32_t crc = crc32(bytes.first(kCrcOffset));
  crc = crc32(bytes.subspan(kCrcOffset + 4), crc);
  writer.patch_u32(kCrcOffset, crc);
  return writer.take();
}

namespace {

// The CRC of each byte value, so that the CRC goes a byte at a time rather
// than a bit: the 119 MB of a model at the held-weights cap took a second.
constexpr std::array<std::uint32_t, 256> kCrcOfByte = [] {
  // Each entry is its byte value run through eight shifts of the reflected polynomial of the
  // common CRC-32.
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t value = 0; value < table.size(); ++value) {
    std::uint32_t crc = value;
    // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // XORed in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    table[value] = crc;
  }
  return table;
}();

}  // namespace

// The inversions in and out let a call continue another: passing one span's result as crc carries
// the CRC over the next span, as build_namb does.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  crc = ~crc;
  for (std::uint8_t byte : bytes) crc = (crc >> 8) ^ kCrcOfByte[(crc ^ byte) & 0xFFu];
  return ~crc;
}

}  // namespace nam::namb
