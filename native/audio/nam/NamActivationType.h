#pragma once
// The codes of activations, gating modes and FiLM placements, shared by the
// model-file reader and the renderer's kernels (which see nothing else of the
// reader).

#include <cstdint>

namespace nam {

// The codes are those of the ".namb" format.
enum class ActivationType : std::uint8_t {
  Tanh = 0,
  Hardtanh = 1,
  Fasttanh = 2,
  ReLU = 3,
  LeakyReLU = 4,
  PReLU = 5,
  Sigmoid = 6,
  SiLU = 7,
  Hardswish = 8,
  LeakyHardtanh = 9,
  Softsign = 10,
};

inline constexpr float kDefaultNegativeSlope = 0.01f;

// The codes are those of the ".namb" format.
enum class GatingMode : std::uint8_t { None = 0, Gated = 1, Blended = 2 };

// Where a FiLM (a per-channel scale, and shift, computed from the condition)
// applies in a WaveNet layer, in the order of the file's keys and weights.
enum class FilmSlot : std::uint8_t {
  ConvPre,
  ConvPost,
  MixinPre,
  MixinPost,
  ActivationPre,
  ActivationPost,
  Layer1x1Post,
  Head1x1Post,
};
inline constexpr int kFilmSlots = 8;

}  // namespace nam
