#pragma once
// What the renderer builds from a ".nam" document: the architecture with its
// sizes, activations and weights, checked before anything is allocated.
// Sizes are bounded (channels 256, LSTM hidden size 512, kernel 64, layers
// per array 64, layer arrays 16, condition models 4 deep, receptive field
// 2^18 frames) and computed in 64-bit arithmetic; the weight count must match
// the sizes exactly. A model that uses something the renderer does not
// implement (a WaveNet "head", a bottleneck, groups, an inactive layer1x1, an
// active head1x1 or FiLM, several input or output channels) is refused rather
// than rendered wrongly.
//
// Thread safety: free functions without shared state; any thread.

#include <cstdint>
#include <memory>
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

struct LayerArrayLayout {
  int inputSize = 1;
  int conditionSize = 1;
  int headSize = 1;
  int channels = 1;
  bool headBias = false;
  std::vector<WaveNetLayerLayout> layers;
};

struct ModelLayout;

struct WaveNetLayout {
  std::vector<LayerArrayLayout> arrays;
  std::shared_ptr<const ModelLayout> condition;  // the "condition_dsp" model, a WaveNet, or null
};

struct ModelLayout {
  std::variant<LinearLayout, ConvNetLayout, LstmLayout, WaveNetLayout> architecture;
  std::vector<float> weights;
  double sampleRate = -1.0;  // -1 when the file gives none
};

// Reads and checks a model document (a "SlimmableContainer" gives its last
// submodel). Throws std::runtime_error naming the cause.
ModelLayout readModelLayout(const Json& document);

// Frames of silence that bring the model's state to rest (its receptive
// field, the condition model's added).
std::int64_t prewarmFrames(const ModelLayout& layout);

// An LSTM has no receptive field: its slow units need half a second of
// silence at the model's rate to settle (at 48 kHz when the file names no
// rate, the rate such a model is rendered at), at most kMaxReceptiveField
// frames.
inline constexpr double kLstmDefaultRate = 48000.0;
std::int64_t lstmPrewarmFrames(double sampleRate);

}  // namespace nam
