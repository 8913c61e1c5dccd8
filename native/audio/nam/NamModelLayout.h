#pragma once
// What the renderer builds from a ".nam" document: the architecture with its
// sizes, activations and weights, checked before anything is allocated.
// Sizes are bounded (channels 256, LSTM hidden size 512, kernel 64, layers
// per array 64, layer arrays 16, condition models 4 deep, receptive field
// 2^18 frames, weights held 2^25 over the whole file) and computed in 64-bit
// arithmetic; every group count must divide the channels on both sides of its
// convolution, and the weight count must match the sizes exactly. Several
// input or output channels are refused (the renderer is mono), except for a
// condition model's outputs. A sample rate must be one of audio
// (kMinSampleRate to kMaxSampleRate) and a condition model's the same as its
// parent's. The ".namb" converter reads a model the same way before it
// writes one, so that the device never receives a model the renderer refuses.
//
// Thread safety: free functions without shared state; any thread.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "audio/nam/NamActivation.h"
#include "audio/nam/NamModelFile.h"

namespace nam {

inline constexpr std::int64_t kMaxChannels = 256;
inline constexpr std::int64_t kMaxHiddenSize = 512;
inline constexpr std::int64_t kMaxKernelSize = 64;
inline constexpr std::int64_t kMaxLayersPerArray = 64;
inline constexpr std::int64_t kMaxLayerArrays = 16;
inline constexpr std::int64_t kMaxReceptiveField = std::int64_t{1} << 18;
// Weights the renderer holds for one file, condition models included (a
// grouped convolution holds its groups' own): the sizes a small file gives
// could otherwise ask for gigabytes.
inline constexpr std::int64_t kMaxHeldWeights = std::int64_t{1} << 25;
// The rates a model may name: from telephone audio to the fastest audio
// interfaces. A rate outside them is a damaged file (4.9e-324 Hz would leave
// an LSTM without pre-warm).
inline constexpr double kMinSampleRate = 8000.0;
inline constexpr double kMaxSampleRate = 384000.0;

struct LinearLayout {
  int receptiveField = 1;
  bool bias = false;
};

struct ConvNetLayout {
  int channels = 1;
  bool batchnorm = false;
  std::vector<int> dilations;
  ActivationConfig activation;
};

struct LstmLayout {
  int layers = 1;
  int inputSize = 1;
  int hiddenSize = 1;
  int outChannels = 1;  // the head's outputs (a condition model may have several)
};

struct WaveNetLayerLayout {
  int dilation = 1;
  int kernelSize = 1;
  LayerActivation activation;
};

struct FilmLayout {
  bool active = false;
  bool shift = true;
  int groups = 1;
};

struct LayerArrayLayout {
  int inputSize = 1;
  int conditionSize = 1;
  int headSize = 1;
  int channels = 1;
  int bottleneck = 1;  // the activation's width; channels unless the file says otherwise
  bool headBias = false;
  int headKernel = 1;  // the layer-array head: a causal convolution over the summed activations
  int headDilation = 1;
  int groupsInput = 1;
  int groupsMixin = 1;
  bool layer1x1 = true;  // inactive: the residual passes the layer's input unchanged
  int layer1x1Groups = 1;
  bool head1x1 = false;  // active: the head sums a 1x1 convolution of the activation
  int head1x1Out = 1;
  int head1x1Groups = 1;
  std::array<FilmLayout, static_cast<std::size_t>(kFilmSlots)> films;
  std::vector<WaveNetLayerLayout> layers;

  const FilmLayout& film(FilmSlot slot) const { return films[static_cast<std::size_t>(slot)]; }
  int zRows(const WaveNetLayerLayout& layer) const {
    return layer.activation.gating == GatingMode::None ? bottleneck : 2 * bottleneck;
  }
  // Rows each layer adds to the head sum.
  int headInputs() const { return head1x1 ? head1x1Out : bottleneck; }
  // The rows a FiLM at `slot` modulates in `layer`.
  int filmRows(FilmSlot slot, const WaveNetLayerLayout& layer) const;
};

// The post-stack head: an activation and a causal convolution (with bias),
// once per kernel size, over the scaled head of the last layer array.
struct PostHeadLayout {
  int inChannels = 1;
  int channels = 1;
  int outChannels = 1;
  std::vector<int> kernelSizes;
  ActivationConfig activation;
};

struct ModelLayout;

struct WaveNetLayout {
  std::vector<LayerArrayLayout> arrays;
  std::optional<PostHeadLayout> head;
  std::shared_ptr<const ModelLayout> condition;  // the "condition_dsp" model, or null

  // Channels of the output (the condition a WaveNet gives another).
  int outChannels() const { return head ? head->outChannels : arrays.back().headSize; }
};

struct ModelLayout {
  std::variant<LinearLayout, ConvNetLayout, LstmLayout, WaveNetLayout> architecture;
  std::vector<float> weights;
  double sampleRate = -1.0;  // -1 when the file gives none
  // The weights the renderer holds for the model, its condition models
  // included: about the multiply-adds each frame costs.
  std::int64_t weightsHeld = 0;
};

// Reads and checks a model document, the renderer's cost included. A
// "SlimmableContainer" has every submodel read and checked (named
// "config.submodels[i].model." in the errors) and gives the one chosen for
// `slim` (at full size, its last, for the renderer). Throws
// std::runtime_error naming the cause.
ModelLayout readModelLayout(const Json& document, double slim = std::numeric_limits<double>::infinity());

// The length of a model's own "weights" list by its "architecture" and
// "config" alone (`depth` 0 for a top-level model, more for a condition
// model), or nothing when they do not give one (absent, or refused).
std::optional<std::int64_t> ownWeightCount(const Json& model, int depth);

// Channels a model gives as a condition model.
int outputChannels(const ModelLayout& layout);

// A WaveNet's receptive field less its newest frame: the frames each of its
// layers and heads reaches back, added up (its condition model's not
// included).
std::int64_t waveNetReceptiveField(const WaveNetLayout& layout);

}  // namespace nam
