#pragma once
// The ".namb" model file: a ".nam" model as packed little-endian fields and
// one array of float32 weights, guarded by a CRC-32.
//
//   0   file header (32 bytes): magic "BMAN", format version 1, 0, file size,
//       weights offset, number of weights, model block size, CRC-32, 0
//   32  metadata block (48 bytes): version bytes, presence flags, sample
//       rate, loudness, input and output level (float64 each)
//   80  model block: architecture, 0, configuration length L (uint16), the
//       architecture's configuration record (a WaveNet's holds its
//       condition model's metadata and model block)
//       zero bytes up to a multiple of 4 (the weights offset)
//       the weights, the condition model's first
//
// The CRC (reflected, polynomial 0xEDB88320) covers bytes 0..23 and 28..end.
// A JSON integer that does not fit its field is refused naming its key: the
// format has no way to say "too large", and a wrapped count would describe a
// different model than the weights that follow.
//
// Thread safety: no shared state; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/nam/NamActivation.h"
#include "audio/nam/NamModelFile.h"

namespace nam::namb {

inline constexpr std::uint32_t kMagic = 0x4E414D42;
inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kMetadataBlockSize = 48;
inline constexpr std::size_t kFileSizeOffset = 8;
inline constexpr std::size_t kWeightsOffsetOffset = 12;
inline constexpr std::size_t kWeightCountOffset = 16;
inline constexpr std::size_t kModelBlockSizeOffset = 20;
inline constexpr std::size_t kCrcOffset = 24;
inline constexpr std::size_t kMaxActivationParams = 255;

enum class Architecture : std::uint8_t { Linear = 0, ConvNet = 1, LSTM = 2, WaveNet = 3 };

// A growing byte buffer that appends little-endian fields.
class BinaryWriter {
public:
  void write_u8(std::uint8_t value);
  void write_u16(std::uint16_t value);
  void write_u32(std::uint32_t value);
  void write_i32(std::int32_t value);
  void write_f32(float value);
  void write_f64(double value);
  void write_zeros(std::size_t count);
  // Float32 values kept in the machine's byte order, as they are written.
  void write_f32_bytes(std::span<const std::uint8_t> bytes);
  void reserve(std::size_t size) { bytes_.reserve(size); }

  // Overwrite a field written earlier (lengths known only later).
  void patch_u16(std::size_t offset, std::uint16_t value);
  void patch_u32(std::size_t offset, std::uint32_t value);

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
  void append(std::uint64_t bits, int byteCount);

  std::vector<std::uint8_t> bytes_;
};

using nam::gating_mode_from_string;

void write_metadata_block(BinaryWriter& writer, const Json& model);
void write_model_block(BinaryWriter& writer, const Json& model);
void write_activation_config(BinaryWriter& writer, const Json& activation);
void write_film_params(BinaryWriter& writer, const Json& layerArray, const std::string& key);
// The condition model's weights first (recursively), then the model's own.
void collect_weights(const Json& model, std::vector<float>& weights);

// The whole file for `model` (not a container). Throws std::exception
// naming what failed.
std::vector<std::uint8_t> build_namb(const Json& model);

// Reflected CRC-32 (0xEDB88320, start 0xFFFFFFFF, final inversion).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace nam::namb
