/*
 * Parses activation settings from a model's JSON. Names map to ActivationType through a fixed
 * table, and a few types carry parameters read from the object form, with defaults.
 * readLayerActivations lets each of activation, gating_mode and secondary_activation be one value
 * shared by every layer or an array. It checks each array's length before reading any layer. Gated
 * or blended layers also get a secondary activation, Sigmoid unless one is given.
 */
#include "audio/nam/NamActivation.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "audio/nam/NamModelLayout.h"

namespace nam {

namespace {

// Both spellings of LeakyHardtanh map to one type; matching is exact, so "tanh" or "relu" is
// refused.
constexpr std::array<std::pair<std::string_view, ActivationType>, 12> kNames = {{
    {"Tanh", ActivationType::Tanh},
    {"Hardtanh", ActivationType::Hardtanh},
    {"Fasttanh", ActivationType::Fasttanh},
    {"ReLU", ActivationType::ReLU},
    {"LeakyReLU", ActivationType::LeakyReLU},
    {"PReLU", ActivationType::PReLU},
    {"Sigmoid", ActivationType::Sigmoid},
    {"SiLU", ActivationType::SiLU},
    {"Hardswish", ActivationType::Hardswish},
    {"LeakyHardtanh", ActivationType::LeakyHardtanh},
    {"LeakyHardTanh", ActivationType::LeakyHardtanh},
    {"Softsign", ActivationType::Softsign},
}};

ActivationType typeFromName(const std::string& name) {
  for (const auto& [known, type] : kNames)
    if (known == name) return type;
  // An unknown name ends in refuse, with the name quoted in the message.
  refuse([&] { return "Unknown activation type: " + quotedText(name); });
}

float floatOr(const Json& object, const char* key, float fallback) {
  return object.contains(key) ? object.at(key).get<float>() : fallback;
}

std::vector<float> leakyHardtanhParams(const Json& object) {
  // The order is min_val, max_val, min_slope, max_slope; missing keys give -1, 1 and the default
  // negative slope.
  return {floatOr(object, "min_val", -1.0f), floatOr(object, "max_val", 1.0f),
          floatOr(object, "min_slope", kDefaultNegativeSlope), floatOr(object, "max_slope", kDefaultNegativeSlope)};
}

// Element `index` of a per-layer array, or the value itself for all layers.
const Json& perLayer(const Json& value, std::size_t index) { return value.is_array() ? value.at(index) : value; }

void checkPerLayerCount(const Json& value, const char* key, std::size_t layerCount, bool atLeast) {
  if (!value.is_array()) return;
  // secondary_activation needs at least one entry per layer and ignores extras; the others need
  // exactly one, so 3 layers with 4 activations is refused.
  const bool fits = atLeast ? value.size() >= layerCount : value.size() == layerCount;
  if (!fits)
    refuse([&] {
      return std::string("'") + key + "' has " + std::to_string(value.size()) + " entries for " +
             std::to_string(layerCount) + " layers";
    });
}

}  // namespace

ActivationConfig readActivation(const Json& value) {
  ActivationConfig config;
  if (value.is_string()) {
    config.type = typeFromName(value.get<std::string>());
    // A bare name still gets LeakyHardtanh's default parameters, so the string form matches an
    // object with no keys.
    if (config.type == ActivationType::LeakyHardtanh) config.params = leakyHardtanhParams(Json::object());
    return config;
  }
  if (!value.is_object()) refuse([&] { return "Invalid activation config: expected string or object"; });
  config.type = typeFromName(value.at("type").get<std::string>());
  switch (config.type) {
    case ActivationType::LeakyReLU:
      config.params = {floatOr(value, "negative_slope", kDefaultNegativeSlope)};
      break;
    case ActivationType::PReLU:
      // negative_slope wins when both keys are present; with neither, the PReLU params stay empty.
      if (value.contains("negative_slope")) {
        config.params = {value.at("negative_slope").get<float>()};
      } else if (value.contains("negative_slopes")) {
        // One a channel: a longer list fits no layer, and every layer that
        // shares the activation would hold a copy of it.
        const Json& slopes = value.at("negative_slopes");
        if (static_cast<std::int64_t>(slopes.size()) > kMaxChannels)
          refuse([&] {
            return "PReLU has " + std::to_string(slopes.size()) + " slopes, more than a layer's " +
                   std::to_string(kMaxChannels) + " channels";
          });
        for (const Json& slope : slopes) config.params.push_back(slope.get<float>());
      }
      break;
    case ActivationType::LeakyHardtanh:
      config.params = leakyHardtanhParams(value);
      break;
    default:
      break;
  }
  return config;
}

GatingMode gating_mode_from_string(const std::string& text) {
  if (text == "none") return GatingMode::None;
  if (text == "gated") return GatingMode::Gated;
  if (text == "blended") return GatingMode::Blended;
  refuse([&] { return "Invalid gating_mode: " + quotedText(text); });
}

std::vector<LayerActivation> readLayerActivations(const Json& layerArray, std::size_t layerCount) {
  const Json& activation = layerArray.at("activation");
  checkPerLayerCount(activation, "activation", layerCount, false);
  const bool hasGatingMode = layerArray.contains("gating_mode");
  if (hasGatingMode) checkPerLayerCount(layerArray.at("gating_mode"), "gating_mode", layerCount, false);
  const bool hasSecondary = layerArray.contains("secondary_activation");
  if (hasSecondary)
    checkPerLayerCount(layerArray.at("secondary_activation"), "secondary_activation", layerCount, true);
  // The old boolean "gated" key counts only when gating_mode is absent, and only when true.
  const bool legacyGated = !hasGatingMode && layerArray.contains("gated") && layerArray.at("gated").get<bool>();

  std::vector<LayerActivation> layers(layerCount);
  for (std::size_t i = 0; i < layerCount; ++i) {
    LayerActivation& layer = layers[i];
    layer.primary = readActivation(perLayer(activation, i));
    if (hasGatingMode)
      layer.gating = gating_mode_from_string(perLayer(layerArray.at("gating_mode"), i).get<std::string>());
    else
      layer.gating = legacyGated ? GatingMode::Gated : GatingMode::None;
    // Ungated layers keep a default-constructed secondary activation.
    if (layer.gating == GatingMode::None) continue;
    // Without a secondary_activation key, a gated or blended layer uses Sigmoid with no
    // parameters.
    layer.secondary = hasSecondary ? readActivation(perLayer(layerArray.at("secondary_activation"), i))
                                   : ActivationConfig{ActivationType::Sigmoid, {}};
  }
  return layers;
}

}  // namespace nam
