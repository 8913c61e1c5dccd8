/*
 * Checks a parsed model document and builds its ModelLayout in two passes. The first reads every
 * size, activation, group count, version and sample rate, and derives the model's weight count
 * from the sizes. The second runs only after all of that and the render cost have passed: it reads
 * the weight lists into the layouts. readTopModel starts a FileReading, and readModel checks
 * version and rate around readArchitecture, which hands the config to its architecture's reader. A
 * WaveNet's condition_dsp recurses with the same FileReading, so held weights add up over the
 * whole nest and a condition's list is queued before its parent's.
 */
#include "audio/nam/NamModelLayout.h"

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "audio/nam/NamRenderCost.h"

namespace nam {

namespace {

// Indexed by a cast of the position to FilmSlot, so this order is taken as FilmSlot's order:
// kFilmKeys[i] and layout.films[i] name the same slot.
constexpr std::array<const char*, 8> kFilmKeys = {
    "conv_pre_film",       "conv_post_film",       "input_mixin_pre_film", "input_mixin_post_film",
    "activation_pre_film", "activation_post_film", "layer1x1_post_film",   "head1x1_post_film",
};

// One JSON object of the document, with its place in the document for the
// errors ("config.layers[1]").
class Fields {
public:
  // Refuses anything but an object at once, so every lookup below may assume one; `where_` is the
  // path prefix every message and at() builds on.
  Fields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) refuse([&] { return where_ + " must be a JSON object"; });
  }

  const Json& json() const { return object_; }
  const std::string& where() const { return where_; }
  std::string at(const char* key) const { return where_ + "." + key; }
  bool has(const char* key) const { return object_.contains(key); }

  // A present key whose value is null is returned as it stands; the readers that allow a null
  // check for it themselves before calling this.
  const Json& required(const char* key) const {
    if (!object_.contains(key)) refuse([&] { return where_ + ": missing key '" + key + "'"; });
    return object_.at(key);
  }

  std::int64_t integer(const char* key, std::int64_t lo, std::int64_t hi) const {
    return wholeNumber(required(key), at(key), lo, hi);
  }

  // An absent key gives `fallback` unchecked against lo..hi; a present one must be a whole number
  // in range.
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
    // The full int64 range lets any whole number through to the comparison. For example,
    // in_channels absent reads 1 and passes, while 2 is refused with `what`; a non-number is still
    // refused by wholeNumber.
    if (integerOr(key, fallback, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()) !=
        expected)
      refuse([&] { return at(key) + ": " + what + " is not supported"; });
  }

  // Accepts integers, and floats with no fraction part such as 3.0; 3.5, text, NaN or infinities
  // are refused as not whole.
  static std::int64_t wholeNumber(const Json& value, const std::string& where, std::int64_t lo, std::int64_t hi) {
    std::int64_t number = 0;
    if (value.is_number_unsigned()) {
      const auto v = value.get<std::uint64_t>();
      // An unsigned value above int64's maximum becomes that maximum, so the range check below
      // refuses it rather than letting it wrap to a negative.
      number = v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(v);
    } else if (value.is_number_integer()) {
      number = value.get<std::int64_t>();
    } else if (value.is_number_float() && std::isfinite(value.get<double>()) &&
               std::trunc(value.get<double>()) == value.get<double>() && std::abs(value.get<double>()) < 9.0e18) {
      // The bound of 9e18 keeps the cast inside int64; 1e300 is whole and finite but fails it and
      // is refused as not a whole number.
      number = static_cast<std::int64_t>(value.get<double>());
    } else {
      refuse([&] { return where + ": expected a whole number, found " + quotedJson(value); });
    }
    // Example: channels = 300 against 1..256 gives "config.channels = 300 is outside 1..256".
    if (number < lo || number > hi)
      refuse([&] {
        return where + " = " + quotedJson(value) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
      });
    return number;
  }

private:
  // Held by reference: a Fields must not outlive the Json it was built on.
  const Json& object_;
  std::string where_;
};

// A model's key, or where it has none, the key of the container it is a
// submodel of (version and sample rate): read where it stands, as a copy of
// the container's keys into each submodel would cost their size each time.
const Json* keyOf(const Json& model, const Json* container, const char* key) {
  // The model's own key wins; a top-level model and a condition model are read with no container,
  // so they see only their own keys.
  if (model.contains(key)) return &model.at(key);
  if (container != nullptr && container->contains(key)) return &container->at(key);
  return nullptr;
}

