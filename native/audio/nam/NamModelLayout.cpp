#include "audio/nam/NamModelLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace nam {

namespace {

constexpr std::array<const char*, 8> kFilmKeys = {
    "conv_pre_film",       "conv_post_film",       "input_mixin_pre_film", "input_mixin_post_film",
    "activation_pre_film", "activation_post_film", "layer1x1_post_film",   "head1x1_post_film",
};

[[noreturn]] void refuse(const std::string& what) { throw std::runtime_error(what); }

// One JSON object of the document, with its place in the document for the
// errors ("config.layers[1]").
class Fields {
public:
  Fields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) refuse(where_ + " must be a JSON object");
  }

  const Json& json() const { return object_; }
  const std::string& where() const { return where_; }
  std::string at(const char* key) const { return where_ + "." + key; }
  bool has(const char* key) const { return object_.contains(key); }

  const Json& required(const char* key) const {
    if (!object_.contains(key)) refuse(where_ + ": missing key '" + key + "'");
    return object_.at(key);
  }

  std::int64_t integer(const char* key, std::int64_t lo, std::int64_t hi) const {
    return wholeNumber(required(key), at(key), lo, hi);
  }

  std::int64_t integerOr(const char* key, std::int64_t fallback, std::int64_t lo, std::int64_t hi) const {
    return has(key) ? integer(key, lo, hi) : fallback;
  }

  bool boolean(const char* key) const {
    const Json& value = required(key);
    if (!value.is_boolean()) refuse(at(key) + ": expected true or false, found " + value.dump());
    return value.get<bool>();
  }

  // A key whose only value the renderer implements is `expected`.
  void mustBe(const char* key, std::int64_t expected, std::int64_t fallback, const char* what) const {
    if (integerOr(key, fallback, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()) !=
        expected)
      refuse(at(key) + ": " + what + " is not supported");
  }

  static std::int64_t wholeNumber(const Json& value, const std::string& where, std::int64_t lo, std::int64_t hi) {
    std::int64_t number = 0;
    if (value.is_number_unsigned()) {
      const auto v = value.get<std::uint64_t>();
      number = v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(v);
    } else if (value.is_number_integer()) {
      number = value.get<std::int64_t>();
    } else if (value.is_number_float() && std::isfinite(value.get<double>()) &&
               std::trunc(value.get<double>()) == value.get<double>() && std::abs(value.get<double>()) < 9.0e18) {
      number = static_cast<std::int64_t>(value.get<double>());
    } else {
      refuse(where + ": expected a whole number, found " + value.dump());
    }
    if (number < lo || number > hi)
      refuse(where + " = " + value.dump() + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return number;
  }

private:
  const Json& object_;
  std::string where_;
};

void checkVersion(const Json& model, const std::string& where, bool required) {
  if (!model.contains("version")) {
    if (required) refuse(where + "missing key 'version'");
    return;
  }
  if (!model.at("version").is_string()) refuse(where + "version must be a text");
  const std::string text = model.at("version").get<std::string>();
  const ModelVersion version = parseVersion(text);
  if (version.major != 0 || version.minor < 5 || version.minor > 7)
    refuse(where + "unsupported model version " + text + " (versions 0.5 to 0.7 are read)");
}

void checkActivationWidth(const ActivationConfig& activation, int channels, const std::string& where) {
  if (activation.type != ActivationType::PReLU || activation.params.size() <= 1) return;
  if (activation.params.size() != static_cast<std::size_t>(channels))
    refuse(where + ": PReLU has " + std::to_string(activation.params.size()) + " slopes for " +
           std::to_string(channels) + " channels");
}

ActivationConfig activationAt(const Fields& fields, const char* key) {
  try {
    return readActivation(fields.required(key));
  } catch (const Json::exception& e) {
    refuse(fields.at(key) + ": " + e.what());
  }
}

void checkMonoChannels(const Fields& config) {
  config.mustBe("in_channels", 1, 1, "more than one input channel");
  config.mustBe("out_channels", 1, 1, "more than one output channel");
}

