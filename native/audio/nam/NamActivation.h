#pragma once
// The activation reader: activation settings of a ".nam" file (a name, or an
// object with "type" and parameters), and per layer of a WaveNet layer array
// its activation, gating mode and secondary activation. The renderer builds
// its layers from these and the ".namb" writer stores them.
//
// Thread safety: free functions without shared state; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/nam/NamActivationType.h"
#include "audio/nam/NamModelFile.h"

namespace nam {

// An activation with the parameters it carries in the file:
// - LeakyReLU: [negative_slope] in the object form (0.01 when the object has
//   none); none for the bare name, which means 0.01.
// - PReLU: [negative_slope], or the "negative_slopes" list (one per channel),
//   or none (0.01).
// - LeakyHardtanh: always [min_val, max_val, min_slope, max_slope], with the
//   defaults -1, 1, 0.01, 0.01.
struct ActivationConfig {
  ActivationType type = ActivationType::Tanh;
  std::vector<float> params;
};

// Throws "Unknown activation type: <name>" or "Invalid activation config:
// expected string or object"; a wrongly typed parameter fails with the JSON
// library's type error.
ActivationConfig readActivation(const Json& value);

// "none", "gated", "blended"; anything else throws "Invalid gating_mode: <text>".
GatingMode gating_mode_from_string(const std::string& text);

struct LayerActivation {
  ActivationConfig primary;
  GatingMode gating = GatingMode::None;
  // Present exactly when gating is not None (Sigmoid when the file names none).
  std::optional<ActivationConfig> secondary;
};

// The activations of the `layerCount` layers of one layer array: "activation"
// (one name or object for all, or one per layer), "gating_mode" (likewise; or
// the legacy boolean "gated"; none when both are absent) and
// "secondary_activation". Arrays must hold one element per layer
// ("secondary_activation" at least that many); throws naming the key.
std::vector<LayerActivation> readLayerActivations(const Json& layerArray, std::size_t layerCount);

}  // namespace nam