// `where` is a path ending in "." or empty, so the messages are appended to it directly; only a
// depth-0 model must have a version.
void checkVersion(const Json* value, const std::string& where, bool required) {
  if (value == nullptr) {
    if (required) refuse([&] { return where + "missing key 'version'"; });
    return;
  }
  if (!value->is_string()) refuse([&] { return where + "version must be a text"; });
  const auto& text = value->get_ref<const std::string&>();
  const ModelVersion version = parseVersion(text);
  // Only major 0 with minor 5 to 7 is read: "0.6.1" passes, "0.4" and "1.0" are refused, whatever
  // parseVersion makes of the rest.
  if (version.major != 0 || version.minor < 5 || version.minor > 7)
    refuse([&] { return where + "unsupported model version " + quotedText(text) + " (versions 0.5 to 0.7 are read)"; });
}

void checkActivationWidth(const ActivationConfig& activation, int channels, const std::string& where) {
  // Only a PReLU with more than one slope has a width; a single slope serves every channel. Eight
  // slopes for 16 channels is refused.
  if (activation.type != ActivationType::PReLU || activation.params.size() <= 1) return;
  if (activation.params.size() != static_cast<std::size_t>(channels))
    refuse([&] {
      return where + ": PReLU has " + std::to_string(activation.params.size()) + " slopes for " +
             std::to_string(channels) + " channels";
    });
}

// Errors the activation reader raises as JSON exceptions are refused again with the key's path in
// front.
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
  // The length is checked before anything is pushed, so at most kMaxLayersPerArray entries are
  // read; each dilation must lie in 1..kMaxReceptiveField.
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
  // A weight list waiting to be read: its JSON, error path, the layout it fills and the count its
  // sizes gave.
  struct Weights {
    const Json* weightList;  // the model whose "weights" these are
    std::string where;
    ModelLayout* layout;
    std::int64_t expected;
  };

  // Running total over every model of the file; each hold() refuses as soon as the sum passes
  // kMaxHeldWeights.
  std::int64_t held = 0;
  std::vector<Weights> weights;  // condition models first

  // Adds the weights `where` holds to those of the file so far.
  void hold(std::int64_t more, const std::string& where) {
    // Example: after 2^25 − 10 weights held, a layer array of 20 weights brings the total over the
    // limit and is refused at that array's path.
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
  // Example: receptive_field 32 with bias gives 33 weights.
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
  // One frame plus each dilation: dilations [1, 2, 4] give 8 frames.
  for (int dilation : layout.dilations) frames += dilation;
  checkReceptiveField(frames, config.where());

  const std::int64_t c = layout.channels;
  weights = c + 1;  // head
  for (std::size_t i = 0; i < layout.dilations.size(); ++i) {
    const std::int64_t in = i == 0 ? 1 : c;
    // Each layer adds 2·c·in plus 4c+1 with batchnorm or c without, where in is 1 for the first
    // layer and c after. With c = 16, dilations [1, 2] and no batchnorm: head 17, layer 0 gives 32
    // + 16, layer 1 gives 512 + 16, for 593 in all.
    weights += 2 * c * in + (layout.batchnorm ? 4 * c + 1 : c);
  }
  return layout;
}

LstmLayout readLstm(const Fields& config, bool asCondition, std::int64_t& weights) {
  LstmLayout layout;
  layout.layers = static_cast<int>(config.integer("num_layers", 1, kMaxLayersPerArray));
  // The range 1..1 makes any input size but 1 a refusal.
  layout.inputSize = static_cast<int>(config.integer("input_size", 1, 1));
  layout.hiddenSize = static_cast<int>(config.integer("hidden_size", 1, kMaxHiddenSize));
  if (asCondition) {
    config.mustBe("in_channels", 1, 1, "more than one input channel");
    // A condition model may hand several outputs on, so only its input is held to 1; a top-level
    // LSTM must be mono on both sides.
    layout.outChannels = static_cast<int>(config.integerOr("out_channels", 1, 1, kMaxChannels));
  } else {
    checkMonoChannels(config);
  }
  const std::int64_t h = layout.hiddenSize;
  weights = layout.outChannels * (h + 1);  // head
  for (int layer = 0; layer < layout.layers; ++layer) {
    const std::int64_t in = layer == 0 ? layout.inputSize : h;
    // Example: hidden 8, one layer of input 1, one output: head 8·9 = 9, layer 32·9 + 32 + 16 =
    // 336, for 345 in all.
    weights += 4 * h * (in + h) + 4 * h + 2 * h;
  }
  return layout;
}