std::vector<int> dilationsOf(const Fields& fields) {
  const Json& list = fields.required("dilations");
  if (!list.is_array() || list.empty() || static_cast<std::int64_t>(list.size()) > kMaxLayersPerArray)
    refuse(fields.at("dilations") + " must be a list of 1 to " + std::to_string(kMaxLayersPerArray) + " numbers");
  std::vector<int> dilations;
  for (std::size_t i = 0; i < list.size(); ++i)
    dilations.push_back(static_cast<int>(Fields::wholeNumber(
        list[i], fields.at("dilations") + "[" + std::to_string(i) + "]", 1, kMaxReceptiveField)));
  return dilations;
}

void checkReceptiveField(std::int64_t frames, const std::string& where) {
  if (frames > kMaxReceptiveField)
    refuse(where + ": receptive field of " + std::to_string(frames) + " frames is over the limit of " +
           std::to_string(kMaxReceptiveField));
}

std::int64_t waveNetReceptiveField(const WaveNetLayout& layout) {
  std::int64_t frames = 1;
  for (const LayerArrayLayout& array : layout.arrays)
    for (const WaveNetLayerLayout& layer : array.layers)
      frames += static_cast<std::int64_t>(layer.kernelSize - 1) * layer.dilation;
  return frames;
}

ModelLayout readModel(const Json& model, const std::string& where, int depth);

LinearLayout readLinear(const Fields& config, std::int64_t& weights) {
  LinearLayout layout;
  layout.receptiveField = static_cast<int>(config.integer("receptive_field", 1, kMaxReceptiveField));
  layout.bias = config.boolean("bias");
  checkMonoChannels(config);
  weights = layout.receptiveField + (layout.bias ? 1 : 0);
  return layout;
}

ConvNetLayout readConvNet(const Fields& config, std::int64_t& weights) {
  ConvNetLayout layout;
  layout.channels = static_cast<int>(config.integer("channels", 1, kMaxChannels));
  layout.batchnorm = config.boolean("batchnorm");
  layout.dilations = dilationsOf(config);
  layout.activation = activationAt(config, "activation");
  checkActivationWidth(layout.activation, layout.channels, config.at("activation"));
  config.mustBe("groups", 1, 1, "grouped convolution");
  checkMonoChannels(config);

  std::int64_t frames = 1;
  for (int dilation : layout.dilations) frames += dilation;
  checkReceptiveField(frames, config.where());

  const std::int64_t c = layout.channels;
  weights = c + 1;  // head
  for (std::size_t i = 0; i < layout.dilations.size(); ++i) {
    const std::int64_t in = i == 0 ? 1 : c;
    weights += 2 * c * in + (layout.batchnorm ? 4 * c + 1 : c);
  }
  return layout;
}

LstmLayout readLstm(const Fields& config, std::int64_t& weights) {
  LstmLayout layout;
  layout.layers = static_cast<int>(config.integer("num_layers", 1, kMaxLayersPerArray));
  layout.inputSize = static_cast<int>(config.integer("input_size", 1, 1));
  layout.hiddenSize = static_cast<int>(config.integer("hidden_size", 1, kMaxHiddenSize));
  checkMonoChannels(config);
  const std::int64_t h = layout.hiddenSize;
  weights = h + 1;  // head
  for (int layer = 0; layer < layout.layers; ++layer) {
    const std::int64_t in = layer == 0 ? layout.inputSize : h;
    weights += 4 * h * (in + h) + 4 * h + 2 * h;
  }
  return layout;
}

void refuseUnsupportedLayerOptions(const Fields& array, int channels) {
  if (array.has("head") && !array.required("head").is_null()) refuse(array.at("head") + ": a layer head is not supported");
  array.mustBe("bottleneck", channels, channels, "a bottleneck narrower than the channels");
  array.mustBe("groups_input", 1, 1, "grouped convolution");
  array.mustBe("groups_input_mixin", 1, 1, "grouped convolution");
  if (array.has("layer1x1")) {
    const Fields layer1x1(array.required("layer1x1"), array.at("layer1x1"));
    if (!layer1x1.boolean("active")) refuse(layer1x1.where() + ": an inactive layer1x1 is not supported");
    layer1x1.mustBe("groups", 1, 1, "grouped convolution");
  }
  if (array.has("head1x1")) {
    const Fields head1x1(array.required("head1x1"), array.at("head1x1"));
    if (head1x1.boolean("active")) refuse(head1x1.where() + ": an active head1x1 is not supported");
  }
  for (const char* key : kFilmKeys) {
    if (!array.has(key)) continue;
    const Json& film = array.required(key);
    const bool inactive = (film.is_boolean() && !film.get<bool>()) ||
                          (film.is_object() && film.contains("active") && film.at("active").is_boolean() &&
                           !film.at("active").get<bool>());
    if (!inactive) refuse(array.at(key) + ": FiLM is not supported");
  }
}

