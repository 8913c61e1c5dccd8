#include "audio/nam/NamModelLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "audio/nam/LstmKernels.h"
#include "audio/nam/NamKernels.h"

namespace nam {

namespace {

constexpr std::array<const char*, 8> kFilmKeys = {
    "conv_pre_film",       "conv_post_film",       "input_mixin_pre_film", "input_mixin_post_film",
    "activation_pre_film", "activation_post_film", "layer1x1_post_film",   "head1x1_post_film",
};

// One JSON object of the document, with its place in the document for the
// errors ("config.layers[1]").
class Fields {
public:
  Fields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) refuse([&] { return where_ + " must be a JSON object"; });
  }

  const Json& json() const { return object_; }
  const std::string& where() const { return where_; }
  std::string at(const char* key) const { return where_ + "." + key; }
  bool has(const char* key) const { return object_.contains(key); }

  const Json& required(const char* key) const {
    if (!object_.contains(key)) refuse([&] { return where_ + ": missing key '" + key + "'"; });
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
    if (!value.is_boolean()) refuse([&] { return at(key) + ": expected true or false, found " + quotedJson(value); });
    return value.get<bool>();
  }

  // A key whose only value the renderer implements is `expected`.
  void mustBe(const char* key, std::int64_t expected, std::int64_t fallback, const char* what) const {
    if (integerOr(key, fallback, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()) !=
        expected)
      refuse([&] { return at(key) + ": " + what + " is not supported"; });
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
      refuse([&] { return where + ": expected a whole number, found " + quotedJson(value); });
    }
    if (number < lo || number > hi)
      refuse([&] {
        return where + " = " + quotedJson(value) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
      });
    return number;
  }

private:
  const Json& object_;
  std::string where_;
};

// A model's key, or where it has none, the key of the container it is a
// submodel of (version and sample rate): read where it stands, as a copy of
// the container's keys into each submodel would cost their size each time.
const Json* keyOf(const Json& model, const Json* container, const char* key) {
  if (model.contains(key)) return &model.at(key);
  if (container != nullptr && container->contains(key)) return &container->at(key);
  return nullptr;
}

void checkVersion(const Json* value, const std::string& where, bool required) {
  if (value == nullptr) {
    if (required) refuse([&] { return where + "missing key 'version'"; });
    return;
  }
  if (!value->is_string()) refuse([&] { return where + "version must be a text"; });
  const auto& text = value->get_ref<const std::string&>();
  const ModelVersion version = parseVersion(text);
  if (version.major != 0 || version.minor < 5 || version.minor > 7)
    refuse([&] { return where + "unsupported model version " + quotedText(text) + " (versions 0.5 to 0.7 are read)"; });
}

void checkActivationWidth(const ActivationConfig& activation, int channels, const std::string& where) {
  if (activation.type != ActivationType::PReLU || activation.params.size() <= 1) return;
  if (activation.params.size() != static_cast<std::size_t>(channels))
    refuse([&] {
      return where + ": PReLU has " + std::to_string(activation.params.size()) + " slopes for " +
             std::to_string(channels) + " channels";
    });
}

ActivationConfig activationAt(const Fields& fields, const char* key) {
  try {
    return readActivation(fields.required(key));
  } catch (const Json::exception& e) {
    refuse([&] { return fields.at(key) + ": " + e.what(); });
  }
}

void checkMonoChannels(const Fields& config) {
  config.mustBe("in_channels", 1, 1, "more than one input channel");
  config.mustBe("out_channels", 1, 1, "more than one output channel");
}

std::vector<int> dilationsOf(const Fields& fields) {
  const Json& list = fields.required("dilations");
  if (!list.is_array() || list.empty() || static_cast<std::int64_t>(list.size()) > kMaxLayersPerArray)
    refuse([&] {
      return fields.at("dilations") + " must be a list of 1 to " + std::to_string(kMaxLayersPerArray) + " numbers";
    });
  std::vector<int> dilations;
  for (std::size_t i = 0; i < list.size(); ++i)
    dilations.push_back(static_cast<int>(Fields::wholeNumber(
        list[i], fields.at("dilations") + "[" + std::to_string(i) + "]", 1, kMaxReceptiveField)));
  return dilations;
}

void checkReceptiveField(std::int64_t frames, const std::string& where) {
  if (frames > kMaxReceptiveField)
    refuse([&] {
      return where + ": receptive field of " + std::to_string(frames) + " frames is over the limit of " +
             std::to_string(kMaxReceptiveField);
    });
}

// One file's reading. Every size in the file is checked before any weight
// is read, so a count of the order of the file is all that is allocated, and
// the cap on held weights holds for the file, however its models nest.
struct FileReading {
  struct Weights {
    const Json* weightList;  // the model whose "weights" these are
    std::string where;
    ModelLayout* layout;
    std::int64_t expected;
  };

  std::int64_t held = 0;
  std::vector<Weights> weights;  // condition models first

  // Adds the weights `where` holds to those of the file so far.
  void hold(std::int64_t more, const std::string& where) {
    held += more;
    if (held > kMaxHeldWeights)
      refuse([&] {
        return where + ": " + std::to_string(held) + " weights held in the file up to here, over the limit of " +
               std::to_string(kMaxHeldWeights);
      });
  }
};

ModelLayout readModel(const Json& model, const std::string& where, int depth, FileReading& reading,
                      std::int64_t& expected, const Json* container = nullptr);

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