// A group count of a convolution from `in` to `out` channels.
int groupsOf(const Fields& fields, const char* key, std::int64_t in, std::int64_t out) {
  const auto groups = fields.integerOr(key, 1, 1, kMaxChannels);
  // Example: 16 in and 24 out take groups 8 but refuse groups 3, which divides neither 16 nor 24.
  if (in % groups != 0 || out % groups != 0)
    refuse([&] {
      return fields.at(key) + " = " + std::to_string(groups) + " does not divide " + std::to_string(in) + " and " +
             std::to_string(out) + " channels";
    });
  return static_cast<int>(groups);
}

// The layer-array head: the "head" object, or the older head_size/head_bias.
void readArrayHead(const Fields& array, LayerArrayLayout& layout) {
  // A null "head" counts as absent. The older form leaves headKernel and headDilation at 1, so its
  // head adds nothing to the receptive field.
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
  // Without the key the layer1x1 stays active, as the layout's default says, with one group.
  if (array.has("layer1x1")) {
    const Fields layer1x1(array.required("layer1x1"), array.at("layer1x1"));
    layout.layer1x1 = layer1x1.boolean("active");
    // The settings of an inactive 1x1 are not read, as in the reference.
    if (layout.layer1x1) layout.layer1x1Groups = groupsOf(layer1x1, "groups", b, c);
  }
  // With no 1x1 the residual adds the bottleneck-wide activation straight to the channels, so the
  // two widths must agree.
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
    // An absent key or false leaves the slot inactive. A true is refused by Fields, as only an
    // object describes a FiLM.
    if (value.is_boolean() && !value.get<bool>()) continue;
    const Fields film(value, array.at(key));
    FilmLayout& slot = layout.films[i];
    // "active" and "shift" are each true when absent; an object {"active": false} leaves the slot
    // off with nothing more read.
    slot.active = !film.has("active") || film.boolean("active");
    slot.shift = !film.has("shift") || film.boolean("shift");
    if (!slot.active) continue;
    // A FiLM after a 1x1 needs that 1x1 to be active, as there is no output for it to modulate
    // otherwise.
    if (static_cast<FilmSlot>(i) == FilmSlot::Layer1x1Post && !layout.layer1x1)
      refuse([&] { return film.where() + ": FiLM after an inactive layer1x1"; });
    if (static_cast<FilmSlot>(i) == FilmSlot::Head1x1Post && !layout.head1x1)
      refuse([&] { return film.where() + ": FiLM after an inactive head1x1"; });
    // Gated and plain layers modulate different widths: the groups must
    // divide each.
    for (const WaveNetLayerLayout& layer : layout.layers) {
      // A shift doubles the rows the FiLM's convolution gives, so both halves must split into the
      // groups.
      const std::int64_t out = (slot.shift ? 2 : 1) * std::int64_t{layout.filmRows(static_cast<FilmSlot>(i), layer)};
      // Each pass reads the same key, so the one count stored has been checked against every
      // layer's width.
      slot.groups = groupsOf(film, "groups", layout.conditionSize, out);
    }
  }
}

