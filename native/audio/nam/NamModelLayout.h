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
// The renderer's cost, checked from the sizes alone before anything is
// allocated: a file of a few kilobytes could otherwise ask for gigabytes of
// history and minutes of pre-warm. The buffers one model's renderer
// allocates for blocks of kMaxRenderBlock frames (histories, a FiLM'd
// input's copy, scratch; condition models included, a container's submodel
// each on its own), and the work of its pre-warm (frames of silence x what
// a frame costs the renderer, condition models included, in units of about
// one multiply-add of a dense layer: the weights held and what each step
// costs besides, see prewarmWork), so that the cap is a time: a model at
// the cap pre-warms in about 1.5 s on the x86-64-v3 path. The caps leave
// room for the largest models the format's trainers and reference library
// make (the figures are in README.md).
inline constexpr int kMaxRenderBlock = 8192;
inline constexpr std::int64_t kMaxRenderBytes = std::int64_t{256} << 20;
inline constexpr std::int64_t kMaxPrewarmWork = std::int64_t{1} << 35;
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

// Frames of silence that bring the model's state to rest: a WaveNet's
// receptive field after its condition model's pre-warm, half a second for an
// LSTM.
std::int64_t prewarmFrames(const ModelLayout& layout);

// The bytes the renderer allocates for the model's buffers when it is reset
// for blocks of up to maxBlock frames.
std::int64_t renderBytes(const ModelLayout& layout, int maxBlock = kMaxRenderBlock);

// The work of the model's pre-warm: its frames, each of which uses every
// weight it holds about once, and what the renderer does besides, each
// step charged what it takes on the x86-64-v3 path: the blocks of rows a
// product goes by and its loads (a grouped or depthwise convolution, a head
// of one output over many inputs), taps further back than the caches hold,
// every row's pass of an activation, a FiLM or a sum, each layer's step, an
// LSTM's weights read again each frame.
std::int64_t prewarmWork(const ModelLayout& layout);

// An LSTM has no receptive field: its slow units need half a second of
// silence at the model's rate to settle (at 48 kHz when the file names no
// rate, the rate such a model is rendered at), at most kMaxReceptiveField
// frames.
inline constexpr double kLstmDefaultRate = 48000.0;
std::int64_t lstmPrewarmFrames(double sampleRate);

}  // namespace nam