LstmLayout readLstm(const Fields& config, bool asCondition, std::int64_t& weights) {
  LstmLayout layout;
  layout.layers = static_cast<int>(config.integer("num_layers", 1, kMaxLayersPerArray));
  layout.inputSize = static_cast<int>(config.integer("input_size", 1, 1));
  layout.hiddenSize = static_cast<int>(config.integer("hidden_size", 1, kMaxHiddenSize));
  if (asCondition) {
    config.mustBe("in_channels", 1, 1, "more than one input channel");
    layout.outChannels = static_cast<int>(config.integerOr("out_channels", 1, 1, kMaxChannels));
  } else {
    checkMonoChannels(config);
  }
  const std::int64_t h = layout.hiddenSize;
  weights = layout.outChannels * (h + 1);  // head
  for (int layer = 0; layer < layout.layers; ++layer) {
    const std::int64_t in = layer == 0 ? layout.inputSize : h;
    weights += 4 * h * (in + h) + 4 * h + 2 * h;
  }
  return layout;
}

// A group count of a convolution from `in` to `out` channels.
int groupsOf(const Fields& fields, const char* key, std::int64_t in, std::int64_t out) {
  const auto groups = fields.integerOr(key, 1, 1, kMaxChannels);
  if (in % groups != 0 || out % groups != 0)
    refuse([&] {
      return fields.at(key) + " = " + std::to_string(groups) + " does not divide " + std::to_string(in) + " and " +
             std::to_string(out) + " channels";
    });
  return static_cast<int>(groups);
}

// The layer-array head: the "head" object, or the older head_size/head_bias.
void readArrayHead(const Fields& array, LayerArrayLayout& layout) {
  if (array.has("head") && !array.required("head").is_null()) {
    const Fields head(array.required("head"), array.at("head"));
    layout.headSize = static_cast<int>(head.integer("out_channels", 1, kMaxChannels));
    layout.headKernel = static_cast<int>(head.integer("kernel_size", 1, kMaxKernelSize));
    layout.headDilation = static_cast<int>(head.integerOr("head_dilation", 1, 1, kMaxReceptiveField));
    layout.headBias = head.boolean("bias");
  } else {
    layout.headSize = static_cast<int>(array.integer("head_size", 1, kMaxChannels));
    layout.headBias = array.boolean("head_bias");
  }
}

// The 1x1 options and FiLM placements; what they need of each other is
// checked as the reference checks it.
void readLayerOptions(const Fields& array, LayerArrayLayout& layout) {
  const std::int64_t c = layout.channels;
  const std::int64_t b = layout.bottleneck;
  if (array.has("layer1x1")) {
    const Fields layer1x1(array.required("layer1x1"), array.at("layer1x1"));
    layout.layer1x1 = layer1x1.boolean("active");
    // The settings of an inactive 1x1 are not read, as in the reference.
    if (layout.layer1x1) layout.layer1x1Groups = groupsOf(layer1x1, "groups", b, c);
  }
  if (!layout.layer1x1 && b != c)
    refuse([&] {
      return array.at("layer1x1") + ": an inactive layer1x1 needs the bottleneck (" + std::to_string(b) +
             ") to equal the channels (" + std::to_string(c) + ")";
    });
  if (array.has("head1x1")) {
    const Fields head1x1(array.required("head1x1"), array.at("head1x1"));
    layout.head1x1 = head1x1.boolean("active");
    if (layout.head1x1) {
      layout.head1x1Out = static_cast<int>(head1x1.integer("out_channels", 1, kMaxChannels));
      layout.head1x1Groups = groupsOf(head1x1, "groups", b, layout.head1x1Out);
    }
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(kFilmSlots); ++i) {
    const char* key = kFilmKeys[i];
    if (!array.has(key)) continue;
    const Json& value = array.required(key);
    if (value.is_boolean() && !value.get<bool>()) continue;
    const Fields film(value, array.at(key));
    FilmLayout& slot = layout.films[i];
    slot.active = !film.has("active") || film.boolean("active");
    slot.shift = !film.has("shift") || film.boolean("shift");
    if (!slot.active) continue;
    if (static_cast<FilmSlot>(i) == FilmSlot::Layer1x1Post && !layout.layer1x1)
      refuse([&] { return film.where() + ": FiLM after an inactive layer1x1"; });
    if (static_cast<FilmSlot>(i) == FilmSlot::Head1x1Post && !layout.head1x1)
      refuse([&] { return film.where() + ": FiLM after an inactive head1x1"; });
    // Gated and plain layers modulate different widths: the groups must
    // divide each.
    for (const WaveNetLayerLayout& layer : layout.layers) {
      const std::int64_t out = (slot.shift ? 2 : 1) * std::int64_t{layout.filmRows(static_cast<FilmSlot>(i), layer)};
      slot.groups = groupsOf(film, "groups", layout.conditionSize, out);
    }
  }
}

