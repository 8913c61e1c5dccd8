#pragma once
// "WaveNet": layer arrays of dilated convolutions with a residual path and a
// head path, optionally conditioned on another model's output.
//
// Per layer (see WaveNetLayerBlock for where each FiLM applies):
// z = conv(x) + mixin(condition); a = activation(z) over the bottleneck,
// gated or blended by the second half of z when the layer says so;
// head += head1x1(a) or a; x <- x + layer1x1(a), or x when layer1x1 is
// inactive. Each array ends in a causal convolution over its head sum;
// array i + 1 takes array i's last residual and starts its head sum from
// array i's head output. Output: head scale x the last head, or the
// post-stack head over that; channel 0 of it.
//
// Real-time contract as Dsp.

#include <memory>
#include <optional>
#include <vector>

#include "audio/nam/NamActivationKernel.h"
#include "audio/nam/NamDsp.h"
#include "audio/nam/NamKernels.h"

namespace nam {

class WaveNetLayer {
public:
  WaveNetLayer(const LayerArrayLayout& array, const WaveNetLayerLayout& layout, WeightCursor& weights,
               const RenderOptions& options);
  // planar: the layer runs on planar frames (see LayerArray).
  void prepare(int maxBlock, bool planar);
  HistoryBuffer& input() { return input_; }
  PlanarHistory& planarInput() { return planarInput_; }
  // Runs the layer on the n frames written to its input: adds its head rows
  // to headSum and writes the residual to output.
  void process(const Kernels& kernels, const ConstFrameBlock& condition, const FrameBlock& headSum,
               const FrameBlock& output, int n) noexcept;
  // The same on planar frames; the condition's channels `conditionPlane`
  // apart.
  void processPlanar(const Kernels& kernels, const float* condition, std::ptrdiff_t conditionPlane, float* headSum,
                     std::ptrdiff_t headPlane, float* output, std::ptrdiff_t outputPlane, int n) noexcept;

private:
  struct Film {
    Matrix weights;  // empty: inactive
    Vector bias;
    int rows = 0;
    bool shift = false;
    int groups = 1;
  };

  // Whether a FiLM modulates the input before the convolution.
  bool filmedInput() const;

  int channels_;
  int bottleneck_;
  int kernel_;
  int dilation_;
  GatingMode gating_;
  int conditionRows_;
  int groupsInput_;
  int groupsMixin_;
  int layer1x1Groups_;
  int head1x1Rows_;
  int head1x1Groups_;
  // The convolutions as WeightCursor::conv holds them. Frames of channels
  // take one group only.
  Matrix taps_;
  Vector convBias_;
  Matrix mixin_;
  Matrix layer1x1_;  // empty: inactive
  Vector layer1x1Bias_;
  Matrix head1x1_;  // empty: inactive
  Vector head1x1Bias_;
  Film films_[kFilmSlots];
  ActivationKernel primary_;
  ActivationKernel secondary_;
  HistoryBuffer input_;
  HistoryBuffer filmedInput_;  // with a FiLM before the convolution
  PlanarHistory planarInput_;
  PlanarHistory planarFilmedInput_;
  // Scratch of kLayerTile frames.
  Matrix z_;
  Matrix preActivation_;
  Matrix filmScratch_;
  Matrix mixinScratch_;
  Matrix conditionScratch_;
  Matrix head1x1Scratch_;
  Matrix layer1x1Scratch_;
  // All of the above as the kernels take it, set by prepare().
  LayerWeights weights_;
  LayerScratch scratch_;
};

// Whether a layer array runs on planar frames on `path`: with a grouped
// convolution, or narrower than frames of channels are measured faster at.
bool runsPlanar(const LayerArrayLayout& layout, zr::cpu::KernelPath path);

class LayerArray {
public:
  LayerArray(const LayerArrayLayout& layout, WeightCursor& weights, const RenderOptions& options);
  void prepare(int maxBlock);
  // headIn null: the head sum starts at 0.
  void process(const ConstFrameBlock& input, const ConstFrameBlock& condition, const Matrix* headIn, int n) noexcept;
  const Matrix& output() const { return output_; }
  const Matrix& headOutput() const { return headOutput_; }

private:
  void processPlanar(const ConstFrameBlock& input, const ConstFrameBlock& condition, const Matrix* headIn,
                     int n) noexcept;

  Kernels kernels_;
  // Narrow arrays, and arrays with a grouped convolution, run on planar
  // frames (a lane holds frames of one channel, so it is full for any
  // channel count); wide arrays of whole convolutions run on frames of
  // channels, where that is measured faster.
  bool planar_;
  int channels_;
  int conditionRows_;
  int headKernel_;
  int headDilation_;
  Matrix rechannel_;
  std::vector<WaveNetLayer> layers_;
  Matrix head_;  // head size x (kernel x head inputs), taps side by side
  Vector headBias_;
  bool hasHeadBias_;
  HistoryBuffer headSum_;
  Matrix output_;
  Matrix headOutput_;
  // Planar arrays: the head sum, the input, the condition, the last output
  // and the head output (frames x channels) before they turn back into
  // frames of channels.
  PlanarHistory planarHeadSum_;
  Matrix planarInput_;
  Matrix planarCondition_;
  Matrix planarOutput_;
  Matrix planarHead_;
};

// The post-stack head: per stage an activation, then a causal convolution.
class PostHead {
public:
  PostHead(const PostHeadLayout& layout, WeightCursor& weights, const RenderOptions& options);
  void prepare(int maxBlock);
  // Runs `scale` x head (n frames) through the stages; the result is the
  // first n columns of output().
  void process(const Matrix& head, float scale, int n) noexcept;
  const Matrix& output() const { return output_; }

private:
  struct Stage {
    int kernel = 1;
    Matrix taps;
    Vector bias;
    HistoryBuffer input;
  };

  Kernels kernels_;
  ActivationKernel activation_;
  std::vector<Stage> stages_;
  Matrix output_;
};

class WaveNetDsp final : public Dsp {
public:
  WaveNetDsp(const WaveNetLayout& layout, std::span<const float> weights, const RenderOptions& options);
  void prepare(int maxBlock) override;
  void process(const float* in, float* out, int n) noexcept override;

  // The model's output channels for n frames: the first n columns.
  const Matrix& processHead(const float* in, int n) noexcept;

private:
  ConstFrameBlock processCondition(const float* in, int n) noexcept;
  void runArrays(const ConstFrameBlock& input, const ConstFrameBlock& condition, int n) noexcept;

  // The condition: another WaveNet, or a model of another architecture
  // whose outputs go to condition_.
  std::unique_ptr<WaveNetDsp> conditionWaveNet_;
  std::unique_ptr<Dsp> conditionModel_;
  int conditionRows_ = 1;
  Matrix condition_;
  std::vector<LayerArray> arrays_;
  std::optional<PostHead> postHead_;
  float headScale_ = 1.0f;
  Matrix scaledHead_;
};

}  // namespace nam
