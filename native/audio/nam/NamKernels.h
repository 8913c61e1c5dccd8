#pragma once
// The renderer's hot loops, compiled once per CPU path and picked when a
// model is built: over frames of channels (NamKernels.cpp; column j, one
// frame, starting at data + j * stride) and over planar frames
// (NamPlanarKernels.cpp; channel c's frames starting at data + c * plane).
// The kernels take raw blocks and the callers own every buffer.
//
// Real-time contract: the kernels never allocate, lock or throw.
// Thread safety: functions of their arguments only; any thread.

#include <cstddef>

#include "audio/CpuDispatch.h"
#include "audio/nam/NamActivationType.h"

namespace nam {

// An activation as the kernels apply it.
struct ActivationParams {
  ActivationType type = ActivationType::Tanh;
  float slope = kDefaultNegativeSlope;  // LeakyReLU, and PReLU with one slope
  const float* slopes = nullptr;        // PReLU with one slope per channel
  float minValue = -1.0f;               // LeakyHardtanh
  float maxValue = 1.0f;
  float minSlope = kDefaultNegativeSlope;
  float maxSlope = kDefaultNegativeSlope;
};

struct FrameBlock {
  float* data = nullptr;
  int rows = 0;
  int stride = 0;
};

struct ConstFrameBlock {
  const float* data = nullptr;
  int rows = 0;
  int stride = 0;
};

// The most taps a WaveNet layer's kernel may have (the model layout's cap).
inline constexpr int kMaxLayerKernel = 64;
// Frames a WaveNet layer works through at a time, so that its intermediate
// results stay in the cache: its scratch buffers hold this many. A multiple
// of every planar tile's width (4 to 64 frames) on both paths, so that the
// tiles' calls stay few and the frames left over to narrower tiles fewer.
inline constexpr int kLayerTile = 192;

// The stride of a channel's plane of `frames` frames in a planar buffer: a
// whole and odd number of 64-byte lines, so that the planes a product reads
// side by side start in different sets of the core's caches. Planes a
// multiple of 4 KiB apart (blocks of 1024 frames, or a history of 2 x 3072
// frames before them) all fall in one set, and a tile of 24 channels and
// three taps then misses the first-level cache at every load.
inline constexpr std::ptrdiff_t planarPlane(std::ptrdiff_t frames) {
  constexpr std::ptrdiff_t kLineFloats = 16;
  return ((frames + kLineFloats - 1) / kLineFloats | 1) * kLineFloats;
}

// x <- x * scale + shift, per channel, with [scale; shift] = w condition + bias.
struct FilmBlock {
  // null: inactive; else a convolution of one tap from the condition to
  // (shift ? 2 : 1) rows, held as PlanarOperand describes (frames of
  // channels take one group only).
  const float* weights = nullptr;
  const float* bias = nullptr;
  int rows = 0;
  bool shift = false;
  int groups = 1;
};

// A WaveNet layer's sizes, weights and activations, with the FiLM
// placements that are active (numbered as FilmSlot):
//   x' = FiLM0(x); z = FiLM1(conv(x')) + FiLM3(mixin(FiLM2(condition)));
//   a = activation(FiLM4(z)), gated or blended by z's second half;
//   a = FiLM5(a); headSum += FiLM7(head1x1(a)) or a;
//   output = x + layer1x1(a) (FiLM6 after it in blended layers only), or x.
// Each convolution is held as PlanarOperand describes; with one group that
// is a column-major matrix, taps side by side.
struct LayerWeights {
  int channels = 0;
  int bottleneck = 0;
  int kernel = 0;
  int dilation = 0;
  GatingMode gating = GatingMode::None;
  const float* taps = nullptr;  // z rows from channels, groupsInput groups
  int groupsInput = 1;
  const float* convBias = nullptr;  // z rows
  const float* mixin = nullptr;     // z rows from the condition, groupsMixin groups
  int groupsMixin = 1;
  const float* layer1x1 = nullptr;  // channels from bottleneck; null: inactive
  const float* layer1x1Bias = nullptr;
  int layer1x1Groups = 1;
  const float* head1x1 = nullptr;  // head1x1Rows from bottleneck; null: inactive
  const float* head1x1Bias = nullptr;
  int head1x1Rows = 0;
  int head1x1Groups = 1;
  FilmBlock films[kFilmSlots];
  ActivationParams primary;
  ActivationParams secondary;
};

// A layer's scratch buffers of kLayerTile frames each.
struct LayerScratch {
  float* z = nullptr;              // z rows (2 x bottleneck when gated or blended)
  float* preActivation = nullptr;  // bottleneck rows, blended layers only
  float* filmScratch = nullptr;    // the widest active FiLM's scale and shift rows
  float* mixinScratch = nullptr;   // z rows, when a FiLM sits at the mixin or after the convolution
  float* conditionScratch = nullptr;  // condition rows, with a FiLM before the mixin
  float* head1x1Scratch = nullptr;    // head1x1 rows
  float* layer1x1Scratch = nullptr;   // channels, with a FiLM after layer1x1
};

// One WaveNet layer over frames of channels, every convolution of one group.
struct WaveNetLayerBlock {
  LayerWeights layer;
  LayerScratch scratch;
  // The layer's newest frame, its history before it (stride `channels`,
  // dilation * (kernel - 1) frames of it).
  const float* input = nullptr;
  // With a FiLM before the convolution: where the modulated input and its
  // history go (same shape as input).
  float* filmedInput = nullptr;
  ConstFrameBlock condition;
  FrameBlock headSum;
  FrameBlock output;
};

// out = a b (+ out when accumulating) (+ bias per row when given). With
// kernel > 1 a causal dilated convolution: `a` holds the taps side by side
// (tap k in columns k * depth on) and tap k reads b's frame
// t - dilation (kernel - 1 - k), so b's history must precede it.
struct MatMulBlock {
  const float* a = nullptr;  // rows x (kernel * depth)
  int rows = 0;
  int depth = 0;
  ConstFrameBlock b;
  FrameBlock out;
  const float* bias = nullptr;
  bool accumulate = false;
  int kernel = 1;
  int dilation = 1;
};

// Channel-planar frames: channel c's frame t at data[c * plane + t], so
// that a lane holds consecutive frames of one channel and every lane is
// full whatever the channel count.

// A causal dilated convolution from `groups` groups of `depth` input
// channels each to the product's rows: group g's rows (rows / groups of
// them, in order) read its inputs g * depth on. Held group after group, each
// group's taps side by side (tap k reads x[t - dilation (kernel - 1 - k)]),
// each tap's inputs column by column over the group's rows: with one group
// this is the column-major rows x (kernel * depth) matrix of MatMulBlock.
struct PlanarOperand {
  const float* w = nullptr;
  int depth = 0;
  int kernel = 1;
  int dilation = 1;
  int groups = 1;
  const float* x = nullptr;  // the newest frame of channel 0, its history before it
  std::ptrdiff_t plane = 0;
};

// out = init + bias + the operands' products, over planar frames. init may
// be null; init and out may be the same.
struct PlanarProduct {
  int rows = 0;
  const PlanarOperand* ops = nullptr;
  int opCount = 0;
  const float* bias = nullptr;
  const float* init = nullptr;
  std::ptrdiff_t initPlane = 0;
  float* out = nullptr;
  std::ptrdiff_t outPlane = 0;
};

// One WaveNet layer over planar frames, grouped convolutions included
// (only the groups' own weights). Its scratch buffers hold their rows
// kLayerTile frames apart.
struct PlanarLayerBlock {
  LayerWeights layer;
  LayerScratch scratch;
  const float* input = nullptr;  // the newest frame, dilation * (kernel - 1) frames of history before it
  std::ptrdiff_t inputPlane = 0;
  float* filmedInput = nullptr;  // with a FiLM before the convolution: the modulated input, same shape
  std::ptrdiff_t filmedPlane = 0;
  const float* condition = nullptr;
  std::ptrdiff_t conditionPlane = 0;
  int conditionRows = 1;
  float* headSum = nullptr;
  std::ptrdiff_t headPlane = 0;
  float* output = nullptr;
  std::ptrdiff_t outputPlane = 0;
};

// One ConvNet block over planar frames:
// out = activation(scale (older x[t - d] + newer x[t]) + shift).
struct ConvNetStep {
  int channels = 0;
  int inChannels = 0;
  int dilation = 0;
  // The convolution of two taps as PlanarOperand holds it: tap 0 (older)
  // then tap 1 (newer), each channels x inChannels column by column.
  const float* taps = nullptr;
  const float* scale = nullptr;
  const float* shift = nullptr;
  ActivationParams activation;
  const float* input = nullptr;  // the newest frame, `dilation` older ones before it
  std::ptrdiff_t inputPlane = 0;
  float* output = nullptr;
  std::ptrdiff_t outputPlane = 0;
};

// y[t] = bias + sum over k of reversed[k] window[t + k]: `window` starts
// taps - 1 frames before the first output frame.
struct LinearBlock {
  const float* reversed = nullptr;
  int taps = 0;
  float bias = 0.0f;
  const float* window = nullptr;
};

}  // namespace nam