LayerArrayLayout readLayerArray(const Fields& array, int conditionSize) {
  LayerArrayLayout layout;
  layout.inputSize = static_cast<int>(array.integer("input_size", 1, kMaxChannels));
  layout.conditionSize = static_cast<int>(array.integer("condition_size", 1, kMaxChannels));
  if (layout.conditionSize != conditionSize)
    refuse([&] {
      return array.at("condition_size") + " = " + std::to_string(layout.conditionSize) + " but the condition has " +
             std::to_string(conditionSize) + " channels";
    });
  layout.channels = static_cast<int>(array.integer("channels", 1, kMaxChannels));
  layout.bottleneck = static_cast<int>(array.integerOr("bottleneck", layout.channels, 1, kMaxChannels));
  readArrayHead(array, layout);

  const std::vector<int> dilations = dilationsOf(array);
  const std::size_t n = dilations.size();
  std::vector<int> kernels;
  if (array.has("kernel_sizes") && array.required("kernel_sizes").is_array()) {
    const Json& list = array.required("kernel_sizes");
    if (list.size() != n)
      refuse([&] { return array.at("kernel_sizes") + ": kernel_sizes length does not match dilations length"; });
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
    refuse([&] { return array.where() + ": " + e.what(); });
  }
  for (std::size_t i = 0; i < n; ++i) {
    checkActivationWidth(activations[i].primary, layout.bottleneck, array.at("activation"));
    if (activations[i].secondary)
      checkActivationWidth(*activations[i].secondary, layout.bottleneck, array.at("secondary_activation"));
    layout.layers.push_back({dilations[i], kernels[i], std::move(activations[i])});
  }

  // A gated layer's convolutions give twice the bottleneck: the groups must
  // divide every layer's width.
  for (const WaveNetLayerLayout& layer : layout.layers) {
    layout.groupsInput = groupsOf(array, "groups_input", layout.channels, layout.zRows(layer));
    layout.groupsMixin = groupsOf(array, "groups_input_mixin", layout.conditionSize, layout.zRows(layer));
  }
  readLayerOptions(array, layout);
  return layout;
}

std::int64_t convWeights(std::int64_t in, std::int64_t out, std::int64_t kernel, std::int64_t groups, bool bias) {
  return out * (in / groups) * kernel + (bias ? out : 0);
}

// The weights of a layer array, a grouped convolution's being its groups'
// own (all the renderer holds).
std::int64_t layerArrayWeights(const LayerArrayLayout& array) {
  const std::int64_t c = array.channels;
  const std::int64_t b = array.bottleneck;
  const std::int64_t condition = array.conditionSize;
  std::int64_t weights = c * array.inputSize;
  for (const WaveNetLayerLayout& layer : array.layers) {
    const std::int64_t z = array.zRows(layer);
    weights += convWeights(c, z, layer.kernelSize, array.groupsInput, true);
    weights += convWeights(condition, z, 1, array.groupsMixin, false);
    if (array.layer1x1) weights += convWeights(b, c, 1, array.layer1x1Groups, true);
    if (array.head1x1) weights += convWeights(b, array.head1x1Out, 1, array.head1x1Groups, true);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kFilmSlots); ++i) {
      const FilmLayout& film = array.films[i];
      if (!film.active) continue;
      const std::int64_t rows = (film.shift ? 2 : 1) * std::int64_t{array.filmRows(static_cast<FilmSlot>(i), layer)};
      weights += convWeights(condition, rows, 1, film.groups, true);
    }
  }
  weights += convWeights(array.headInputs(), array.headSize, array.headKernel, 1, array.headBias);
  return weights;
}

std::int64_t arrayReceptiveField(const LayerArrayLayout& array) {
  std::int64_t frames = static_cast<std::int64_t>(array.headKernel - 1) * array.headDilation;
  for (const WaveNetLayerLayout& layer : array.layers)
    frames += static_cast<std::int64_t>(layer.kernelSize - 1) * layer.dilation;
  return frames;
}

PostHeadLayout readPostHead(const Fields& head, int inChannels, std::int64_t& weights) {
  PostHeadLayout layout;
  layout.inChannels = inChannels;
  if (head.has("in_channels") && !head.required("in_channels").is_null() &&
      head.integer("in_channels", 1, kMaxChannels) != inChannels)
    refuse([&] {
      return head.at("in_channels") + " must equal the last layer array's head size (" + std::to_string(inChannels) +
             ")";
    });
  layout.channels = static_cast<int>(head.integer("channels", 1, kMaxChannels));
  layout.outChannels = static_cast<int>(head.integer("out_channels", 1, kMaxChannels));
  const Json& list = head.required("kernel_sizes");
  if (!list.is_array() || list.empty() || static_cast<std::int64_t>(list.size()) > kMaxLayersPerArray)
    refuse([&] {
      return head.at("kernel_sizes") + " must be a list of 1 to " + std::to_string(kMaxLayersPerArray) + " numbers";
    });
  for (std::size_t i = 0; i < list.size(); ++i)
    layout.kernelSizes.push_back(static_cast<int>(
        Fields::wholeNumber(list[i], head.at("kernel_sizes") + "[" + std::to_string(i) + "]", 1, kMaxKernelSize)));
  layout.activation = activationAt(head, "activation");
  std::int64_t in = inChannels;
  for (std::size_t i = 0; i < layout.kernelSizes.size(); ++i) {
    checkActivationWidth(layout.activation, static_cast<int>(in), head.at("activation"));
    const std::int64_t out = i + 1 == layout.kernelSizes.size() ? layout.outChannels : layout.channels;
    weights += convWeights(in, out, layout.kernelSizes[i], 1, true);
    in = out;
  }
  return layout;
}