LayerArrayLayout readLayerArray(const Fields& array, int conditionSize) {
  LayerArrayLayout layout;
  layout.inputSize = static_cast<int>(array.integer("input_size", 1, kMaxChannels));
  layout.conditionSize = static_cast<int>(array.integer("condition_size", 1, kMaxChannels));
  // conditionSize is 1 without a condition model, otherwise that model's output channels; the
  // array must declare the same.
  if (layout.conditionSize != conditionSize)
    refuse([&] {
      return array.at("condition_size") + " = " + std::to_string(layout.conditionSize) + " but the condition has " +
             std::to_string(conditionSize) + " channels";
    });
  layout.channels = static_cast<int>(array.integer("channels", 1, kMaxChannels));
  // Without "bottleneck" the activation is as wide as the channels.
  layout.bottleneck = static_cast<int>(array.integerOr("bottleneck", layout.channels, 1, kMaxChannels));
  readArrayHead(array, layout);

  const std::vector<int> dilations = dilationsOf(array);
  const std::size_t n = dilations.size();
  std::vector<int> kernels;
  // A "kernel_sizes" that is not a list falls back to "kernel_size", which then must be present
  // and gives every layer the same kernel.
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
    // Any error from the activation reader is refused again with the array's path in front.
    activations = readLayerActivations(array.json(), n);
  } catch (const std::exception& e) {
    refuse([&] { return array.where() + ": " + e.what(); });
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Secondary activations are checked against the bottleneck as well.
    checkActivationWidth(activations[i].primary, layout.bottleneck, array.at("activation"));
    if (activations[i].secondary)
      checkActivationWidth(*activations[i].secondary, layout.bottleneck, array.at("secondary_activation"));
    layout.layers.push_back({dilations[i], kernels[i], std::move(activations[i])});
  }

  // A gated layer's convolutions give twice the bottleneck: the groups must
  // divide every layer's width.
  for (const WaveNetLayerLayout& layer : layout.layers) {
    // Like the FiLM groups, each pass reads the same key and checks it against the layer at hand,
    // gated or plain.
    layout.groupsInput = groupsOf(array, "groups_input", layout.channels, layout.zRows(layer));
    layout.groupsMixin = groupsOf(array, "groups_input_mixin", layout.conditionSize, layout.zRows(layer));
  }
  readLayerOptions(array, layout);
  return layout;
}

std::int64_t convWeights(std::int64_t in, std::int64_t out, std::int64_t kernel, std::int64_t groups, bool bias) {
  // Example: 16 in, 32 out, kernel 3, groups 4 with bias give 32·4·3 + 32 = 416.
  return out * (in / groups) * kernel + (bias ? out : 0);
}

// The weights of a layer array, a grouped convolution's being its groups'
// own (all the renderer holds).
std::int64_t layerArrayWeights(const LayerArrayLayout& array) {
  const std::int64_t c = array.channels;
  const std::int64_t b = array.bottleneck;
  const std::int64_t condition = array.conditionSize;
  // The input rewiring from inputSize to channels, with no bias.
  std::int64_t weights = c * array.inputSize;
  for (const WaveNetLayerLayout& layer : array.layers) {
    const std::int64_t z = array.zRows(layer);
    weights += convWeights(c, z, layer.kernelSize, array.groupsInput, true);
    weights += convWeights(condition, z, 1, array.groupsMixin, false);
    if (array.layer1x1) weights += convWeights(b, c, 1, array.layer1x1Groups, true);
    if (array.head1x1) weights += convWeights(b, array.head1x1Out, 1, array.head1x1Groups, true);
    // Each active FiLM adds a biased 1x1 convolution from the condition, its rows doubled with a
    // shift.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kFilmSlots); ++i) {
      const FilmLayout& film = array.films[i];
      if (!film.active) continue;
      const std::int64_t rows = (film.shift ? 2 : 1) * std::int64_t{array.filmRows(static_cast<FilmSlot>(i), layer)};
      weights += convWeights(condition, rows, 1, film.groups, true);
    }
  }
  // The head reads headInputs() rows, the bottleneck or the head1x1 width, and is never grouped.
  weights += convWeights(array.headInputs(), array.headSize, array.headKernel, 1, array.headBias);
  return weights;
}

std::int64_t arrayReceptiveField(const LayerArrayLayout& array) {
  // Each convolution reaches back (kernel − 1)·dilation frames: kernels of 3 at dilations 1, 2 and
  // 4 with a head kernel of 1 reach 2 + 4 + 8 = 14.
  std::int64_t frames = static_cast<std::int64_t>(array.headKernel - 1) * array.headDilation;
  for (const WaveNetLayerLayout& layer : array.layers)
    frames += static_cast<std::int64_t>(layer.kernelSize - 1) * layer.dilation;
  return frames;
}

PostHeadLayout readPostHead(const Fields& head, int inChannels, std::int64_t& weights) {
  PostHeadLayout layout;
  layout.inChannels = inChannels;
  // "in_channels" may be absent or null; given, it must match the last array's head size.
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
  // The convolutions chain from the last head's width through `channels` to outChannels on the
  // last one. With 8 in, channels 16, out 1 and kernels [3, 1]: 16·8·3 + 16 = 400, then 16 + 1 =
  // 17, adding 417 to `weights`.
  std::int64_t in = inChannels;
  for (std::size_t i = 0; i < layout.kernelSizes.size(); ++i) {
    // The activation is checked against each stage's own input width, so a many-slope PReLU must
    // fit every one of them.
    checkActivationWidth(layout.activation, static_cast<int>(in), head.at("activation"));
    const std::int64_t out = i + 1 == layout.kernelSizes.size() ? layout.outChannels : layout.channels;
    weights += convWeights(in, out, layout.kernelSizes[i], 1, true);
    in = out;
  }
  return layout;
}