LayerArrayLayout readLayerArray(const Fields& array, int conditionSize) {
  LayerArrayLayout layout;
  layout.inputSize = static_cast<int>(array.integer("input_size", 1, kMaxChannels));
  layout.conditionSize = static_cast<int>(array.integer("condition_size", 1, kMaxChannels));
  if (layout.conditionSize != conditionSize)
    refuse(array.at("condition_size") + " = " + std::to_string(layout.conditionSize) + " but the condition has " +
           std::to_string(conditionSize) + " channels");
  layout.channels = static_cast<int>(array.integer("channels", 1, kMaxChannels));
  refuseUnsupportedLayerOptions(array, layout.channels);
  layout.headSize = static_cast<int>(array.integer("head_size", 1, kMaxChannels));
  layout.headBias = array.boolean("head_bias");

  const std::vector<int> dilations = dilationsOf(array);
  const std::size_t n = dilations.size();
  std::vector<int> kernels;
  if (array.has("kernel_sizes") && array.required("kernel_sizes").is_array()) {
    const Json& list = array.required("kernel_sizes");
    if (list.size() != n) refuse(array.at("kernel_sizes") + ": kernel_sizes length does not match dilations length");
    for (std::size_t i = 0; i < n; ++i)
      kernels.push_back(static_cast<int>(
          Fields::wholeNumber(list[i], array.at("kernel_sizes") + "[" + std::to_string(i) + "]", 1, kMaxKernelSize)));
  } else {
    kernels.assign(n, static_cast<int>(array.integer("kernel_size", 1, kMaxKernelSize)));
  }

  std::vector<LayerActivation> activations;
  try {
    activations = readLayerActivations(array.json(), n);
  } catch (const std::exception& e) {
    refuse(array.where() + ": " + e.what());
  }
  for (std::size_t i = 0; i < n; ++i) {
    checkActivationWidth(activations[i].primary, layout.channels, array.at("activation"));
    if (activations[i].secondary)
      checkActivationWidth(*activations[i].secondary, layout.channels, array.at("secondary_activation"));
    layout.layers.push_back({dilations[i], kernels[i], std::move(activations[i])});
  }
  return layout;
}

std::int64_t layerArrayWeights(const LayerArrayLayout& array) {
  const std::int64_t c = array.channels;
  std::int64_t weights = c * array.inputSize;
  for (const WaveNetLayerLayout& layer : array.layers) {
    const std::int64_t z = layer.activation.gating == GatingMode::None ? c : 2 * c;
    weights += z * c * layer.kernelSize + z + z * array.conditionSize + c * c + c;
  }
  weights += static_cast<std::int64_t>(array.headSize) * c + (array.headBias ? array.headSize : 0);
  return weights;
}

WaveNetLayout readWaveNet(const Fields& config, int depth, std::int64_t& weights) {
  WaveNetLayout layout;
  if (config.has("head") && !config.required("head").is_null()) refuse(config.at("head") + ": a WaveNet head is not supported");
  config.mustBe("in_channels", 1, 1, "more than one input channel");

  int conditionSize = 1;
  if (config.has("condition_dsp")) {
    const Json& condition = config.required("condition_dsp");
    const std::string where = config.at("condition_dsp") + ".";
    checkConditionDepth(depth + 1);
    auto conditionLayout = std::make_shared<ModelLayout>(readModel(condition, where, depth + 1));
    const auto* conditionWaveNet = std::get_if<WaveNetLayout>(&conditionLayout->architecture);
    if (conditionWaveNet == nullptr) refuse(config.at("condition_dsp") + ": a condition model must be a WaveNet");
    conditionSize = conditionWaveNet->arrays.back().headSize;
    layout.condition = std::move(conditionLayout);
  }

  const Json& layers = config.required("layers");
  if (!layers.is_array() || layers.empty() || static_cast<std::int64_t>(layers.size()) > kMaxLayerArrays)
    refuse(config.at("layers") + " must be a list of 1 to " + std::to_string(kMaxLayerArrays) + " layer arrays");
  weights = 1;  // head scale
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Fields array(layers[i], config.at("layers") + "[" + std::to_string(i) + "]");
    LayerArrayLayout arrayLayout = readLayerArray(array, conditionSize);
    const int expectedInput = i == 0 ? 1 : layout.arrays.back().channels;
    if (arrayLayout.inputSize != expectedInput)
      refuse(array.at("input_size") + " = " + std::to_string(arrayLayout.inputSize) + " but its input has " +
             std::to_string(expectedInput) + " channels");
    if (i > 0 && arrayLayout.channels != layout.arrays.back().headSize)
      refuse(array.at("channels") + " = " + std::to_string(arrayLayout.channels) + " but the head it continues has " +
             std::to_string(layout.arrays.back().headSize) + " channels");
    weights += layerArrayWeights(arrayLayout);
    layout.arrays.push_back(std::move(arrayLayout));
  }
  checkReceptiveField(waveNetReceptiveField(layout), config.where());
  return layout;
}