std::int64_t waveNetReceptiveField(const WaveNetLayout& layout) {
  std::int64_t frames = 0;
  for (const LayerArrayLayout& array : layout.arrays) frames += arrayReceptiveField(array);
  if (layout.head)
    for (int kernel : layout.head->kernelSizes) frames += kernel - 1;
  return frames;
}

// The key that gives a WaveNet's output channels.
std::string outputKey(const Fields& config, const WaveNetLayout& layout) {
  if (layout.head) return config.at("head") + ".out_channels";
  const std::string last = config.at("layers") + "[" + std::to_string(layout.arrays.size() - 1) + "]";
  const Json& array = config.required("layers").back();
  return last + (array.contains("head") && !array.at("head").is_null() ? ".head.out_channels" : ".head_size");
}

WaveNetLayout readWaveNet(const Fields& config, int depth, std::int64_t& weights, FileReading& reading) {
  WaveNetLayout layout;
  config.mustBe("in_channels", 1, 1, "more than one input channel");

  int conditionSize = 1;
  if (config.has("condition_dsp") && !config.required("condition_dsp").is_null()) {
    const Json& condition = config.required("condition_dsp");
    const std::string where = config.at("condition_dsp") + ".";
    checkConditionDepth(depth + 1);
    std::int64_t expected = 0;
    auto conditionLayout = std::make_shared<ModelLayout>(readModel(condition, where, depth + 1, reading, expected));
    reading.weights.push_back({&condition, where, conditionLayout.get(), expected});
    conditionSize = outputChannels(*conditionLayout);
    layout.condition = std::move(conditionLayout);
  }

  const Json& layers = config.required("layers");
  if (!layers.is_array() || layers.empty() || static_cast<std::int64_t>(layers.size()) > kMaxLayerArrays)
    refuse([&] {
      return config.at("layers") + " must be a list of 1 to " + std::to_string(kMaxLayerArrays) + " layer arrays";
    });
  weights = 1;  // head scale
  reading.hold(1, config.where());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Fields array(layers[i], config.at("layers") + "[" + std::to_string(i) + "]");
    LayerArrayLayout arrayLayout = readLayerArray(array, conditionSize);
    const int expectedInput = i == 0 ? 1 : layout.arrays.back().channels;
    if (arrayLayout.inputSize != expectedInput)
      refuse([&] {
        return array.at("input_size") + " = " + std::to_string(arrayLayout.inputSize) + " but its input has " +
               std::to_string(expectedInput) + " channels";
      });
    if (i > 0 && arrayLayout.channels != layout.arrays.back().headSize)
      refuse([&] {
        return array.at("channels") + " = " + std::to_string(arrayLayout.channels) + " but the head it continues has " +
               std::to_string(layout.arrays.back().headSize) + " channels";
      });
    // The head sum starts from the previous array's head: the widths must agree.
    if (i > 0 && arrayLayout.headInputs() != layout.arrays.back().headSize)
      refuse([&] {
        return array.where() + ": its layers give the head " + std::to_string(arrayLayout.headInputs()) +
               " channels but the head it continues has " + std::to_string(layout.arrays.back().headSize);
      });
    weights += layerArrayWeights(arrayLayout);
    reading.hold(layerArrayWeights(arrayLayout), array.where());
    layout.arrays.push_back(std::move(arrayLayout));
  }
  if (config.has("head") && !config.required("head").is_null()) {
    std::int64_t headWeights = 0;
    layout.head = readPostHead(Fields(config.required("head"), config.at("head")), layout.arrays.back().headSize,
                               headWeights);
    weights += headWeights;
    reading.hold(headWeights, config.at("head"));
  }
  // A condition model hands all its outputs on; the model itself is mono.
  if (depth == 0 && layout.outChannels() != 1)
    refuse([&] { return outputKey(config, layout) + ": more than one output channel is not supported"; });
  checkReceptiveField(waveNetReceptiveField(layout) + 1, config.where());
  return layout;
}

std::string rateText(double rate) {
  if (rate < 0.0) return "none";
  std::ostringstream text;
  text << rate;
  return text.str();
}

double readSampleRate(const Json* sampleRate, const std::string& where) {
  if (sampleRate == nullptr) return -1.0;
  const Json& rate = *sampleRate;
  if (!rate.is_number() || !std::isfinite(rate.get<double>()))
    refuse([&] { return where + "sample_rate must be a finite number, found " + quotedJson(rate); });
  const double value = rate.get<double>();
  if (!(value >= kMinSampleRate && value <= kMaxSampleRate))
    refuse([&] {
      return where + "sample_rate = " + quotedJson(rate) + " is outside " + rateText(kMinSampleRate) + ".." +
             rateText(kMaxSampleRate) + " Hz";
    });
  return value;
}

// A condition model runs on its parent's frames: at any other rate it
// would describe another signal.
void checkConditionRate(const ModelLayout& layout, const std::string& where) {
  const auto* waveNet = std::get_if<WaveNetLayout>(&layout.architecture);
  if (waveNet == nullptr || !waveNet->condition || waveNet->condition->sampleRate == layout.sampleRate) return;
  refuse([&] {
    return where + "config.condition_dsp.sample_rate (" + rateText(waveNet->condition->sampleRate) +
           ") differs from the sample_rate of the model it conditions (" + rateText(layout.sampleRate) + ")";
  });
}