// The key that gives a WaveNet's output channels.
std::string outputKey(const Fields& config, const WaveNetLayout& layout) {
  // Only for a message: the path of whichever key set the output width, the post head's or the
  // last array's in its new or older form.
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
    // The condition is one level deeper than its parent and is checked as such before it is read.
    checkConditionDepth(depth + 1);
    std::int64_t expected = 0;
    // Read with no container, so a condition model has no version or sample rate but its own.
    auto conditionLayout = std::make_shared<ModelLayout>(readModel(condition, where, depth + 1, reading, expected));
    // Queued after any conditions the condition itself holds, and before its parent, which
    // readTopModel queues last; the shared pointer keeps the layout's address fixed for
    // readWeights.
    reading.weights.push_back({&condition, where, conditionLayout.get(), expected});
    conditionSize = outputChannels(*conditionLayout);
    layout.condition = std::move(conditionLayout);
  }

  const Json& layers = config.required("layers");
  if (!layers.is_array() || layers.empty() || static_cast<std::int64_t>(layers.size()) > kMaxLayerArrays)
    refuse([&] {
      return config.at("layers") + " must be a list of 1 to " + std::to_string(kMaxLayerArrays) + " layer arrays";
    });
  // The one head-scale weight is held before the arrays, so the limit counts it with them.
  weights = 1;  // head scale
  reading.hold(1, config.where());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Fields array(layers[i], config.at("layers") + "[" + std::to_string(i) + "]");
    LayerArrayLayout arrayLayout = readLayerArray(array, conditionSize);
    // The first array reads the mono input; each later one reads the previous array's channels.
    const int expectedInput = i == 0 ? 1 : layout.arrays.back().channels;
    if (arrayLayout.inputSize != expectedInput)
      refuse([&] {
        return array.at("input_size") + " = " + std::to_string(arrayLayout.inputSize) + " but its input has " +
               std::to_string(expectedInput) + " channels";
      });
    // The head sum runs through the arrays, so each must carry on from the previous head's width.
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
    // Held array by array, so an oversized file is refused at the first array past the limit.
    reading.hold(layerArrayWeights(arrayLayout), array.where());
    layout.arrays.push_back(std::move(arrayLayout));
  }
  if (config.has("head") && !config.required("head").is_null()) {
    std::int64_t headWeights = 0;
    // The post head starts from the last array's head width, which readPostHead checks against its
    // own "in_channels".
    layout.head = readPostHead(Fields(config.required("head"), config.at("head")), layout.arrays.back().headSize,
                               headWeights);
    weights += headWeights;
    reading.hold(headWeights, config.at("head"));
  }
  // A condition model hands all its outputs on; the model itself is mono.
  if (depth == 0 && layout.outChannels() != 1)
    refuse([&] { return outputKey(config, layout) + ": more than one output channel is not supported"; });
  // The plus one counts the newest frame, which waveNetReceptiveField leaves out.
  checkReceptiveField(waveNetReceptiveField(layout) + 1, config.where());
  return layout;
}

std::string rateText(double rate) {
  // A negative rate is the -1 of a file without one.
  if (rate < 0.0) return "none";
  std::ostringstream text;
  text << rate;
  return text.str();
}

double readSampleRate(const Json* sampleRate, const std::string& where) {
  if (sampleRate == nullptr) return -1.0;
  const Json& rate = *sampleRate;
  // Absent gives -1 and is allowed; a present rate must be a finite number. Text and null are
  // refused here.
  if (!rate.is_number() || !std::isfinite(rate.get<double>()))
    refuse([&] { return where + "sample_rate must be a finite number, found " + quotedJson(rate); });
  const double value = rate.get<double>();
  // Written as a negation so that a value compared unordered would fail too; 44100 passes and 1000
  // is refused.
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
  // Two absent rates are both -1 and agree. A condition without sample_rate under a 48000 Hz
  // parent reads -1 and is refused.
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
  // The difference from here counts every weight this model and its condition models held.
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
  // For a WaveNet this includes what its condition models held in the recursion.
  layout.weightsHeld = reading.held - heldBefore;
  return layout;
}