ModelLayout readModel(const Json& model, const std::string& where, int depth) {
  if (!model.is_object()) refuse(where + "model must be a JSON object");
  checkVersion(model, where, depth == 0);
  if (!model.contains("architecture") || !model.at("architecture").is_string())
    refuse(where + "architecture must be a text");
  const std::string architecture = model.at("architecture").get<std::string>();
  if (!model.contains("config")) refuse(where + "missing key 'config'");
  const Fields config(model.at("config"), where + "config");

  ModelLayout layout;
  std::int64_t expected = 0;
  if (architecture == "Linear")
    layout.architecture = readLinear(config, expected);
  else if (architecture == "ConvNet")
    layout.architecture = readConvNet(config, expected);
  else if (architecture == "LSTM")
    layout.architecture = readLstm(config, expected);
  else if (architecture == "WaveNet")
    layout.architecture = readWaveNet(config, depth, expected);
  else
    refuse("Unknown architecture: " + architecture);

  // Sizes are checked first, so a count of the order of the file is all that
  // can be allocated here.
  try {
    appendWeights(model, layout.weights);
  } catch (const Json::exception& e) {
    refuse(where + "weights: " + e.what());
  }
  if (static_cast<std::int64_t>(layout.weights.size()) != expected)
    refuse(where + "expected " + std::to_string(expected) + " weights, found " + std::to_string(layout.weights.size()));
  for (std::size_t i = 0; i < layout.weights.size(); ++i)
    if (!std::isfinite(layout.weights[i])) refuse(where + "weights[" + std::to_string(i) + "] is not finite");

  if (model.contains("sample_rate")) {
    const Json& rate = model.at("sample_rate");
    if (!rate.is_number() || !std::isfinite(rate.get<double>()))
      refuse(where + "sample_rate must be a finite number, found " + rate.dump());
    layout.sampleRate = rate.get<double>();
  }
  return layout;
}

}  // namespace

ModelLayout readModelLayout(const Json& document) {
  if (document.is_object() && document.contains("architecture") && document.at("architecture") == "SlimmableContainer") {
    checkVersion(document, "", false);
    // Rendered at full size: the last submodel, whatever slim value.
    return readModel(chooseSubmodel(document, std::numeric_limits<double>::infinity()).model, "", 0);
  }
  return readModel(document, "", 0);
}

std::int64_t lstmPrewarmFrames(double sampleRate) {
  const double rate = sampleRate > 0.0 ? sampleRate : kLstmDefaultRate;
  return static_cast<std::int64_t>(std::min(0.5 * rate, static_cast<double>(kMaxReceptiveField)));
}

std::int64_t prewarmFrames(const ModelLayout& layout) {
  return std::visit(
      [&layout](const auto& architecture) -> std::int64_t {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>) {
          return architecture.receptiveField;
        } else if constexpr (std::is_same_v<T, ConvNetLayout>) {
          std::int64_t frames = 1;
          for (int dilation : architecture.dilations) frames += dilation;
          return frames;
        } else if constexpr (std::is_same_v<T, LstmLayout>) {
          return lstmPrewarmFrames(layout.sampleRate);
        } else {
          return waveNetReceptiveField(architecture) +
                 (architecture.condition ? prewarmFrames(*architecture.condition) : 0);
        }
      },
      layout.architecture);
}

}  // namespace nam