// The architecture and its sizes, from "architecture" and "config" alone;
// `expected` counts the model's own weights.
ModelLayout readArchitecture(const Json& model, const std::string& where, int depth, FileReading& reading,
                             std::int64_t& expected) {
  if (!model.contains("architecture") || !model.at("architecture").is_string())
    refuse([&] { return where + "architecture must be a text"; });
  const auto& architecture = model.at("architecture").get_ref<const std::string&>();
  if (!model.contains("config")) refuse([&] { return where + "missing key 'config'"; });
  const Fields config(model.at("config"), where + "config");

  ModelLayout layout;
  const std::int64_t heldBefore = reading.held;
  if (architecture == "Linear")
    layout.architecture = readLinear(config, expected);
  else if (architecture == "ConvNet")
    layout.architecture = readConvNet(config, expected);
  else if (architecture == "LSTM")
    layout.architecture = readLstm(config, depth > 0, expected);
  else if (architecture == "WaveNet")
    layout.architecture = readWaveNet(config, depth, expected, reading);
  else
    refuse([&] { return "Unknown architecture: " + quotedText(architecture); });
  // The other architectures hold their weights as the file gives them.
  if (architecture != "WaveNet") reading.hold(expected, config.where());
  layout.weightsHeld = reading.held - heldBefore;
  return layout;
}

// The model's layout without its weights, which `expected` counts; a
// container's submodel without a version or sample rate of its own has the
// container's.
ModelLayout readModel(const Json& model, const std::string& where, int depth, FileReading& reading,
                      std::int64_t& expected, const Json* container) {
  if (!model.is_object()) refuse([&] { return where + "model must be a JSON object"; });
  checkVersion(keyOf(model, container, "version"), where, depth == 0);
  ModelLayout layout = readArchitecture(model, where, depth, reading, expected);
  layout.sampleRate = readSampleRate(keyOf(model, container, "sample_rate"), where);
  checkConditionRate(layout, where);
  return layout;
}

// Reads at most one weight past the count: a list far longer than its
// model is refused as the streaming reader refuses it, in the same words.
void readWeights(const FileReading::Weights& model) {
  const std::string& where = model.where;
  std::vector<float>& weights = model.layout->weights;
  try {
    appendWeights(*model.weightList, weights, static_cast<std::size_t>(model.expected) + 1);
  } catch (const Json::exception& e) {
    refuse([&] { return where + "weights: " + e.what(); });
  }
  const auto found = static_cast<std::int64_t>(weights.size());
  if (found > model.expected) refuseWeightCount(where, model.expected, std::nullopt);
  if (found < model.expected) refuseWeightCount(where, model.expected, found);
  for (std::size_t i = 0; i < weights.size(); ++i)
    if (!std::isfinite(weights[i])) refuse([&] { return where + "weights[" + std::to_string(i) + "] is not finite"; });
}

// The floats of a history of `history` frames before blocks of `block`, as
// HistoryBuffer and PlanarHistory hold them.
std::int64_t historyFloats(std::int64_t channels, std::int64_t history, std::int64_t block) {
  return channels * (history + std::max(block, history));
}

// A WaveNet layer's input (twice with a FiLM before its convolution) and
// its scratch of kLayerTile frames.
std::int64_t layerFloats(const LayerArrayLayout& array, const WaveNetLayerLayout& layer, std::int64_t block) {
  std::int64_t filmRows = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kFilmSlots); ++i)
    if (array.films[i].active)
      filmRows = std::max<std::int64_t>(
          filmRows, (array.films[i].shift ? 2 : 1) * std::int64_t{array.filmRows(static_cast<FilmSlot>(i), layer)});
  const std::int64_t scratchRows = 2 * std::int64_t{array.zRows(layer)} +
                                   (layer.activation.gating == GatingMode::Blended ? array.bottleneck : 0) + filmRows +
                                   array.conditionSize + (array.head1x1 ? array.head1x1Out : 0) + array.channels;
  const std::int64_t inputs = array.film(FilmSlot::ConvPre).active ? 2 : 1;
  return inputs * historyFloats(array.channels, std::int64_t{layer.dilation} * (layer.kernelSize - 1), block) +
         scratchRows * kLayerTile;
}

// A layer array: its layers, its head sum, its output and head output, and
// the planar copies of its input, condition, output and head.
std::int64_t arrayFloats(const LayerArrayLayout& array, std::int64_t block) {
  std::int64_t floats =
      historyFloats(array.headInputs(), std::int64_t{array.headDilation} * (array.headKernel - 1), block) +
      block * (array.inputSize + array.conditionSize + 2 * std::int64_t{array.channels} + 2 * array.headSize);
  for (const WaveNetLayerLayout& layer : array.layers) floats += layerFloats(array, layer, block);
  return floats;
}

std::int64_t postHeadFloats(const PostHeadLayout& head, std::int64_t block) {
  std::int64_t floats = block * head.outChannels;
  std::int64_t in = head.inChannels;
  for (std::size_t i = 0; i < head.kernelSizes.size(); ++i) {
    floats += historyFloats(in, head.kernelSizes[i] - 1, block);
    in = i + 1 == head.kernelSizes.size() ? head.outChannels : head.channels;
  }
  return floats;
}

// The largest part of a model's buffers, named where it stands in the file.
struct RenderPart {
  std::string where;
  std::int64_t floats = 0;
};