namespace zr {
ZR_DECLARE_KERNELS(
void namWaveNetLayer(const nam::WaveNetLayerBlock& layer, int n) noexcept;
void namMatMul(const nam::MatMulBlock& product, int n) noexcept;
void namActivate(const nam::ActivationParams& activation, const nam::FrameBlock& block, int n) noexcept;
void namPlanarProduct(const nam::PlanarProduct& product, int n) noexcept;
void namPlanarLayer(const nam::PlanarLayerBlock& layer, int n) noexcept;
void namConvNetStep(const nam::ConvNetStep& step, int n) noexcept;
void namLinear(const nam::LinearBlock& linear, float* out, int n) noexcept;
)
}  // namespace zr

namespace nam {

// The kernels of one CPU path.
struct Kernels {
  decltype(&zr::kernels_baseline::namWaveNetLayer) waveNetLayer;
  decltype(&zr::kernels_baseline::namMatMul) matMul;
  decltype(&zr::kernels_baseline::namActivate) activate;
  decltype(&zr::kernels_baseline::namPlanarProduct) planarProduct;
  decltype(&zr::kernels_baseline::namPlanarLayer) planarLayer;
  decltype(&zr::kernels_baseline::namConvNetStep) convNetStep;
  decltype(&zr::kernels_baseline::namLinear) linear;
};

// The kernels for `path`, or the baseline's where this machine cannot run it.
Kernels kernelsFor(zr::cpu::KernelPath path);

}  // namespace nam
