#pragma once
// "WaveNet": layer arrays of dilated convolutions with a residual path and a
// head path, optionally conditioned on another WaveNet's head output.
//
// Per layer: z = conv(x) + mixin(condition); a = activation(z), gated or
// blended by the second half of z when the layer says so; head += a;
// x <- x + 1x1(a). Array i + 1 takes array i's last residual and starts its
// head from array i's head output. Output: head scale x channel 0.
//
// Real-time contract as Dsp.

#include <memory>
#include <vector>

#include "audio/nam/NamActivationKernel.h"
#include "audio/nam/NamDsp.h"
#include "audio/nam/NamKernels.h"

namespace nam {

class WaveNetLayer {
public:
  WaveNetLayer(const WaveNetLayerLayout& layout, int channels, int conditionSize, WeightCursor& weights,
               const RenderOptions& options);
  void prepare(int maxBlock);
  HistoryBuffer& input() { return input_; }
  // Runs the layer on the n frames written to its input: adds its activation
  // to headSum and writes input + 1x1(activation) to output.
  void process(const Kernels& kernels, const ConstFrameBlock& condition, const FrameBlock& headSum,
               const FrameBlock& output, int n) noexcept;

private:
  int channels_;
  int kernel_;
  int dilation_;
  GatingMode gating_;
  Matrix taps_;  // z rows x (kernel x channels), tap k (on x[t - d (K - 1 - k)]) in columns k x channels on
  Vector convBias_;
  Matrix mixin_;
  Matrix oneByOne_;
  Vector oneByOneBias_;
  ActivationKernel primary_;
  ActivationKernel secondary_;
  HistoryBuffer input_;
  Matrix z_;
  Matrix preActivation_;  // blended layers only
};

class LayerArray {
public:
  LayerArray(const LayerArrayLayout& layout, WeightCursor& weights, const RenderOptions& options);
  void prepare(int maxBlock);
  // headIn null: the head starts at 0.
  void process(const ConstFrameBlock& input, const ConstFrameBlock& condition, const Matrix* headIn, int n) noexcept;
  const Matrix& output() const { return output_; }
  const Matrix& headOutput() const { return headOutput_; }

private:
  Kernels kernels_;
  int channels_;
  Matrix rechannel_;
  std::vector<WaveNetLayer> layers_;
  Matrix head_;
  Vector headBias_;
  bool hasHeadBias_;
  Matrix headSum_;
  Matrix output_;
  Matrix headOutput_;
};

class WaveNetDsp final : public Dsp {
public:
  WaveNetDsp(const WaveNetLayout& layout, std::span<const float> weights, const RenderOptions& options);
  void prepare(int maxBlock) override;
  void process(const float* in, float* out, int n) noexcept override;

  // The last array's head output, scaled, for n frames: its first n columns
  // (head size rows).
  const Matrix& processHead(const float* in, int n) noexcept;

private:
  void runArrays(const ConstFrameBlock& input, const ConstFrameBlock& condition, int n) noexcept;

  std::unique_ptr<WaveNetDsp> condition_;
  std::vector<LayerArray> arrays_;
  float headScale_ = 1.0f;
  Matrix scaledHead_;
};

}  // namespace nam