// Adds the floats of the model's buffers (its condition models' included)
// to `total`; with `largest`, keeps there the largest of its parts: a layer
// array, a post-stack head, a model of another architecture.
void addRenderFloats(const ModelLayout& layout, std::int64_t block, const std::string& where, std::int64_t& total,
                     RenderPart* largest) {
  const auto part = [&](std::int64_t floats, const auto& name) {
    total += floats;
    if (largest != nullptr && floats > largest->floats) *largest = {name(), floats};
  };
  const std::string config = largest != nullptr ? where + "config" : std::string();
  std::visit(
      [&](const auto& architecture) {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>) {
          part(historyFloats(1, architecture.receptiveField - 1, block), [&] { return config; });
        } else if constexpr (std::is_same_v<T, ConvNetLayout>) {
          std::int64_t floats = block * architecture.channels;
          for (std::size_t i = 0; i < architecture.dilations.size(); ++i)
            floats += historyFloats(i == 0 ? 1 : architecture.channels, architecture.dilations[i], block);
          part(floats, [&] { return config; });
        } else if constexpr (std::is_same_v<T, LstmLayout>) {
          // Each layer's state and scratch, and its description for the
          // kernel in a vector that grows a layer at a time.
          const std::int64_t padded = (architecture.hiddenSize + kLstmUnitGroup - 1) / kLstmUnitGroup * kLstmUnitGroup;
          const std::int64_t blockFloats = 2 * std::int64_t{sizeof(LstmLayerBlock)} / std::int64_t{sizeof(float)};
          part((3 * padded + blockFloats) * architecture.layers, [&] { return config; });
        } else {
          if (const ModelLayout* condition = architecture.condition.get()) {
            if (!std::holds_alternative<WaveNetLayout>(condition->architecture))
              total += block * outputChannels(*condition);
            addRenderFloats(*condition, block, where + "config.condition_dsp.", total, largest);
          }
          for (std::size_t i = 0; i < architecture.arrays.size(); ++i)
            part(arrayFloats(architecture.arrays[i], block),
                 [&] { return config + ".layers[" + std::to_string(i) + "]"; });
          if (architecture.head) part(postHeadFloats(*architecture.head, block), [&] { return config + ".head"; });
          total += block * architecture.arrays.back().headSize;
        }
      },
      layout.architecture);
}

// What the renderer does a frame besides one multiply-add a weight held, in
// multiply-adds of a dense layer of 256 channels (its products' rate),
// measured on the x86-64-v3 path with models of each shape just under the
// cap (`NamModelBenchmark`'s pre-warm table). A product goes block by block
// of up to 4 rows of one group, each block loading each of its inputs once
// a frame, so a block costs a setup and its loads whatever its rows: a
// grouped or depthwise convolution costs far more than its weights. Every
// row of an activation, a FiLM or a sum is a pass over the frames, and a
// layer a step besides.
constexpr std::int64_t kRowBlockWork = 6;
constexpr std::int64_t kRowPassWork = 4;
constexpr std::int64_t kLayerStepWork = 8;
// A layer of more rows than this finds its piece of frames outside the
// core's cache at each pass: its passes and row blocks cost twice as much
// (depthwise layers of 256 channels against 64, alike otherwise).
constexpr std::int64_t kCachedLayerRows = 128;
// A product of more weights than this reads them from beyond the core's
// cache each piece of frames, half a multiply-add more a weight (layers of
// 256 channels and kernel 16 against kernel 3).
constexpr std::int64_t kCachedProductWeights = std::int64_t{1} << 18;
// A tap further back than the caches hold (the model writes
// kCachedHistoryBytes of history in fewer frames than its delay) is read
// from memory, each input's tap once a frame (the other row blocks of its
// group find it cached). A group of many rows has other work to do while
// it waits; one of a few rows (a depthwise convolution, a head of one or two
// outputs) waits on every such tap: a layer's convolution reads a few of
// them a block (groups of 3 to 8 rows, in blocks of 3 or 4 rows, wait
// longest, and so do the taps of a layer of few channels, with no other
// group's rows to work on meanwhile), a head over many inputs all of them at
// once. A tap further back than kDistantHistoryBytes waits half as long again.
constexpr std::int64_t kCachedHistoryBytes = std::int64_t{2} << 20;
constexpr std::int64_t kDistantHistoryBytes = std::int64_t{16} << 20;
constexpr std::int64_t kWaitingGroupRows = 32;
constexpr std::int64_t kNarrowLayerRows = 16;
constexpr std::int64_t kFarLayerTapWork = 44;
constexpr std::int64_t kFarNarrowGroupTapWork = 72;
constexpr std::int64_t kFarHeadTapWork = 28;
// An LSTM goes a frame at a time: every weight is read again each frame
// (from memory once a layer's outgrow the caches, kCachedLstmWeights), and
// each layer waits on its last frame's activations.
constexpr std::int64_t kLstmWeightWork = 1;
constexpr std::int64_t kLstmFarWeightWork = 4;
constexpr std::int64_t kCachedLstmWeights = std::int64_t{1} << 18;
constexpr std::int64_t kLstmLayerStepWork = 512;
// A ConvNet block's product runs at about two thirds of the rate of a
// WaveNet layer's of the same channels and kernel: a unit more for each
// kConvNetWeightsPerUnit of its weights.
constexpr std::int64_t kConvNetWeightsPerUnit = 2;
// A Linear model's taps all reach back through its one history.
constexpr std::int64_t kLinearTapWork = 1;