// The model's layout without its weights, which `expected` counts; a
// container's submodel without a version or sample rate of its own has the
// container's.
ModelLayout readModel(const Json& model, const std::string& where, int depth, FileReading& reading,
                      std::int64_t& expected, const Json* container) {
  if (!model.is_object()) refuse([&] { return where + "model must be a JSON object"; });
  // The version comes first, so a file of another version is refused before its architecture is
  // looked at.
  checkVersion(keyOf(model, container, "version"), where, depth == 0);
  ModelLayout layout = readArchitecture(model, where, depth, reading, expected);
  // The rate is read after the architecture, so the condition's rate is already in its layout for
  // the comparison.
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
    // The cap of expected + 1 lets a list one too long show itself without reading a long one
    // whole.
    appendWeights(*model.weightList, weights, static_cast<std::size_t>(model.expected) + 1);
  } catch (const Json::exception& e) {
    refuse([&] { return where + "weights: " + e.what(); });
  }
  const auto found = static_cast<std::int64_t>(weights.size());
  // Too many weights are reported without a found count, as only expected + 1 were read.
  if (found > model.expected) refuseWeightCount(where, model.expected, std::nullopt);
  if (found < model.expected) refuseWeightCount(where, model.expected, found);
  // Non-finite values are refused by index only after the count has matched.
  for (std::size_t i = 0; i < weights.size(); ++i)
    if (!std::isfinite(weights[i])) refuse([&] { return where + "weights[" + std::to_string(i) + "] is not finite"; });
}

// A top-level model: the document's, or a submodel of `container`.
ModelLayout readTopModel(const Json& model, const std::string& where, const Json* container = nullptr) {
  // A fresh FileReading per top-level model: in a container each submodel has the weight limit to
  // itself.
  FileReading reading;
  std::int64_t expected = 0;
  ModelLayout layout = readModel(model, where, 0, reading, expected, container);
  // The render cost is checked on the sizes alone, before any weight list is read.
  checkRenderCost(layout, where);
  // The top model's list is queued last. Its layout's address is valid until the return, and every
  // list is read before it.
  reading.weights.push_back({&model, where, &layout, expected});
  for (const FileReading::Weights& weights : reading.weights) readWeights(weights);
  return layout;
}

}  // namespace

ModelLayout readModelLayout(const Json& document, double slim) {
  // A plain document is read with an empty path, so its messages start at the keys themselves.
  if (!isContainer(document)) return readTopModel(document, "");
  // The container's own version may be absent; a submodel without one inherits it through keyOf.
  checkVersion(keyOf(document, nullptr, "version"), "", false);
  const std::size_t chosen = submodelIndex(document, slim);
  // The renderer and the converter hold one submodel, but a container with
  // any submodel they would refuse is refused whole, whichever is chosen.
  const Json& submodels = document.at("config").at("submodels");
  ModelLayout layout;
  for (std::size_t i = 0; i < submodels.size(); ++i) {
    // Every submodel is read down to its weights and any refusal is thrown, but only the chosen
    // one is kept.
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
    // Only architecture and config are read, so absent or broken weights do not matter. The size
    // limits still apply, and any refusal gives nothing.
    readArchitecture(model, "", depth, reading, expected);
    return expected;
  } catch (const std::exception&) {
    // The whole reading names the fault once the file is read.
    return std::nullopt;
  }
}

std::int64_t waveNetReceptiveField(const WaveNetLayout& layout) {
  std::int64_t frames = 0;
  // The sum of each array's reach, plus kernel − 1 for every post-head convolution, which has no
  // dilation.
  for (const LayerArrayLayout& array : layout.arrays) frames += arrayReceptiveField(array);
  if (layout.head)
    for (int kernel : layout.head->kernelSizes) frames += kernel - 1;
  return frames;
}

// The rows follow where the slot sits: on the input (channels), on the condition, on the z rows
// (doubled when gated), on the bottleneck after the activation, or on the head1x1's outputs.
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
  // Reached only for a value outside the enum's cases.
  return 0;
}

int outputChannels(const ModelLayout& layout) {
  // A WaveNet's width is its post head's or last array's head size and an LSTM's is its head's
  // outputs; every other architecture is mono.
  if (const auto* waveNet = std::get_if<WaveNetLayout>(&layout.architecture)) return waveNet->outChannels();
  if (const auto* lstm = std::get_if<LstmLayout>(&layout.architecture)) return lstm->outChannels;
  return 1;
}

}  // namespace nam
