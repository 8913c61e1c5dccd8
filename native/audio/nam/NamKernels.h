#pragma once
// The renderer's hot loops, compiled once per CPU path (NamKernels.cpp, with
// Eigen under a name of its own on each path) and picked when a model is
// built. Nothing of Eigen crosses this boundary: the kernels take raw
// column-major blocks, column j (one frame) starting at data + j * stride,
// and the callers own every buffer.
//
// Real-time contract: the kernels never allocate, lock or throw.
// Thread safety: functions of their arguments only; any thread.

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

// One WaveNet layer: z = conv(x) + mixin(condition); a = activation(z),
// gated or blended by z's second half when the layer says so;
// headSum += a; output = x + 1x1(a).
struct WaveNetLayerBlock {
  int channels = 0;
  int kernel = 0;
  int dilation = 0;
  GatingMode gating = GatingMode::None;
  const float* taps = nullptr;  // z rows x (kernel * channels): tap k in columns k * channels on
  const float* convBias = nullptr;  // z rows
  const float* mixin = nullptr;     // z rows x condition rows
  const float* oneByOne = nullptr;  // channels x channels
  const float* oneByOneBias = nullptr;
  ActivationParams primary;
  ActivationParams secondary;
  // The layer's newest frame, its history before it (stride `channels`,
  // dilation * (kernel - 1) frames of it).
  const float* input = nullptr;
  ConstFrameBlock condition;
  float* z = nullptr;              // z rows (2 x channels when gated or blended) x n
  float* preActivation = nullptr;  // channels x n, blended layers only
  FrameBlock headSum;
  FrameBlock output;
};

// out = a b (+ out when accumulating) (+ bias per row when given).
struct MatMulBlock {
  const float* a = nullptr;  // rows x depth
  int rows = 0;
  int depth = 0;
  ConstFrameBlock b;
  FrameBlock out;
  const float* bias = nullptr;
  bool accumulate = false;
};

// One ConvNet block: out = activation(scale (older x[t - d] + newer x[t]) + shift).
struct ConvNetStep {
  int channels = 0;
  int inChannels = 0;
  int dilation = 0;
  const float* older = nullptr;  // channels x inChannels
  const float* newer = nullptr;
  const float* scale = nullptr;
  const float* shift = nullptr;
  ActivationParams activation;
  const float* input = nullptr;  // the newest frame (stride inChannels), `dilation` older ones before it
  FrameBlock output;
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
void namConvNetStep(const nam::ConvNetStep& step, int n) noexcept;
void namLinear(const nam::LinearBlock& linear, float* out, int n) noexcept;
)
}  // namespace zr

namespace nam {

// The kernels of one CPU path.
struct Kernels {
  decltype(&zr::kernels_baseline::namWaveNetLayer) waveNetLayer;
  decltype(&zr::kernels_baseline::namMatMul) matMul;
  decltype(&zr::kernels_baseline::namConvNetStep) convNetStep;
  decltype(&zr::kernels_baseline::namLinear) linear;
};

// The kernels for `path`, or the baseline's where this machine cannot run it.
Kernels kernelsFor(zr::cpu::KernelPath path);

}  // namespace nam