// The history rows the renderer writes a frame for the model and its
// condition models.
std::int64_t historyRows(const ModelLayout& layout) {
  return std::visit(
      [](const auto& architecture) -> std::int64_t {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>) {
          return 1;
        } else if constexpr (std::is_same_v<T, ConvNetLayout>) {
          return 1 + architecture.channels * static_cast<std::int64_t>(architecture.dilations.size() - 1);
        } else if constexpr (std::is_same_v<T, LstmLayout>) {
          return 0;
        } else {
          std::int64_t rows = architecture.condition ? historyRows(*architecture.condition) : 0;
          for (const LayerArrayLayout& array : architecture.arrays)
            rows += array.headInputs() + array.channels * static_cast<std::int64_t>(array.layers.size());
          return rows;
        }
      },
      layout.architecture);
}

// A product from `in` to `out` rows in `groups` groups, its taps `dilation`
// frames apart, in a model that writes `rows` history rows a frame; a tap
// read from memory costs `farTapWork`.
struct ProductWork {
  std::int64_t rows;
  std::int64_t farTapWork = kFarLayerTapWork;

  std::int64_t operator()(std::int64_t in, std::int64_t out, std::int64_t kernel, std::int64_t groups,
                          std::int64_t dilation = 1) const {
    const std::int64_t blocks = groups * ((out / groups + 3) / 4);
    // Loads cost a quarter of a multiply-add: a dense block uses each for 4 rows.
    std::int64_t work = (out > kCachedLayerRows ? 2 : 1) * kRowBlockWork * blocks + blocks * (in / groups) * kernel / 4;
    const std::int64_t weights = in / groups * out * kernel;
    if (weights > kCachedProductWeights) work += weights / 2;
    const std::int64_t groupRows = out / groups;
    const std::int64_t reach = dilation * rows * std::int64_t{sizeof(float)};
    if (kernel > 1 && groupRows <= kWaitingGroupRows && reach > kCachedHistoryBytes) {
      const std::int64_t tap =
          groupRows >= 3 && (groupRows <= 8 || in <= kNarrowLayerRows) ? std::max(farTapWork, kFarNarrowGroupTapWork)
                                                                         : farTapWork;
      work += (reach > kDistantHistoryBytes ? 3 : 2) * tap * in * (kernel - 1) / 2;
    }
    return work;
  }
};

std::int64_t layerWork(const LayerArrayLayout& array, const WaveNetLayerLayout& layer, const ProductWork& product) {
  const std::int64_t c = array.channels;
  const std::int64_t b = array.bottleneck;
  const std::int64_t z = array.zRows(layer);
  std::int64_t work = kLayerStepWork + product(c, z, layer.kernelSize, array.groupsInput, layer.dilation) +
                      product(array.conditionSize, z, 1, array.groupsMixin);
  std::int64_t passes = z + b + c;
  if (array.layer1x1) work += product(b, c, 1, array.layer1x1Groups);
  if (array.head1x1) work += product(b, array.head1x1Out, 1, array.head1x1Groups);
  for (std::size_t i = 0; i < static_cast<std::size_t>(kFilmSlots); ++i) {
    const FilmLayout& film = array.films[i];
    if (!film.active) continue;
    const std::int64_t rows = array.filmRows(static_cast<FilmSlot>(i), layer);
    work += product(array.conditionSize, (film.shift ? 2 : 1) * rows, 1, film.groups);
    passes += rows;
  }
  return work + (c > kCachedLayerRows ? 2 : 1) * kRowPassWork * passes;
}

std::int64_t arrayWork(const LayerArrayLayout& array, std::int64_t rows) {
  const ProductWork product{rows};
  const ProductWork head{rows, kFarHeadTapWork};
  std::int64_t work = kLayerStepWork + product(array.inputSize, array.channels, 1, 1) +
                      head(array.headInputs(), array.headSize, array.headKernel, 1, array.headDilation);
  for (const WaveNetLayerLayout& layer : array.layers) work += layerWork(array, layer, product);
  return work;
}

// The work of a frame of the model and its condition models besides their
// weights, in a file whose models write `rows` history rows a frame.
std::int64_t frameOverhead(const ModelLayout& layout, std::int64_t rows) {
  return std::visit(
      [rows](const auto& architecture) -> std::int64_t {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>) {
          return kLinearTapWork * architecture.receptiveField;
        } else if constexpr (std::is_same_v<T, ConvNetLayout>) {
          const ProductWork product{rows};
          std::int64_t work = 0;
          for (std::size_t i = 0; i < architecture.dilations.size(); ++i) {
            const std::int64_t in = i == 0 ? 1 : architecture.channels;
            work += kLayerStepWork + kRowPassWork * architecture.channels +
                    product(in, architecture.channels, 2, 1, architecture.dilations[i]) +
                    in * architecture.channels * 2 / kConvNetWeightsPerUnit;
          }
          return work;
        } else if constexpr (std::is_same_v<T, LstmLayout>) {
          const std::int64_t h = architecture.hiddenSize;
          std::int64_t work = 0;
          for (int layer = 0; layer < architecture.layers; ++layer) {
            const std::int64_t weights = 4 * h * ((layer == 0 ? architecture.inputSize : h) + h);
            work += kLstmLayerStepWork + (weights > kCachedLstmWeights ? kLstmFarWeightWork : kLstmWeightWork) * weights;
          }
          return work;
        } else {
          std::int64_t work = architecture.condition ? frameOverhead(*architecture.condition, rows) : 0;
          for (const LayerArrayLayout& array : architecture.arrays) work += arrayWork(array, rows);
          if (architecture.head) {
            const ProductWork product{rows};
            std::int64_t in = architecture.head->inChannels;
            for (std::size_t i = 0; i < architecture.head->kernelSizes.size(); ++i) {
              const std::int64_t out = i + 1 == architecture.head->kernelSizes.size() ? architecture.head->outChannels
                                                                                     : architecture.head->channels;
              work += kLayerStepWork + kRowPassWork * in + product(in, out, architecture.head->kernelSizes[i], 1);
              in = out;
            }
          }
          return work;
        }
      },
      layout.architecture);
}

std::int64_t frameOverhead(const ModelLayout& layout) { return frameOverhead(layout, historyRows(layout)); }

// What the renderer will allocate and run before it renders a model, from
// its sizes alone.
void checkRenderCost(const ModelLayout& layout, const std::string& where) {
  const std::int64_t bytes = renderBytes(layout);
  if (bytes > kMaxRenderBytes)
    refuse([&] {
      std::int64_t total = 0;
      RenderPart largest;
      addRenderFloats(layout, kMaxRenderBlock, where, total, &largest);
      return where + "buffers of " + std::to_string(bytes) + " bytes for the renderer's blocks of " +
             std::to_string(kMaxRenderBlock) + " frames, over the limit of " + std::to_string(kMaxRenderBytes) +
             " (the largest part, " + largest.where + ", " +
             std::to_string(largest.floats * std::int64_t{sizeof(float)}) + " bytes)";
    });
  const std::int64_t work = prewarmWork(layout);
  if (work > kMaxPrewarmWork)
    refuse([&] {
      return where + "pre-warm of " + std::to_string(work) + " units of work (" +
             std::to_string(prewarmFrames(layout)) + " frames, each of " + std::to_string(layout.weightsHeld) +
             " weights held and " + std::to_string(frameOverhead(layout)) +
             " for its layers' other work), over the limit of " + std::to_string(kMaxPrewarmWork);
    });
}

// A top-level model: the document's, or a submodel of `container`.
ModelLayout readTopModel(const Json& model, const std::string& where, const Json* container = nullptr) {
  FileReading reading;
  std::int64_t expected = 0;
  ModelLayout layout = readModel(model, where, 0, reading, expected, container);
  checkRenderCost(layout, where);
  reading.weights.push_back({&model, where, &layout, expected});
  for (const FileReading::Weights& weights : reading.weights) readWeights(weights);
  return layout;
}

}  // namespace

ModelLayout readModelLayout(const Json& document, double slim) {
  if (!isContainer(document)) return readTopModel(document, "");
  checkVersion(keyOf(document, nullptr, "version"), "", false);
  const std::size_t chosen = submodelIndex(document, slim);
  // The renderer and the converter hold one submodel, but a container with
  // any submodel they would refuse is refused whole, whichever is chosen.
  const Json& submodels = document.at("config").at("submodels");
  ModelLayout layout;
  for (std::size_t i = 0; i < submodels.size(); ++i) {
    ModelLayout submodel =
        readTopModel(submodels[i].at("model"), "config.submodels[" + std::to_string(i) + "].model.", &document);
    if (i == chosen) layout = std::move(submodel);
  }
  return layout;
}

std::optional<std::int64_t> ownWeightCount(const Json& model, int depth) {
  const QuietRefusals quiet;
  try {
    FileReading reading;
    std::int64_t expected = 0;
    readArchitecture(model, "", depth, reading, expected);
    return expected;
  } catch (const std::exception&) {
    // The whole reading names the fault once the file is read.
    return std::nullopt;
  }
}

int LayerArrayLayout::filmRows(FilmSlot slot, const WaveNetLayerLayout& layer) const {
  switch (slot) {
    case FilmSlot::ConvPre:
    case FilmSlot::Layer1x1Post:
      return channels;
    case FilmSlot::MixinPre:
      return conditionSize;
    case FilmSlot::ConvPost:
    case FilmSlot::MixinPost:
    case FilmSlot::ActivationPre:
      return zRows(layer);
    case FilmSlot::ActivationPost:
      return bottleneck;
    case FilmSlot::Head1x1Post:
      return head1x1Out;
  }
  return 0;
}

int outputChannels(const ModelLayout& layout) {
  if (const auto* waveNet = std::get_if<WaveNetLayout>(&layout.architecture)) return waveNet->outChannels();
  if (const auto* lstm = std::get_if<LstmLayout>(&layout.architecture)) return lstm->outChannels;
  return 1;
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
                 (architecture.condition ? prewarmFrames(*architecture.condition) : 1);
        }
      },
      layout.architecture);
}

std::int64_t renderBytes(const ModelLayout& layout, int maxBlock) {
  // The model's silence and discarded output for its pre-warm.
  std::int64_t floats = 2 * std::int64_t{maxBlock};
  addRenderFloats(layout, maxBlock, "", floats, nullptr);
  return floats * std::int64_t{sizeof(float)};
}

std::int64_t prewarmWork(const ModelLayout& layout) {
  return prewarmFrames(layout) * (layout.weightsHeld + frameOverhead(layout));
}

}  // namespace nam
